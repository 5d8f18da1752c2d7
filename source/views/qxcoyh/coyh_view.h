// QX0010, company group headers (deliverable QXCOYH): one stored table
// QXCOYH, the header of the company group lines QX0011 (its composite 0,
// the detail), so deleting a group deletes its member lines.
//
//   view field  name        type        size  notes
//   1           GROUPID     text        12    key 0, edit mask
//   2           DESC        text        60
//   3           SWACTV      16-bit int  2     1 active, 0 inactive
//   4           DATEINAC    date        5     stamped when SWACTV becomes 0
//   5           DATELASTMN  date        5     maintenance stamp
//   6           LASTMNBY    text        12    maintenance stamp
// The audit stamp follows GROUPID in the table and is not a view field.
#ifndef QXCOYH_COYH_VIEW_H
#define QXCOYH_COYH_VIEW_H

#include <cstdint>

#include "template/descriptor.h"

namespace qxcoyh {

inline constexpr char kViewId[] = "QX0010";
inline constexpr char kDetailId[] = "QX0011";
inline constexpr int32_t kTextBase = 1000;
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
inline constexpr uint32_t kMaskGroupId = 1020;
inline constexpr uint16_t kTextInactive = 1021;  // and 1022 Active

extern const tmpl::ViewDescriptor kView;

}  // namespace qxcoyh

#endif  // QXCOYH_COYH_VIEW_H
