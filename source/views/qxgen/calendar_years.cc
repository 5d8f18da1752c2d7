// The fiscal years a run reads, held to the calendar's rules
// (calendar_years.h).
#include "calendar_years.h"

#include <cstdio>

#include "gen_trace.h"
#include "gen_view.h"
#include "host/fiscal_check.h"
#include "host/message.h"
#include "template/messages.h"

namespace qxgen {

host::Status RefuseCalendar(tmpl::ViewInstance* v, const std::string& org, std::string why) {
  host::msgPostText(v->hpib, tmpl::kSeverityError,
                    FormatText(kMsgBadCalendar, host::companyCalendarFault(org, why)));
  return kCompanyRefused;
}

host::Status CheckCalendarYear(tmpl::ViewInstance* v, host::LinkId link, const std::string& org,
                               const std::string& year) {
  std::string why;
  const host::Status s = host::fiscalYearCheck(link, year, &why);
  if (s == host::DB_NOT_FOUND || s == host::VIEW_OK) return host::VIEW_OK;
  if (s != host::DB_BAD_RECORD) return GEN_TRACED(kTraceSteps, s);
  return RefuseCalendar(v, org, why);
}

host::Status CheckReadYear(tmpl::ViewInstance* v, const CompanyRun& c, int year) {
  if (year < 1 || year > 9999 || c.link == 0) return host::VIEW_OK;
  if (!c.calendarYearsChecked.insert(year).second) return host::VIEW_OK;
  char text[8];
  std::snprintf(text, sizeof text, "%04d", year);
  const host::Status s = CheckCalendarYear(v, c.link, c.id.orgId, text);
  // A year that failed is asked again: the run stops at it anyway, and a
  // second ask must not pass it.
  if (host::isError(s)) c.calendarYearsChecked.erase(year);
  return s;
}

}  // namespace qxgen
