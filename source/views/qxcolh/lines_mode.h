// Writing column lines nobody typed: the header's commands that move lines
// (insert and delete a column) and that write the predefined sets put
// their QX0121 instance into its check mode kCheckModeAll
// (design/cold_fields.h) while they write. A move renames every reference
// with its column and keeps every company, so it makes no circle and names
// no new company, but the lines it has moved and those it has not yet
// moved together need not be one set; a predefined set may name a sample
// company the installation does not have (the integrity check and a run
// name such a line until the user changes it).
#ifndef QXCOLH_LINES_MODE_H
#define QXCOLH_LINES_MODE_H

#include <functional>

#include "host/status.h"
#include "template/instance.h"

namespace qxcolh {

// Runs `write` with the QX0121 instance `lines` in check mode
// kCheckModeAll and puts the instance's mode back after it, whatever
// `write` answers. The status of `write`, else of a failing mode put.
host::Status WritingLines(const tmpl::CompositeSlot& lines,
                          const std::function<host::Status()>& write);

}  // namespace qxcolh

#endif  // QXCOLH_LINES_MODE_H
