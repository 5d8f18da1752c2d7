// Company information and fiscal calendar services (host/fiscal.h).
#include "host/fiscal.h"

#include <cstdio>

#include "host/browse.h"
#include "host/record.h"
#include "host/tables/cs_tables.h"
#include "table_reader.h"

namespace host {

namespace {

using services::TableReader;

constexpr int kMaxPeriods = tables::kMaxFiscalPeriods;

// Name of the period's member in a numbered field family such as BGNDATE or ENDDATE.
std::string periodField(const char* prefix, int period) {
  return tables::familyName(prefix, period, 0);
}

}  // namespace

Status companyInfoRead(LinkId link, CompanyInfo* out) {
  if (out == nullptr) return HOST_BAD_ARGUMENT;
  TableReader r(link, tables::csCompany());
  if (r.status() != 0) return r.status();
  // The company record is keyed by the link's organization.
  r.setText("ORGID", lnkOrg(link));
  Status st = r.read();
  if (st != 0) return st;
  // Built in a local and moved into `out` at the end, so `out` is untouched when the read fails.
  CompanyInfo c;
  c.orgId = r.text("ORGID");
  c.name = r.text("CONAME");
  for (int i = 0; i < 4; ++i) c.address[i] = r.text(tables::familyName("ADDR", i + 1, 2).c_str());
  c.city = r.text("CITY");
  c.state = r.text("STATE");
  c.postal = r.text("POSTAL");
  c.country = r.text("COUNTRY");
  c.phone = r.text("PHONE");
  c.fax = r.text("FAX");
  c.contact = r.text("CONTACT");
  c.homeCurrency = r.text("HOMECUR");
  c.rateType = r.text("RATETYPE");
  c.periods = r.int16("PERDFSC");
  c.q4 = r.int16("QTR4PERD");
  c.multicurrency = r.int16("MULTICURSW") != 0;
  *out = std::move(c);
  return 0;
}

std::string companyProfileFaultLine(LinkId link, Status st) {
  DbErrorBlock last{};
  last.size = sizeof last;
  StoredValueFault f;
  // Empty unless four things hold: `st` failed, the link's last error carries that same status,
  // the link holds a stored-value fault, and that fault is in the company table.
  if (st == 0 || lnkLastError(link, &last) != 0 || last.status != st ||
      lnkStoredValueFault(link, &f) != 0 || f.table != tables::csCompany().name())
    return "";
  const std::string org = lnkOrg(link);
  return (org.empty() ? std::string() : "Company " + org + ", ") +
         storedValueFaultLine(f, "CS0001");
}

int companyFiscalPeriods(LinkId link) {
  CompanyInfo c;
  if (companyInfoRead(link, &c) != 0) return 0;
  // A failed read, or any count other than 12 or 13, gives 0, which fiscalPeriodOfDate takes as no
  // company constraint.
  return c.periods == 12 || c.periods == 13 ? c.periods : 0;
}

Status fiscalYearExists(LinkId link, const std::string& year, bool* exists) {
  if (exists == nullptr) return HOST_BAD_ARGUMENT;
  TableReader r(link, tables::csFiscalCalendar());
  if (r.status() != 0) return r.status();
  r.setText("FSCYEAR", year);
  Status st = tblExists(link, r.handle(), 0, r.rec(), r.size());
  // Not found is an answer (false), not an error. `exists` is written only when the check itself
  // worked.
  if (st != 0 && st != DB_NOT_FOUND) return st;
  *exists = st == 0;
  return 0;
}

Status fiscalPeriodOfDate(LinkId link, int32_t date, std::string* year, int16_t* period) {
  if (year == nullptr || period == nullptr) return HOST_BAD_ARGUMENT;
  const int companyPeriods = companyFiscalPeriods(link);
  TableReader r(link, tables::csFiscalCalendar());
  if (r.status() != 0) return r.status();
  Status st = tblBrowse(link, r.handle(), 0, r.rec(), r.size(), 0, 0, nullptr);
  for (; st == 0; st = tblFetch(link, r.handle(), r.rec(), r.size())) {
    const int periods = r.int16("PERIODS");
    // With a known company count, a year of the other count (12 or 13) is skipped. Years with any
    // other count are still searched.
    if (companyPeriods != 0 && (periods == 12 || periods == 13) && periods != companyPeriods)
      continue;
    for (int p = 1; p <= periods && p <= kMaxPeriods; ++p) {
      const int32_t from = r.date(periodField("BGNDATE", p).c_str());
      const int32_t to = r.date(periodField("ENDDATE", p).c_str());
      // Periods with no first day are skipped. The first year and period, in table order, that
      // holds the date wins.
      if (from != 0 && from <= date && date <= to) {
        *year = r.text("FSCYEAR");
        *period = static_cast<int16_t>(p);
        return 0;
      }
    }
  }
  return st == DB_END_OF_TABLE ? DB_NOT_FOUND : st;
}

Status fiscalPeriodDates(LinkId link, const std::string& year, int period, int32_t* start,
                         int32_t* end) {
  if (start == nullptr || end == nullptr || period < 1 || period > 15) return HOST_BAD_ARGUMENT;
  TableReader r(link, tables::csFiscalCalendar());
  if (r.status() != 0) return r.status();
  r.setText("FSCYEAR", year);
  Status st = r.read();
  if (st != 0) return st;
  const int periods = r.int16("PERIODS");
  if (periods < 1 || periods > kMaxPeriods) return DB_BAD_RECORD;
  // Periods 14 and 15 give the end of the year's last period as both start and end. Other periods
  // past PERIODS are rejected. In a 12-period year, period 13 fails and period 14 gives the end of
  // period 12 twice.
  if (period > periods && period < 14) return HOST_BAD_ARGUMENT;
  if (period >= 14) {
    *start = *end = r.date(periodField("ENDDATE", periods).c_str());
    return 0;
  }
  *start = r.date(periodField("BGNDATE", period).c_str());
  *end = r.date(periodField("ENDDATE", period).c_str());
  return 0;
}

}  // namespace host
