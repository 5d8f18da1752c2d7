// The field checks of the setup views' e-mail fields, each the host's one
// rule (host/mail_rules.h) that the report-set runner holds the mail it
// sends to: the options' SMTP server, port, user name and sender address
// (QX0001 EMAILHOST, EMAILPORT, EMAILUSER, EMAILADDR), a recipient's
// addresses (QX0035 ADDRESS, separated by ';') and a message's subject
// (QX0030 SUBJECT); and the file name pattern a report set's files are
// named by (QX0020 and QX0190 FILENAME), held to the variables the runner
// replaces (host/file_name_rules.h).
//
// A check reads the field's record text (Latin-1, trailing blanks dropped)
// as UTF-8 and, when the rule refuses it, posts "Invalid input. " and the
// rule's words, first letter capital, with a full stop (severity 3):
//   Invalid input. E-mail address "cfo@sam\x0Ainc.example" holds a line
//   break.
// and answers VIEW_CHECK_FAILED (1140); a blank field passes. A put with
// checks and a verification both ask them, so that the integrity check
// names a stored value that breaks a rule in its record's line
// (host/stored_record.h) and runklv stops at it in the same line.
#ifndef DESIGN_MAIL_CHECKS_H
#define DESIGN_MAIL_CHECKS_H

#include <cstdint>

#include "host/status.h"
#include "template/descriptor.h"

namespace qxdesign {

host::Status CheckMailServer(tmpl::ViewInstance* v, int32_t field, const void* value);
// The port field is a 32-bit integer.
host::Status CheckMailPort(tmpl::ViewInstance* v, int32_t field, const void* value);
host::Status CheckMailUser(tmpl::ViewInstance* v, int32_t field, const void* value);
host::Status CheckMailSender(tmpl::ViewInstance* v, int32_t field, const void* value);
host::Status CheckMailAddresses(tmpl::ViewInstance* v, int32_t field, const void* value);
host::Status CheckMailSubject(tmpl::ViewInstance* v, int32_t field, const void* value);
host::Status CheckFileNamePattern(tmpl::ViewInstance* v, int32_t field, const void* value);

}  // namespace qxdesign

#endif  // DESIGN_MAIL_CHECKS_H
