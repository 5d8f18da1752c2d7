// QX0041, e-mail recipient group lines (deliverable QXRECD): the members of
// a recipient group, one recipient each, the detail view of QX0040 (its
// composite 0). The calculated fields show the recipient as it is now.
//
//   view field  name     type        size  notes
//   1           GROUPID  text        12    key 0 segment 1 (the header's key), mask
//   2           SEQNO    32-bit int  4     key 0 segment 2 (line number)
//   3           RECPID   text        12    member recipient (QX0035), mask, no check
//   4           NAME     text        60    calculated: the recipient's name
//   5           ADDRESS  text        50    calculated: its e-mail address
//   6           SWACTV   16-bit int  2     calculated: the recipient's active
//                                          switch; 1 when it does not exist
// The audit stamp follows SEQNO in the table and is not a view field.
//
// Composites: 0 QX0040 (header); on demand QX0035 (recipients).
#ifndef QXRECD_RECD_VIEW_H
#define QXRECD_RECD_VIEW_H

#include <cstdint>

#include "host/status.h"
#include "template/descriptor.h"
#include "template/instance.h"

namespace qxrecd {

inline constexpr char kViewId[] = "QX0041";
inline constexpr int32_t kTextBase = 1700;
inline constexpr uint16_t kRecordLength = 52;
inline constexpr uint16_t kStoredFields = 7;
inline constexpr uint16_t kCalcRecordLength = 112;
inline constexpr uint16_t kCalcFields = 3;

enum Field : int32_t {
  kGroupId = 1,
  kSeqno = 2,
  kRecpId = 3,
  kName = 4,
  kAddress = 5,
  kSwactv = 6,
  kFieldCount = 6,
};

enum Composite : int32_t {
  kHeader = 0,
  kRecipients = 1,  // QX0035
  kCompositeCount = 2,
};

// Texts of application QX besides the base's own.
inline constexpr uint32_t kMaskGroupId = 1720;
inline constexpr uint32_t kMaskRecpId = 1721;
inline constexpr uint16_t kTextInactive = 1722;  // and 1723 Active

extern const tmpl::ViewDescriptor kView;

// The calculated-fields hook: NAME, ADDRESS and SWACTV of the line's
// recipient. They are cleared first, then filled from the recipient when
// RECPID names one. A line without a recipient, or whose recipient no
// longer exists, shows blanks and reads active (SWACTV 1; a new line
// starts so): a run that mails to the group stops on it, naming it, rather
// than mail to fewer people unseen. A lookup that fails answers its status.
host::Status recdCalcRecipientFields(tmpl::ViewInstance* v);

// The after-put hook: a put that changed RECPID recalculates.
host::Status RecdPutEtc(tmpl::ViewInstance* v, int32_t field, const void* value, uint16_t size);

}  // namespace qxrecd

#endif  // QXRECD_RECD_VIEW_H
