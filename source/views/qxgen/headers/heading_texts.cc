// What the page headers and column headings are made from
// (headers/heading_texts.h).
//
// Everything is read in the reported company's own calendar: its periods
// and Q4 from its profile, its report year and period (CompanyRun), the
// dates of every year a text names from its fiscal calendar. The texts are
// expanded by headers/text_vars.h in growing strings under a locale object (the
// process locale is never changed) and cut to their fields when written.
//
// Map: field lookups by name; the company's calendar; the column set's
// headings; the header texts' context; the headings of a section.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "calendar_years.h"
#include "design/column_codes.h"
#include "design/column_messages.h"
#include "design/view_fields.h"
#include "gen_state.h"
#include "gen_steps.h"
#include "gen_trace.h"
#include "gen_view.h"
#include "headers/heading_texts.h"
#include "headers/text_vars.h"
#include "host/currency.h"
#include "host/date.h"
#include "host/decimal.h"
#include "host/fiscal.h"
#include "host/link.h"
#include "host/message.h"
#include "host/meter.h"
#include "host/session.h"
#include "host/text.h"
#include "template/messages.h"
#include "template/viewcalls.h"
#include "work/header_store.h"

namespace qxgen {

using qxdesign::DesignView;

// --- field lookups by name ---------------------------------------------------------

namespace {

// The view field number of `name` in design view `view` (0 when it has
// none). The definition records hold their fields by number; the header
// rows name the same fields, so both sides meet by name.
int32_t FieldNumber(DesignView view, std::string_view name) {
  // A static object, not a pointer left to the process: the module can be
  // unloaded, and its destructors then free the maps.
  static const auto kMaps = [] {
    std::map<DesignView, std::map<std::string, int32_t, std::less<>>> maps;
    for (DesignView d : qxdesign::kDesignViews) {
      const qxdesign::DesignViewFields f = qxdesign::FieldsOf(d);
      for (size_t i = 0; i < f.fields.size(); ++i)
        maps[d].emplace(std::string(f.fields[i].name), static_cast<int32_t>(i + 1));
    }
    return maps;
  }();
  const auto m = kMaps.find(view);
  if (m == kMaps.end()) return 0;
  const auto it = m->second.find(name);
  return it == m->second.end() ? 0 : it->second;
}

}  // namespace

std::string RecText(const DefinitionRecord& r, DesignView view, std::string_view name) {
  return r.Text(FieldNumber(view, name));
}
int32_t RecInt(const DefinitionRecord& r, DesignView view, std::string_view name) {
  return r.Int(FieldNumber(view, name));
}
// The field's bytes when the record has it at exactly `size` bytes.
const unsigned char* RecBytes(const DefinitionRecord& r, DesignView view, std::string_view name,
                              size_t size) {
  const std::vector<unsigned char>* f = r.Raw(FieldNumber(view, name));
  return f != nullptr && f->size() == size ? f->data() : nullptr;
}
// A text field as stored, blank-padded to `width` (blanks when missing).
std::string RecPadded(const DefinitionRecord& r, DesignView view, std::string_view name,
                      size_t width) {
  const std::vector<unsigned char>* f = r.Raw(FieldNumber(view, name));
  std::string s = f == nullptr ? std::string() : std::string(f->begin(), f->end());
  for (char& ch : s)
    if (ch == '\0') ch = ' ';
  return fitField(s, width);
}

namespace {

std::string RequestPadded(tmpl::ViewInstance* v, int32_t field, size_t n) {
  return std::string(reinterpret_cast<const char*>(tmpl::FieldData(v, field, v->images)), n);
}

std::string Year4(int year) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d", year);
  return buf;
}

// --- the company's calendar -------------------------------------------------------

// Reads fiscal year `year` of the calendar behind `link` into `cal` unless
// it is there or known to be missing. Table failures are returned.
host::Status LoadYear(host::LinkId link, int year, FiscalCalendar* cal, std::set<int>* missing) {
  if (year < 1 || year > 9999 || cal->find(year) != nullptr || missing->count(year) != 0)
    return host::VIEW_OK;
  const std::string y = Year4(year);
  bool exists = false;
  host::RunningStatus s;
  if (!s.Ok(GEN_TRACED(kTraceSteps, host::fiscalYearExists(link, y, &exists)))) return s;
  if (!exists) {
    missing->insert(year);
    return s;
  }
  FiscalYearDates dates;
  dates.year = year;
  for (int p = 1; p <= 13; ++p) {
    int32_t start = 0, end = 0;
    const host::Status d = host::fiscalPeriodDates(link, y, p, &start, &end);
    // A period beyond the year's last answers HOST_BAD_ARGUMENT: no dates.
    if (d == host::HOST_BAD_ARGUMENT) continue;
    if (!s.Ok(d)) return GEN_TRACED(kTraceSteps, d);
    dates.start[static_cast<size_t>(p - 1)] = start;
    dates.end[static_cast<size_t>(p - 1)] = end;
  }
  cal->years.push_back(dates);
  return s;
}

// --- the column set's headings -------------------------------------------------------

host::Status PostBadCode(tmpl::ViewInstance* v, const std::string& column,
                         const std::string& code) {
  if (column.empty()) {
    host::msgPost(v->hpib, host::kAppQX, qxdesign::cold::kMsgBadColumnId, tmpl::kSeverityError,
                  code.c_str());
  } else {
    host::msgPost(v->hpib, host::kAppQX, qxdesign::cold::kMsgNotAColumnCode, tmpl::kSeverityError,
                  column.c_str(), code.c_str());
  }
  return host::VIEW_CHECK_FAILED;
}

// Reads the headings, spans and period settings of column set `colSetId`
// from QXCOLD. Every code is checked before it names anything: a COLID or
// HDRTO that is not a column code (A to CU) fails with its message.
host::Status ReadColumns(tmpl::ViewInstance* v, work::WorkDb& db, const std::string& colSetId,
                         std::vector<HeadingColumn>* out) {
  out->clear();
  std::vector<work::HeadingLine> lines;
  host::RunningStatus s;
  if (!s.Ok(GEN_TRACED(kTraceSteps, work::ReadHeadingLines(db, Padded(colSetId, 12), &lines))))
    return s;
  for (const work::HeadingLine& l : lines) {
    HeadingColumn c;
    c.code = l.colId;
    const std::string id = Trimmed(l.colId.data(), l.colId.size());
    c.number = qxdesign::ColumnNumber(c.code);
    if (c.number < 1) return PostBadCode(v, "", id);
    for (int n = 0; n < kHeadingLines; ++n) {
      const auto k = static_cast<size_t>(n);
      c.raw[k] = l.header[k];
      const int e = qxdesign::ColumnNumber(l.headerTo[k]);
      if (e == qxdesign::kNotAColumn) return PostBadCode(v, id, Trimmed(l.headerTo[k].data(), 3));
      c.spanTo[k] = e == 0 ? c.number : e;
    }
    c.spec.function = l.function;
    c.spec.fieldName = l.fieldName;
    c.spec.fieldHash = l.fieldHash;
    c.spec.rptYr = l.rptYr;
    c.spec.rptYrOff = l.rptYrOff;
    out->push_back(std::move(c));
  }
  return s;
}

}  // namespace

