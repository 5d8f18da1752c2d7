// The field checks of QX0121 (cold_checks.h).
#include "cold_checks.h"

#include <string>

#include "host/message.h"
#include "host/text.h"
#include "qxcolh/column_codes.h"
#include "qxcolh/column_messages.h"

namespace qxcold {
namespace {

constexpr int kSeverityError = 3;

host::Status Check(tmpl::ViewInstance* v, const void* value, bool blankAllowed) {
  const std::string code(static_cast<const char*>(value), qxcolh::kCodeWidth);
  const int n = qxcolh::ColumnNumber(code);
  if (n > 0 || (n == 0 && blankAllowed)) return host::VIEW_OK;
  std::string shown = code;
  while (!shown.empty() && (shown.back() == ' ' || shown.back() == '\0')) shown.pop_back();
  host::msgPost(v->hpib, host::kAppQX, qxcolh::kMsgBadColumnId, kSeverityError, shown.c_str());
  return host::VIEW_CHECK_FAILED;
}

}  // namespace

host::Status CheckColumnId(tmpl::ViewInstance* v, int32_t, const void* value) {
  return Check(v, value, false);
}

host::Status CheckColumnRef(tmpl::ViewInstance* v, int32_t, const void* value) {
  return Check(v, value, true);
}

}  // namespace qxcold
