// The soundness of one fiscal year (host/fiscal_check.h).
#include "host/fiscal_check.h"

#include <cctype>
#include <cstdio>

#include "host/browse.h"
#include "host/date.h"
#include "host/fiscal.h"
#include "host/link.h"
#include "host/message.h"
#include "host/record.h"
#include "host/tables/cs_tables.h"
#include "table_reader.h"

namespace host {
namespace {

static_assert(kFiscalPeriodsMax == tables::kMaxFiscalPeriods);

std::string DateText(int32_t d) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d / 10000, d / 100 % 100, d % 100);
  return buf;
}

// "Fiscal year Y, period P" as every period's fault begins.
std::string Where(const FiscalYearRecord& y, int p) {
  return "Fiscal year " + y.year + ", period " + std::to_string(p);
}

// The fault of period p (2..PERIODS) against the period before it.
std::string AgainstPrevious(const FiscalYearRecord& y, int p) {
  const int32_t from = y.begin[p - 1];
  const int32_t prevFrom = y.begin[p - 2], prevTo = y.end[p - 2];
  const std::string prev = "period " + std::to_string(p - 1);
  if (from < prevFrom)
    return Where(y, p) + " begins on " + DateText(from) + ", before " + prev + " (" +
           DateText(prevFrom) + " to " + DateText(prevTo) + "): the periods are out of order.";
  if (from <= prevTo)
    return Where(y, p) + " begins on " + DateText(from) + ", before " + prev + " ends on " +
           DateText(prevTo) + ": the periods overlap.";
  if (from != dateAddDays(prevTo, 1))
    return Where(y, p) + " begins on " + DateText(from) + ", but " + prev + " ends on " +
           DateText(prevTo) + ": the days between belong to no period.";
  return "";
}

}  // namespace

std::string fiscalYearFault(const FiscalYearRecord& y, int companyPeriods) {
  if (y.periods != 12 && y.periods != 13)
    return "Fiscal year " + y.year + " has " + std::to_string(y.periods) +
           " periods; a fiscal year has 12 or 13.";
  for (int p = 1; p <= y.periods; ++p) {
    const int32_t from = y.begin[p - 1], to = y.end[p - 1];
    if (from == 0 || !dateValid(from)) return Where(y, p) + " has no first day.";
    if (to == 0 || !dateValid(to)) return Where(y, p) + " has no last day.";
    if (from > to)
      return Where(y, p) + " begins on " + DateText(from) + ", after its last day " + DateText(to) +
             ".";
    if (p > 1) {
      std::string fault = AgainstPrevious(y, p);
      if (!fault.empty()) return fault;
    }
  }
  if ((companyPeriods == 12 || companyPeriods == 13) && y.periods != companyPeriods)
    return "Fiscal year " + y.year + " has " + std::to_string(y.periods) +
           " periods, but the company profile gives a year " + std::to_string(companyPeriods) +
           " (PERDFSC).";
  return "";
}

std::string fiscalYearsFault(const FiscalYearRecord& before, const FiscalYearRecord& after) {
  const int32_t last = before.end[static_cast<size_t>(before.periods - 1)];
  const int32_t first = after.begin[0];
  const std::string ends = "Fiscal year " + before.year + " ends on " + DateText(last);
  const std::string begins = "fiscal year " + after.year + " begins on " + DateText(first);
  if (first <= last) return ends + ", after " + begins + ": the years overlap.";
  if (first != dateAddDays(last, 1))
    return ends + ", but " + begins + ": the days between belong to no fiscal year.";
  return "";
}

namespace {

FiscalYearRecord RecordOf(const services::TableReader& r) {
  FiscalYearRecord y;
  y.year = r.text("FSCYEAR");
  y.periods = r.int16("PERIODS");
  for (int p = 1; p <= kFiscalPeriodsMax; ++p) {
    y.begin[p - 1] = r.date(tables::familyName("BGNDATE", p, 0).c_str());
    y.end[p - 1] = r.date(tables::familyName("ENDDATE", p, 0).c_str());
  }
  return y;
}

}  // namespace

Status fiscalYearRecordRead(LinkId link, const std::string& year, FiscalYearRecord* out) {
  if (out == nullptr) return HOST_BAD_ARGUMENT;
  services::TableReader r(link, tables::csFiscalCalendar());
  if (r.status() != 0) return r.status();
  r.setText("FSCYEAR", year);
  const Status st = r.read();
  if (st != 0) return st;
  *out = RecordOf(r);
  return 0;
}

Status fiscalYearCheck(LinkId link, const std::string& year, std::string* why) {
  if (why == nullptr) return HOST_BAD_ARGUMENT;
  FiscalYearRecord y;
  const Status st = fiscalYearRecordRead(link, year, &y);
  if (st != 0) return st;
  *why = fiscalYearFault(y, companyFiscalPeriods(link));
  return why->empty() ? 0 : DB_BAD_RECORD;
}

