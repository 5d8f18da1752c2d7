// QX0040, e-mail recipient groups (deliverable QXRECH): one stored table
// QXRECH, the header of the group lines QX0041 (its composite 0, the
// detail), so deleting a group deletes its member lines, never the
// recipients themselves.
//
//   view field  name        type        size  notes
//   1           GROUPID     text        12    key 0, edit mask
//   2           DESC        text        60
//   3           SWACTV      16-bit int  2     1 active, 0 inactive
//   4           DATEINAC    date        5     stamped when SWACTV becomes 0
//   5           DATELASTMN  date        5     maintenance stamp
//   6           LASTMNBY    text        12    maintenance stamp
// The audit stamp follows GROUPID in the table and is not a view field.
#ifndef QXRECH_RECH_VIEW_H
#define QXRECH_RECH_VIEW_H

#include <cstdint>

#include "template/descriptor.h"

namespace qxrech {

inline constexpr char kViewId[] = "QX0040";
inline constexpr char kDetailId[] = "QX0041";
inline constexpr int32_t kTextBase = 1600;
inline constexpr uint16_t kRecordLength = 120;
inline constexpr uint16_t kStoredFields = 10;

enum Field : int32_t {
  kGroupId = 1,
  kDesc = 2,
  kSwactv = 3,
  kDateInac = 4,
  kDateLastMn = 5,
  kLastMnBy = 6,
  kFieldCount = 6,
};

// Texts of application QX besides the base's own.
inline constexpr uint32_t kMaskGroupId = 1620;
inline constexpr uint16_t kTextInactive = 1621;  // and 1622 Active

extern const tmpl::ViewDescriptor kView;

}  // namespace qxrech

#endif  // QXRECH_RECH_VIEW_H
