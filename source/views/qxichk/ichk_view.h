// QX0999, the integrity check (deliverable QXICHK): a process view whose
// Process walks the product's stored records and reports per group of
// views how many problems their own checks found (check_walk.h). Its
// record lives only in the instance and is read by nothing:
//
//   view field  name       type        offset
//   1           RECID      16-bit int  0
//   2           CHKORPHAN  boolean     2
//   3           FIXORPHAN  boolean     4
//   4           CHKSETUP   boolean     6
//   5           FIXSETUP   boolean     8
//
// The checked views are opened by view ID on demand, always with their
// validation on (whatever flags the check itself was opened with), so
// their verifications report what they find. Each view's own rights apply.
#ifndef QXICHK_ICHK_VIEW_H
#define QXICHK_ICHK_VIEW_H

#include <cstdint>

#include "template/descriptor.h"
#include "template/instance.h"

namespace qxichk {

inline constexpr char kViewId[] = "QX0999";
inline constexpr int32_t kTextBase = 8100;
inline constexpr uint16_t kRecordLength = 10;

enum Field : int32_t {
  kRecId = 1,
  kChkOrphan = 2,
  kFixOrphan = 3,
  kChkSetup = 4,
  kFixSetup = 5,
  kFieldCount = 5,
};

extern const tmpl::ViewDescriptor kView;

// Process (operation 31): the walk.
host::Status runIntegrityCheck(tmpl::ViewInstance* v);

}  // namespace qxichk

#endif  // QXICHK_ICHK_VIEW_H
