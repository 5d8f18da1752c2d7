// The field checks of file name patterns and destination folders
// (file_checks.h).
#include "design/file_checks.h"

#include "design/rule_check.h"
#include "host/file_rules.h"

namespace qxdesign {

host::Status CheckFileNamePattern(tmpl::ViewInstance* v, int32_t field, const void* value) {
  return RefuseByRule(v, host::fileNamePatternFault(RuleFieldText(v, field, value)));
}

host::Status CheckFolderPattern(tmpl::ViewInstance* v, int32_t field, const void* value) {
  return RefuseByRule(v, host::folderPatternFault(RuleFieldText(v, field, value)));
}

}  // namespace qxdesign
