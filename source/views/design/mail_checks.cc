// The field checks of the setup views' e-mail fields (mail_checks.h).
#include "design/mail_checks.h"

#include <cstring>

#include "design/rule_check.h"
#include "host/mail_rules.h"

namespace qxdesign {
namespace {

// The field's text and the refusal every rule's check shares (rule_check.h).
constexpr auto& FieldText = RuleFieldText;
constexpr auto& Refuse = RefuseByRule;

}  // namespace

host::Status CheckMailServer(tmpl::ViewInstance* v, int32_t field, const void* value) {
  return Refuse(v, host::mailServerFault(FieldText(v, field, value)));
}

host::Status CheckMailPort(tmpl::ViewInstance* v, int32_t, const void* value) {
  int32_t port = 0;
  std::memcpy(&port, value, sizeof port);
  return Refuse(v, host::mailPortFault(port));
}

host::Status CheckMailUser(tmpl::ViewInstance* v, int32_t field, const void* value) {
  return Refuse(v, host::mailUserFault(FieldText(v, field, value)));
}

host::Status CheckMailSender(tmpl::ViewInstance* v, int32_t field, const void* value) {
  return Refuse(v, host::mailSenderFault(FieldText(v, field, value)));
}

host::Status CheckMailAddresses(tmpl::ViewInstance* v, int32_t field, const void* value) {
  return Refuse(v, host::mailAddressListFault(FieldText(v, field, value)));
}

host::Status CheckMailSubject(tmpl::ViewInstance* v, int32_t field, const void* value) {
  return Refuse(v, host::mailSubjectFault(FieldText(v, field, value)));
}

}  // namespace qxdesign
