// QX9974, the browse test view: one stored table QXTBRW with two keys and
// a calculated field, guarded by the setup resources.
//
//   view field  name     type          size  table
//   1           CODE     text          6     QXTBRW, key 0; key 1 segment 2
//   2           NAME     text          20    QXTBRW
//   3           GRP      text          4     QXTBRW, key 1 segment 1
//   4           AMOUNT   decimal (2)   10    QXTBRW
//   5           QTY      32-bit int    4     QXTBRW
//   6           CALCQTY  32-bit int    4     calculated: QTY * 2
// Rights: QXSETUP grants everything, QXCOMMINQ read only. A record whose
// NAME starts with "Protected" cannot be deleted (before-delete hook).
// Process (operation 31) writes "Processed" into NAME and answers 10.
#ifndef QXTBRW_VIEW_H
#define QXTBRW_VIEW_H

#include "template/descriptor.h"

namespace qxtbrw {

inline constexpr int32_t kTextBase = 9740;
inline constexpr const char* kViewId = "QX9974";

enum Field : int32_t {
  kCode = 1,
  kName = 2,
  kGrp = 3,
  kAmount = 4,
  kQty = 5,
  kCalcQty = 6,
  kFieldCount = 6,
};

// Sizes of the text fields.
inline constexpr int kCodeSize = 6;
inline constexpr int kNameSize = 20;
inline constexpr int kGrpSize = 4;

extern const tmpl::ViewDescriptor kView;

}  // namespace qxtbrw

#endif  // QXTBRW_VIEW_H
