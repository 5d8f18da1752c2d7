// QX0035, e-mail recipients (deliverable QXRECP): one stored table QXRECP,
// the recipients the report-set runner addresses, alone or through a
// recipient group (QX0040/QX0041).
//
//   view field  name        type        size  notes
//   1           RECPID      text        12    key 0, edit mask
//   2           NAME        text        60
//   3           SWACTV      16-bit int  2     1 active, 0 inactive
//   4           DATEINAC    date        5     stamped when SWACTV becomes 0
//   5           DATELASTMN  date        5     maintenance stamp
//   6           LASTMNBY    text        12    maintenance stamp
//   7           ADDRESS     text        50    e-mail addresses, separated by ";"
//                                                 (design/mail_checks.h)
// The audit stamp follows RECPID in the table and is not a view field.
#ifndef QXRECP_RECP_VIEW_H
#define QXRECP_RECP_VIEW_H

#include <cstdint>

#include "template/descriptor.h"

namespace qxrecp {

inline constexpr char kViewId[] = "QX0035";
inline constexpr int32_t kTextBase = 1500;
inline constexpr uint16_t kRecordLength = 170;
inline constexpr uint16_t kStoredFields = 11;

enum Field : int32_t {
  kRecpId = 1,
  kName = 2,
  kSwactv = 3,
  kDateInac = 4,
  kDateLastMn = 5,
  kLastMnBy = 6,
  kAddress = 7,
  kFieldCount = 7,
};

// Texts of application QX besides the base's own.
inline constexpr uint32_t kMaskRecpId = 1520;
inline constexpr uint16_t kTextInactive = 1521;  // and 1522 Active

extern const tmpl::ViewDescriptor kView;

}  // namespace qxrecp

#endif  // QXRECP_RECP_VIEW_H
