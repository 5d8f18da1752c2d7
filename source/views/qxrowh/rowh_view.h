// QX0110, the row set header view: a row set's ID, description, active
// switch, maintenance stamp and sixteen custom colours, with the commands
// that work on the whole set (calculated PROCESSCMD and its arguments).
//
// The fields, their tables, key and presentations are the design library's
// (design/rowh_fields.h).
//
// The definition, the new-record defaults and the maintenance stamps are
// here; the commands of PROCESSCMD are in set_commands.h, the predefined
// sets written when the tables are created in after_create.h. The view is
// built on the header layer: its rows are QX0111 (composite 0), written,
// deleted and copied with the header.
#ifndef QXROWH_ROWH_VIEW_H
#define QXROWH_ROWH_VIEW_H

#include <cstdint>

#include "design/rowh_fields.h"
#include "template/descriptor.h"

namespace qxrowh {

// The view's fields (design/rowh_fields.h).
using qxdesign::rowh::CustCol;
using qxdesign::rowh::Field;
using enum qxdesign::rowh::Field;
using qxdesign::rowh::kCalcFieldCount;
using qxdesign::rowh::kCalcRecordLength;
using qxdesign::rowh::kCustomColours;
using qxdesign::rowh::kStoredFieldCount;
using qxdesign::rowh::kStoredRecordLength;
using qxdesign::rowh::kTextBase;
using qxdesign::rowh::kViewFieldCount;

// PROCESSCMD values.
enum Command : int16_t {
  kCmdNone = 0,
  kCmdCalcOrder = 1,
  kCmdRenumber = 2,
  kCmdMoveUp = 3,
  kCmdMoveDown = 4,
  kCmdCopySet = 5,
};

// The defaults of the renumbering arguments on a new record.
inline constexpr int16_t kDefaultRenStart = 10;
inline constexpr int16_t kDefaultRenStep = 10;

// The view's definition (rowh_view.cc).
extern const tmpl::ViewDescriptor kView;

}  // namespace qxrowh

#endif  // QXROWH_ROWH_VIEW_H