// --- the header texts' context ------------------------------------------------------

HeaderCompany CompanyBlock(const host::CompanyInfo& i) {
  HeaderCompany c;
  c.orgId = i.orgId;
  c.name = i.name;
  for (size_t k = 0; k < c.address.size(); ++k) c.address[k] = i.address[k];
  c.city = i.city;
  c.state = i.state;
  c.zip = i.postal;
  c.country = i.country;
  c.phone = i.phone;
  c.fax = i.fax;
  c.contact = i.contact;
  c.funcCurrency = i.homeCurrency;
  return c;
}

HeaderChoice ChoiceOf(tmpl::ViewInstance* v) {
  HeaderChoice h;
  h.sortBy = tmpl::RecordInt16(v, kSortBy);
  h.swConsol = tmpl::RecordInt16(v, kSwConsol);
  h.swCoyGrp = tmpl::RecordInt16(v, kSwCoyGrp);
  h.swTranslate = tmpl::RecordInt16(v, kSwTrnslate);
  h.curnCode = RequestText(v, kCurnCode, 3);
  return h;
}

host::Status GroupName(tmpl::ViewInstance* v, const HeaderChoice& h, std::string* out) {
  out->clear();
  if (!(h.sortBy == kSortByCompany && h.swConsol == 1 && h.swCoyGrp == 1)) return host::VIEW_OK;
  tmpl::CompositeSlot groups{};
  const std::string id = RequestPadded(v, kCoyGroup, 12);
  char desc[60];
  host::RunningStatus s;
  if (!s.Ok(OpenSlot(v, QXCOYH2, &groups)) ||
      !s.Ok(GEN_TRACED(kTraceSteps, tmpl::viewExtendedInit(groups))) ||
      !s.Ok(GEN_TRACED(kTraceSteps, tmpl::viewExtendedPut(groups, 1, id.data(), 12, false))) ||
      !s.Ok(GEN_TRACED(kTraceSteps, tmpl::viewExtendedRead(groups))) ||
      !s.Ok(GEN_TRACED_AS(kTraceSteps,
                          "viewExtendedGet (QXCOYH2->rvh, QXCOYH2->view, ((2)), sGROUPNAME, (60))",
                          tmpl::viewExtendedGet(groups, 2, desc, 60))))
    return s;
  *out = Trimmed(desc, 60);
  return s;
}

