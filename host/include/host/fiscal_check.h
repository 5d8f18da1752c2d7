// Whether one fiscal year of a company's calendar can be reported on.
//
// A fiscal year (view CS0002, table CSFSC) holds PERIODS regular periods,
// 12 or 13, each from its first day (BGNDATEn) to its last (ENDDATEn). The
// statements find the period of a date, and the dates of a period, by these
// fields alone: a period that begins after it ends, begins before the one
// before it, overlaps it or leaves days between them gives statements over
// the wrong months without a word. One check serves every side: the
// calendar view refuses such a year when it is typed, the report generator
// when a run reads one stored behind the view's back, and an integrity
// check can ask the same.
//
// The check looks at periods 1 to PERIODS only (the dates of the periods
// past the year's last are not read by anything).
#ifndef HOST_FISCAL_CHECK_H
#define HOST_FISCAL_CHECK_H

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "host/link.h"
#include "host/status.h"

namespace host {

inline constexpr int kFiscalPeriodsMax = 13;

// The fields of one fiscal year the check reads.
struct FiscalYearRecord {
  std::string year;                                // FSCYEAR, trimmed
  int periods = 0;                                 // PERIODS
  std::array<int32_t, kFiscalPeriodsMax> begin{};  // BGNDATE1..13, yyyymmdd (0: none)
  std::array<int32_t, kFiscalPeriodsMax> end{};    // ENDDATE1..13
};

// "" when `y` is a sound fiscal year; else one sentence naming the year and
// the first period found wrong, its dates and what is wrong with them:
//   "Fiscal year 2025 has 14 periods; a fiscal year has 12 or 13."
//   "Fiscal year 2025 has 13 periods, but the company profile gives a year
//    12 (PERDFSC)." (`companyPeriods`, the profile's PERDFSC, is 12 or 13
//    and the year's another of the two, its periods otherwise sound: every
//    period of a statement is counted by the profile's number)
//   "Fiscal year 2025, period 3 has no first day." (or "no last day")
//   "Fiscal year 2025, period 1 begins on 2025-12-01, after its last day
//    2025-11-30."
//   "Fiscal year 2025, period 2 begins on 2025-02-01, before period 1
//    (2025-12-01 to 2025-12-31): the periods are out of order."
//   "Fiscal year 2025, period 2 begins on 2025-01-20, before period 1 ends
//    on 2025-01-31: the periods overlap."
//   "Fiscal year 2025, period 2 begins on 2025-02-05, but period 1 ends on
//    2025-01-31: the days between belong to no period."
// Never fails.
std::string fiscalYearFault(const FiscalYearRecord& y, int companyPeriods = 0);

// "" when fiscal year `after` begins on the day after fiscal year `before`
// ends (both sound years, `after` the next in the calendar); else one
// sentence naming both and the days:
//   "Fiscal year 2025 ends on 2025-12-30, but fiscal year 2026 begins on
//    2026-01-01: the days between belong to no fiscal year."
//   "Fiscal year 2025 ends on 2026-01-05, after fiscal year 2026 begins on
//    2026-01-01: the years overlap."
// A date between two years is in no year, and a statement as at it cannot
// print; a date in two years would be reported in either.
std::string fiscalYearsFault(const FiscalYearRecord& before, const FiscalYearRecord& after);

// What is wrong with fiscal year `y` (a sound year, as it is to be stored)
// beside the years of the calendar behind `link`: the fiscalYearsFault of
// the year stored before it (the nearest lower FSCYEAR) and `y`, else of
// `y` and the year stored after it, each only when that year is sound
// itself (its own fault is named where it is checked). 0 with *why empty
// when it meets both; DB_BAD_RECORD with *why the fault; HOST_BAD_ARGUMENT
// for a null out; table statuses as below. The calendar view refuses such
// a year when it is saved.
Status fiscalYearNeighboursFault(LinkId link, const FiscalYearRecord& y, std::string* why);

// Reads fiscal year `year` (4 characters) of the calendar behind company
// link `link` into *out. 0; DB_NOT_FOUND for a year the calendar does not
// have; HOST_BAD_ARGUMENT for a null out; the status of a failing table
// call (DB_TABLE_MISSING, DB_ERROR, DB_LOCKED, HOST_BAD_HANDLE). *out is
// left as it was on failure.
Status fiscalYearRecordRead(LinkId link, const std::string& year, FiscalYearRecord* out);

// fiscalYearRecordRead and fiscalYearFault (held to the company's
// periods, host/fiscal.h
// companyFiscalPeriods) in one: 0 with *why empty for a sound
// year; DB_BAD_RECORD with *why the fault for a year that is not;
// DB_NOT_FOUND for a missing year; the read's other statuses.
Status fiscalYearCheck(LinkId link, const std::string& year, std::string* why);

// Why no sound fiscal year holds `date`: 0 with *why empty when no year
// of the calendar behind `link` that is not sound (held to the company's
// periods) has a period (1 to 13, whatever its PERIODS) holding the date,
// and no two sound years next to each other leave it between them;
// DB_BAD_RECORD with *why the fault of the first such year (a year of 0
// periods whose dates hold it, say) or the two years' fault
// (fiscalYearsFault). For the callers that found no period of the date
// and would otherwise blame a missing year. Table statuses as above.
Status fiscalYearFaultAt(LinkId link, int32_t date, std::string* why);

// The fault of a year of company `org`'s calendar as a run names it:
// "Company SAMINC: fiscal year 2025 has 14 periods; a fiscal year has 12
// or 13." (`fault` is a fiscalYearFault, its first letter lowered).
std::string companyCalendarFault(const std::string& org, std::string fault);

// Calls `each` with the fiscalYearFault (held to the company's periods) of
// every year of the calendar behind `link` that is no sound year, in year
// order, and with the fiscalYearsFault of every two sound years next to
// each other that leave days between them or overlap; and `unreadable` for
// every year whose stored value does not fit its field, with the link's
// stored-value fault set (host/link.h); the walk goes on past such a year.
// 0; the status of a failing table call (the years before it were given).
Status fiscalCalendarFaults(LinkId link, const std::function<void(const std::string&)>& each,
                            const std::function<void()>& unreadable);

}  // namespace host

#endif  // HOST_FISCAL_CHECK_H
