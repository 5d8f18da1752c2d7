// Filter error phrases and the filter error report.
#include "host/filter.h"
#include "host/message.h"

namespace host {

const char* filterPhrase(Status status) {
  switch (status) {
    case FILTER_BAD_CONSTANT: return "Incorrect constant";
    case FILTER_BAD_PARENTHESES: return "Invalid parentheses";
    case FILTER_BAD_OPERATOR: return "Invalid operator";
    case FILTER_UNBALANCED: return "Unbalanced parentheses";
    case FILTER_NO_FIELD: return "Field not found";
    case FILTER_BAD_BOOLEAN: return "Invalid boolean";
    default: return "Filter error";
  }
}

Status filterReportError(SessionId s, const char* app, const char* viewName, int32_t op,
                         Status status) {
  if (status == FILTER_SKIP || status == 0) return status;
  msgPostDbError(s, app, viewName, kDbErrorKindFilter, op, status, nullptr);
  return status;
}

}  // namespace host