host::Status SegmentValueDescs(tmpl::ViewInstance* v, std::array<std::string, 4>* out) {
  static const char* const kCalls[4] = {
      "viewExtendedGet (GLASV1->rvh, GLASV1->view, (3), sCURACSEGVAL01, (60))",
      "viewExtendedGet (GLASV2->rvh, GLASV2->view, (3), sCURACSEGVAL02, (60))",
      "viewExtendedGet (GLASV3->rvh, GLASV3->view, (3), sCURACSEGVAL03, (60))",
      "viewExtendedGet (GLASV4->rvh, GLASV4->view, (3), sCURACSEGVAL04, (60))"};
  host::RunningStatus s;
  for (int i = 0; i < 4; ++i) {
    (*out)[static_cast<size_t>(i)].clear();
    const tmpl::CompositeSlot slot = v->composites[GLASV1 + i];
    if (slot.view == nullptr) continue;
    char desc[60];
    if (!s.Ok(GEN_TRACED_AS(kTraceSteps, kCalls[i], tmpl::viewExtendedGet(slot, 3, desc, 60))))
      return s;
    (*out)[static_cast<size_t>(i)] = Trimmed(desc, 60);
  }
  return s;
}

namespace {

// The symbol of `code` from the currency record; "" when it has none or
// cannot be read.
std::string CurrencySymbol(tmpl::ViewInstance* v, const std::string& code) {
  host::LinkId system = 0;
  host::CurrencyRecord r;
  if (code.empty() || host::lnkSystem(v->hpib, &system) != host::VIEW_OK ||
      host::currencyRead(system, code, &r) != host::VIEW_OK)
    return "";
  return r.symbol;
}

}  // namespace

// --- the headings of a section ------------------------------------------------------

host::Status PrepareHeadings(const GenRun& gen, const CompanyRun& c, const TextLocale& locale,
                             Headings* out) {
  tmpl::ViewInstance* v = gen.v;
  work::WorkDb& db = gen.db;
  const RunDefinitions& run = gen.defs;
  const std::string org = c.id.orgId;
  out->year = std::atoi(c.fiscYear.c_str());
  if (c.fiscPeriod < 0 || c.fiscPeriod > 15) {
    host::msgPostText(v->hpib, tmpl::kSeverityError,
                      "Fiscal period " + std::to_string(c.fiscPeriod) +
                          " does not exist in company " + org + ".");
    return host::VIEW_CHECK_FAILED;
  }
  FiscalCalendar& calendar = out->calendar;
  calendar.shape = {c.profile.periods, c.profile.q4};
  std::set<int> missing;
  host::RunningStatus s;
  if (!s.Ok(LoadYear(c.link, out->year, &calendar, &missing))) return s;
  if (calendar.find(out->year) == nullptr) {
    host::msgPostText(v->hpib, tmpl::kSeverityError,
                      "Fiscal year " + c.fiscYear + " does not exist in company " + org + ".");
    return host::DB_NOT_FOUND;
  }

  // The report's column set: the columns' positions and the years they name
  // (the set in force when the specification names none).
  const std::string reportSet = run.ReportColSetId();
  const std::string colSetId = !reportSet.empty() ? reportSet : c.colSetId;
  if (!s.Ok(ReadColumns(v, db, colSetId, &out->cols))) return s;
  for (HeadingColumn& h : out->cols) {
    h.pos = columnPosition(h.spec, calendar.shape, out->year, c.fiscPeriod);
    if (!h.pos.hasPeriod) continue;
    // A year a heading names is held to the calendar's rules as the
    // column's amounts are: its dates print in the heading.
    if (!s.Ok(LoadYear(c.link, h.pos.year, &calendar, &missing)) ||
        !s.Ok(LoadYear(c.link, h.pos.startYear, &calendar, &missing)) ||
        !s.Ok(CheckReadYear(v, c, h.pos.year)) || !s.Ok(CheckReadYear(v, c, h.pos.startYear)))
      return s;
  }

  out->choice = ChoiceOf(v);
  out->rounding = RecInt(run.rept, DesignView::kRept, "ROUNDING");
  HeadingContext hctx;
  hctx.locale = &locale;
  hctx.calendar = &calendar;
  hctx.currency = reportingCurrency(out->choice, c.profile.homeCurrency);
  hctx.symbol = CurrencySymbol(v, hctx.currency);
  hctx.rounding = out->rounding;
  for (HeadingColumn& h : out->cols)
    for (int n = 0; n < kHeadingLines; ++n)
      h.text[static_cast<size_t>(n)] = fitField(
          expandColumnHeading(h.raw[static_cast<size_t>(n)], h.pos, hctx), kHeadingTextWidth);
  return s;
}

}  // namespace qxgen
