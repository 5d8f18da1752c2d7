// Filter error phrases and the filter error report.
#include "host/filter.h"
#include "host/message.h"

namespace host {

const char* filterPhrase(Status status) {
  // Statuses without a phrase of their own get the generic "Filter error".
  const char* phrase = msgFilterPhrase(status);
  return phrase != nullptr ? phrase : "Filter error";
}

Status filterReportError(SessionId s, const char* app, const char* viewName, int32_t op,
                         Status status) {
  // FILTER_SKIP and success are returned without posting a message.
  if (status == FILTER_SKIP || status == 0) return status;
  msgPostDbError(s, app, viewName, kDbErrorKindFilter, op, status, nullptr);
  return status;
}

}  // namespace host
