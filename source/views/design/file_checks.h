// The field checks of the file name patterns and the destination folder a
// report set's files are given, each the host's one rule
// (host/file_rules.h) that the report-set runner holds the names it
// writes to: a report set's FILENAME and PRINTDIR (QX0020) and a report
// specification's FILENAME (QX0190).
//
// A check reads the field as its rule does (design/rule_check.h) and, when
// the rule refuses it, posts "Invalid input. " and the rule's words:
//   Invalid input. File name "../x" is no plain file name: it holds a path
//   separator.
//   Invalid input. Destination folder "statements" is not absolute (it
//   must start with '/').
// and answers VIEW_CHECK_FAILED (1140); a blank field passes. A put with
// checks and a verification both ask them, so that the integrity check
// names a stored pattern that breaks a rule in its record's line and
// runklv stops at it before the first report in the same line.
#ifndef DESIGN_FILE_CHECKS_H
#define DESIGN_FILE_CHECKS_H

#include <cstdint>

#include "host/status.h"
#include "template/descriptor.h"

namespace qxdesign {

host::Status CheckFileNamePattern(tmpl::ViewInstance* v, int32_t field, const void* value);
host::Status CheckFolderPattern(tmpl::ViewInstance* v, int32_t field, const void* value);

}  // namespace qxdesign

#endif  // DESIGN_FILE_CHECKS_H