namespace {

// Whether `st`, the link's last error, is a record that cannot be read
// because a stored value does not fit its field.
bool Unfit(LinkId link, Status st) {
  DbErrorBlock last{};
  last.size = sizeof last;
  StoredValueFault fault;
  return lnkLastError(link, &last) == 0 && last.status == st &&
         lnkStoredValueFault(link, &fault) == 0;
}

// Calls `each` with every year of the calendar behind `link`, in year
// order, until it answers false. A year whose stored value does not fit
// its field is given to `unreadable`, when there is one, with the link's
// stored-value fault set, and the walk goes on past it (host/browse.h);
// without one it ends the walk. 0 at the end (or when `each` stopped);
// the status of a failing table call.
Status EveryYear(LinkId link, const std::function<bool(const FiscalYearRecord&)>& each,
                 const std::function<void()>& unreadable = {}) {
  services::TableReader r(link, tables::csFiscalCalendar());
  if (r.status() != 0) return r.status();
  for (Status st = tblBrowse(link, r.handle(), 0, r.rec(), r.size(), 0, 0, nullptr);;
       st = tblFetch(link, r.handle(), r.rec(), r.size())) {
    if (st == 0) {
      if (!each(RecordOf(r))) return 0;
    } else if (st == DB_END_OF_TABLE) {
      return 0;
    } else if (unreadable && Unfit(link, st)) {
      unreadable();
    } else {
      return st;
    }
  }
}

}  // namespace

Status fiscalYearFaultAt(LinkId link, int32_t date, std::string* why) {
  if (why == nullptr) return HOST_BAD_ARGUMENT;
  why->clear();
  const int companyPeriods = companyFiscalPeriods(link);
  std::string between;  // the fault of two sound years the date lies between
  FiscalYearRecord last;
  bool sound = false;  // `last` is a sound year
  const Status st = EveryYear(link, [&](const FiscalYearRecord& y) {
    bool holds = false;
    for (int p = 0; p < kFiscalPeriodsMax && !holds; ++p)
      holds = y.begin[p] != 0 && y.begin[p] <= date && date <= y.end[p];
    const std::string fault = fiscalYearFault(y, companyPeriods);
    if (holds) *why = fault;
    if (fault.empty() && sound && between.empty() &&
        last.end[static_cast<size_t>(last.periods - 1)] < date && date < y.begin[0])
      between = fiscalYearsFault(last, y);
    last = y;
    sound = fault.empty();
    return why->empty();
  });
  if (st != 0) return st;
  if (why->empty()) *why = between;
  return why->empty() ? 0 : DB_BAD_RECORD;
}

Status fiscalYearNeighboursFault(LinkId link, const FiscalYearRecord& y, std::string* why) {
  if (why == nullptr) return HOST_BAD_ARGUMENT;
  why->clear();
  const int companyPeriods = companyFiscalPeriods(link);
  FiscalYearRecord before, after;
  bool hasBefore = false, hasAfter = false;
  const Status st = EveryYear(link, [&](const FiscalYearRecord& o) {
    if (o.year < y.year) {
      before = o;
      hasBefore = true;
      return true;
    }
    if (o.year == y.year) return true;
    after = o;
    hasAfter = true;
    return false;
  });
  if (st != 0) return st;
  if (hasBefore && fiscalYearFault(before, companyPeriods).empty())
    *why = fiscalYearsFault(before, y);
  if (why->empty() && hasAfter && fiscalYearFault(after, companyPeriods).empty())
    *why = fiscalYearsFault(y, after);
  return why->empty() ? 0 : DB_BAD_RECORD;
}

std::string companyCalendarFault(const std::string& org, std::string fault) {
  if (!fault.empty())
    fault[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(fault[0])));
  return "Company " + org + ": " + fault;
}

Status fiscalCalendarFaults(LinkId link, const std::function<void(const std::string&)>& each,
                            const std::function<void()>& unreadable) {
  const int companyPeriods = companyFiscalPeriods(link);
  FiscalYearRecord last;
  bool sound = false;  // `last` is a sound year
  return EveryYear(
      link,
      [&](const FiscalYearRecord& y) {
        std::string fault = fiscalYearFault(y, companyPeriods);
        if (!fault.empty()) {
          // Its own fault is named; the years beside it meet it, not each
          // other.
          each(fault);
          sound = false;
          return true;
        }
        if (sound) fault = fiscalYearsFault(last, y);
        if (!fault.empty()) each(fault);
        last = y;
        sound = true;
        return true;
      },
      unreadable);
}

}  // namespace host
