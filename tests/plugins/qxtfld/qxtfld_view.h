// QX9961, the field test view: one stored table QXTFLD keyed by CODE and a
// calculated table holding TOTAL.
//
//   field  name       type          size  behaviour
//   1      CODE       text          8     key 0; edit mask "%-8N"
//   2      NAME       text          20    the verify hook refuses a name
//                                         starting with '!'
//   3      KIND       16-bit int    2     list 1, 2, 3 (first value 1)
//   4      GRADE      text          1     list 'A', 'B', 'C'
//   5      STARTDATE  date          5
//   6      AMOUNT     decimal (2)   10    the put hook refuses a negative
//                                         amount and keeps TOTAL = 2 x AMOUNT
//   7      REF        text          6     check callback: no leading 'X'
//   8      STATUS     16-bit int    2     1 in a new record (init hook)
//   9      LINK       text          6     required code of a QX9962 record
//                                         with STATUS not 0 (lookup check)
//   10     DISABLED   text          4     not enabled (definition 0x2)
//   11     LOCKED     text          4     not editable (definition 0x4)
//   12     TOTAL      decimal (2)   10    calculated (definitions 0x10|0x4)
// The audit stamp follows CODE in QXTFLD and is not a view field.
//
// QX9962 is the lookup view of LINK (composite 0, opened on demand): its
// field 1 is the code, field 2 a 16-bit status. Tests register a view of
// their own under that ID.
#ifndef QXTFLD_VIEW_H
#define QXTFLD_VIEW_H

#include "template/descriptor.h"

namespace qxtfld {

inline constexpr int32_t kTextBase = 9600;
inline constexpr int32_t kTextKindList = 9620;   // 9620..9622
inline constexpr int32_t kTextGradeList = 9623;  // 9623..9625
inline constexpr int32_t kTextCodeMask = 9630;
inline constexpr const char kLookupViewId[7] = "QX9962";
inline constexpr const char kLinkName[] = "Link Group";

enum Field : int32_t {
  kCode = 1,
  kName = 2,
  kKind = 3,
  kGrade = 4,
  kStartDate = 5,
  kAmount = 6,
  kRef = 7,
  kStatus = 8,
  kLink = 9,
  kDisabled = 10,
  kLocked = 11,
  kTotal = 12,
  kFieldCount = 12,
};

// Record lengths of the two tables.
inline constexpr uint16_t kRecordLength = 92;
inline constexpr uint16_t kCalcLength = 10;

extern const tmpl::ViewDescriptor kView;

}  // namespace qxtfld

#endif  // QXTFLD_VIEW_H
