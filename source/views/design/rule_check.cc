// What the field checks that hold a value to a host rule share
// (rule_check.h).
#include "design/rule_check.h"

#include "host/message.h"
#include "host/value_text.h"

namespace qxdesign {
namespace {

constexpr int kSeverityError = 3;

}  // namespace

std::string RuleFieldText(tmpl::ViewInstance* v, int32_t field, const void* value) {
  const size_t size = tmpl::FieldDef(*v->desc, field).wLength;
  const char* p = static_cast<const char*>(value);
  size_t end = 0;
  while (end < size && p[end] != '\0') ++end;
  while (end > 0 && p[end - 1] == ' ') --end;
  return host::latin1ToUtf8(std::string(p, end));
}

host::Status RefuseByRule(tmpl::ViewInstance* v, const std::string& fault) {
  if (fault.empty()) return host::VIEW_OK;
  host::msgPostText(v->hpib, kSeverityError, host::invalidInputWords(fault));
  return host::VIEW_CHECK_FAILED;
}

}  // namespace qxdesign
