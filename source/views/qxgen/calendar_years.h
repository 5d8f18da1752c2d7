// The fiscal years of a company's calendar a run reads, held to the
// calendar's rules (host/fiscal_check.h) before the run uses them: the
// year the report period maps to, and every year a column reads or its
// heading names (a year offset, a fixed year, a period range over a year
// end). A year stored with periods out of order, overlapping, apart,
// beginning after they end, or not 12 or 13 of them stops the run with
// one message naming the company, the year and the period:
//
//   Incorrect procedure. Company SAMINC: fiscal year 2024, period 2 begins
//   on 2024-02-01, before period 1 (2024-12-01 to 2024-12-31): the periods
//   are out of order.
//
// A year the calendar does not have passes: what needs its dates says so
// (the period mapping), or shows none (a heading).
#ifndef QXGEN_CALENDAR_YEARS_H
#define QXGEN_CALENDAR_YEARS_H

#include <string>

#include "gen_steps.h"
#include "host/link.h"
#include "host/status.h"
#include "template/instance.h"

namespace qxgen {

// The status of a company that cannot be reported (its message posted).
inline constexpr host::Status kCompanyRefused = 1000;

// Posts "Incorrect procedure. Company ORG: WHY" for the fault `why` of
// company `org`'s calendar (its first letter made small) and answers
// kCompanyRefused.
host::Status RefuseCalendar(tmpl::ViewInstance* v, const std::string& org, std::string why);

// Year `year` (4 characters) of the calendar behind `link`, of company
// `org`: VIEW_OK for a sound year or one the calendar does not have; the
// refusal above for a broken one; a failing table call's status (traced).
host::Status CheckCalendarYear(tmpl::ViewInstance* v, host::LinkId link, const std::string& org,
                               const std::string& year);

// CheckCalendarYear for year `year` of company `c`'s own calendar, asked
// once per company pass: a year asked before answers from
// c.calendarYearsChecked without a read. Years outside 1 to 9999 name no
// calendar year and pass.
host::Status CheckReadYear(tmpl::ViewInstance* v, const CompanyRun& c, int year);

}  // namespace qxgen

#endif  // QXGEN_CALENDAR_YEARS_H
