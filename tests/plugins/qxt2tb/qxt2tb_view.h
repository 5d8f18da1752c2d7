// QX9985, the two-table test view: one logical record kept in two stored
// tables, QXT2A and QXT2B, that share key 0 (CODE).
//
//   view field  name      table  type         size  notes
//   1           CODE      QXT2A  text         8     key 0; key 1 segment 2
//   2           DESCR     QXT2A  text         30
//   3           CATEGORY  QXT2A  text         4     key 1 segment 1
//   4           NOTE      QXT2B  text         20
//   5           AMOUNT    QXT2B  decimal (2)  10
// Both tables carry the audit stamp after CODE; QXT2B starts with its own
// copy of CODE. Neither the stamps nor QXT2B's CODE are view fields, so
// the view has 7 + 7 - 8 - 1 = 5 fields.
//
// The after-create hook inserts the predefined record "DEFAULT" (note
// "Predefined"). For a session whose user is "FAILHOOK" it answers
// VIEW_REFUSED after its insert, so a test sees a failing create. The view
// answers operation 12 itself (kViewDirtyInline) and is built as "64A".
#ifndef QXT2TB_VIEW_H
#define QXT2TB_VIEW_H

#include <cstdint>

#include "template/descriptor.h"

namespace qxt2tb {

inline constexpr char kViewId[] = "QX9985";
inline constexpr int32_t kTextBase = 9900;
inline constexpr char kDefaultCode[] = "DEFAULT";
inline constexpr char kFailUser[] = "FAILHOOK";

// View field numbers.
enum Field : int32_t {
  kCode = 1,
  kDescr = 2,
  kCategory = 3,
  kNote = 4,
  kAmount = 5,
  kFieldCount = 5,
};

// QXT2A: byte offsets and record length.
inline constexpr uint16_t kOffACode = 0, kOffADescr = 32, kOffACategory = 62;
inline constexpr uint16_t kRecordLengthA = 66;
// QXT2B.
inline constexpr uint16_t kOffBCode = 0, kOffBNote = 32, kOffBAmount = 52;
inline constexpr uint16_t kRecordLengthB = 62;

// Index of the tables in the view's table list.
inline constexpr int kTableA = 0, kTableB = 1;

extern const tmpl::ViewDescriptor kView;

}  // namespace qxt2tb

#endif  // QXT2TB_VIEW_H
