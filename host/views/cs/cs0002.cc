// CS0002: fiscal calendar, one record per year (1 FSCYEAR, 2 PERIODS,
// 3 QTR4PERD, 4 ACTIVE, 5..17 BGNDATE1..13, 18..30 ENDDATE1..13).
//
// A year is checked whole when it is inserted or updated
// (host/fiscal_check.h): a year whose periods are not 12 or 13 or not the
// company profile's number (PERDFSC), or whose periods begin after they
// end, stand out of order, overlap or leave days between them is refused
// with one message naming the year and the period ("Invalid Input. Fiscal
// year 2025 has 14 periods; ..."); so is a year that leaves days between
// it and the year stored before or after it, or overlaps one ("Invalid
// Input. Fiscal year 2025 ends on 2025-12-30, but fiscal year 2026 begins
// on 2026-01-01: the days between belong to no fiscal year.").
#include <cstring>
#include <string>

#include "host/date.h"
#include "host/fiscal.h"
#include "host/fiscal_check.h"
#include "host/message.h"
#include "host/tables/cs_tables.h"
#include "host/views/common/table_view.h"
#include "template/instance.h"

namespace {

constexpr int kSeverityError = 3;

const unsigned char* At(const tmpl::ViewInstance* v, const char* field) {
  return v->images[0] + host::tables::csFiscalCalendar().field(field).offset;
}

int32_t DateAt(const tmpl::ViewInstance* v, const std::string& field) {
  int32_t d = 0;
  if (host::dateUnpack(At(v, field.c_str()), &d) != host::VIEW_OK) d = 0;
  return d;
}

// The year as the record image holds it.
host::FiscalYearRecord YearOf(const tmpl::ViewInstance* v) {
  host::FiscalYearRecord y;
  y.year.assign(reinterpret_cast<const char*>(At(v, "FSCYEAR")), 4);
  while (!y.year.empty() && (y.year.back() == ' ' || y.year.back() == '\0')) y.year.pop_back();
  int16_t periods = 0;
  std::memcpy(&periods, At(v, "PERIODS"), sizeof periods);
  y.periods = periods;
  for (int p = 1; p <= host::kFiscalPeriodsMax; ++p) {
    y.begin[p - 1] = DateAt(v, host::tables::familyName("BGNDATE", p, 0));
    y.end[p - 1] = DateAt(v, host::tables::familyName("ENDDATE", p, 0));
  }
  return y;
}

host::Status VerifyYear(tmpl::ViewInstance* v) {
  const host::FiscalYearRecord y = YearOf(v);
  std::string fault = host::fiscalYearFault(y, host::companyFiscalPeriods(v->wLinkNo));
  if (fault.empty()) {
    const host::Status s = host::fiscalYearNeighboursFault(v->wLinkNo, y, &fault);
    if (s != 0 && s != host::DB_BAD_RECORD) return s;
  }
  if (fault.empty()) return host::VIEW_OK;
  host::msgPostText(v->hpib, kSeverityError, "Invalid Input. " + fault);
  return host::VIEW_VERIFY_FAILED;
}

hostview::TableViewSpec Spec() {
  hostview::TableViewSpec spec{"CS0002", 61110, &host::tables::csFiscalCalendar()};
  spec.hooks.verifyEtc = VerifyYear;
  return spec;
}

const tmpl::ViewDescriptor& View() {
  static const hostview::TableView view(Spec());
  return view.descriptor();
}

}  // namespace

KLV_VIEW_ENTRY_POINTS(View())
