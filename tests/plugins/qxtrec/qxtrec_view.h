// QX9940, the record test view: one stored table QXTREC with two keys and
// the active switch and maintenance stamp fields.
//
//   view field  name        type          size  notes
//   1           CODE        text          8     key 0; key 1 segment 2
//   2           DESCR       text          30
//   3           SWACTV      16-bit int    2     list 0 / 1
//   4           DATEINAC    date          5     definition flag 0x10
//   5           DATELASTMN  date          5     definition flag 0x10
//   6           LASTMNBY    text          12    definition flag 0x10
//   7           AMOUNT      decimal (2)   10
//   8           CATEGORY    text          4     key 1 segment 1
//   9           COUNT       32-bit int    4
//   10          STARTDATE   date          5
// The audit stamp follows CODE in the table and is not a view field.
//
// Record defaults and after-put stamps come from the template's stamp
// hooks; an update stamps LASTMNBY and DATELASTMN. The after-create hook
// inserts the predefined record "DEFAULT" (description "Predefined
// record", category "GEN"). For a session whose user is "FAILHOOK" the hook
// answers VIEW_REFUSED after its insert, so a test sees a failing create.
#ifndef QXTREC_VIEW_H
#define QXTREC_VIEW_H

#include <cstdint>

#include "template/descriptor.h"

namespace qxtrec {

inline constexpr char kViewId[] = "QX9940";
inline constexpr int32_t kTextBase = 9940;
inline constexpr uint16_t kRecordLength = 109;
inline constexpr char kDefaultCode[] = "DEFAULT";
inline constexpr char kFailUser[] = "FAILHOOK";

// View field numbers.
enum Field : int32_t {
  kCode = 1,
  kDescr = 2,
  kSwactv = 3,
  kDateInac = 4,
  kDateLastMn = 5,
  kLastMnBy = 6,
  kAmount = 7,
  kCategory = 8,
  kCount = 9,
  kStartDate = 10,
  kFieldCount = 10,
};

// Byte offsets in the QXTREC record image.
inline constexpr uint16_t kOffCode = 0, kOffAudtDate = 8, kOffAudtTime = 13, kOffAudtUser = 18,
                          kOffAudtOrg = 26, kOffDescr = 32, kOffSwactv = 62, kOffDateInac = 64,
                          kOffDateLastMn = 69, kOffLastMnBy = 74, kOffAmount = 86,
                          kOffCategory = 96, kOffCount = 100, kOffStartDate = 104;

extern const tmpl::ViewDescriptor kView;

}  // namespace qxtrec

#endif  // QXTREC_VIEW_H
