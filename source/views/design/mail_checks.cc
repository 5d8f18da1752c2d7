// The field checks of the setup views' e-mail fields and file name
// patterns (mail_checks.h).
#include "design/mail_checks.h"

#include <cctype>
#include <cstring>
#include <string>

#include "host/file_name_rules.h"
#include "host/mail_rules.h"
#include "host/message.h"
#include "host/value_text.h"
#include "template/instance.h"

namespace qxdesign {
namespace {

// Severity passed with every refusal that Refuse posts.
constexpr int kSeverityError = 3;

// The text field `field` holding `value` as UTF-8, its trailing blanks
// (and anything after a NUL) dropped.
std::string FieldText(tmpl::ViewInstance* v, int32_t field, const void* value) {
  // The field's declared width bounds the scan, so a value that fills the field with no NUL is
  // read to its last byte and never past it.
  const size_t size = tmpl::FieldDef(*v->desc, field).wLength;
  const char* p = static_cast<const char*>(value);
  size_t end = 0;
  while (end < size && p[end] != '\0') ++end;
  while (end > 0 && p[end - 1] == ' ') --end;
  // Example: width 6 holding "AB  " + NUL + "x" gives "AB". The scan stops at the NUL at index 4,
  // and the two blanks are then dropped before the Latin-1 to UTF-8 conversion.
  return host::latin1ToUtf8(std::string(p, end));
}

// Posts the refusal of a rule's `fault` ("" passes).
host::Status Refuse(tmpl::ViewInstance* v, std::string fault) {
  // An empty fault is the rule's pass, so nothing is posted.
  if (fault.empty()) return host::VIEW_OK;
  // Example: the fault "e-mail address ... holds a line break" is posted as "Invalid input. E-mail
  // address ... holds a line break."
  fault[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(fault[0])));
  host::msgPostText(v->hpib, kSeverityError, "Invalid input. " + fault + ".");
  return host::VIEW_CHECK_FAILED;
}

}  // namespace

// Each text check uses `field` only to find the width that FieldText reads up to.
host::Status CheckMailServer(tmpl::ViewInstance* v, int32_t field, const void* value) {
  return Refuse(v, host::mailServerFault(FieldText(v, field, value)));
}

host::Status CheckMailPort(tmpl::ViewInstance* v, int32_t, const void* value) {
  int32_t port = 0;
  // The port arrives as the raw bytes of a 32-bit integer; memcpy reads them without assuming
  // `value` is aligned.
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

host::Status CheckFileNamePattern(tmpl::ViewInstance* v, int32_t field, const void* value) {
  return Refuse(v, host::fileNameVariableFault(FieldText(v, field, value)));
}

}  // namespace qxdesign
