// QX0020, report groups (deliverable QXRPGH): a report set, the report
// specifications the report-set runner generates and delivers together
// (the lines, QX0021, its composite 0), with the delivery settings of the
// whole set. Deleting a group deletes its lines.
//
//   view field  name        type        size  notes
//   1           GROUPID     text        12    key 0, edit mask
//   2           DESC        text        60
//   3..6        SWACTV, DATEINAC, DATELASTMN, LASTMNBY (template/stamps.h)
//   7           DELMETHOD   16-bit int  2     list 0..4: 1 printer, 3 folder, 4 e-mail
//   8           FORMAT      16-bit int  2     list 0..4: 0 PDF
//   9           SWSINGLE    16-bit int  2     list 0, 1: merge the PDF files
//   10          FILENAME    text        120   file name pattern of the merged file:
//                                            one plain file name (its variables
//                                            unreplaced), design/file_checks.h
//   11          PRINTDIR    text        255   destination folder: absolute, no "."
//                                            or ".." component (file_checks.h)
//   12          SWETYPE     16-bit int  2     list 0 one recipient, 1 a group
//   13          RECIPIENT   text        12    QX0035 (checked when SWETYPE 0)
//   14          RECGROUP    text        12    QX0040 (checked when SWETYPE 1)
//   15          EMAILMSGID  text        16    QX0030 (always checked)
//   16          NOCOPIES    16-bit int  2     printed copies; 1 for a new group
//   17          COLLATE     16-bit int  2     list 0, 1
//   18          WEBMETHOD   16-bit int  2     list 0..2 (kept, read by nothing)
//   19          SWCONTENTS  16-bit int  2     list 0, 1
//   20          RECPNAME    text        60    calculated: the recipient's name
//   21          RECGRPDESC  text        60    calculated: the group's description
//   22          MSGDESC     text        60    calculated: the message's description
// The audit stamp follows GROUPID in the table and is not a view field.
//
// Composites: 0 QX0021 (detail); on demand QX0040, QX0030, QX0035.
#ifndef QXRPGH_RPGH_VIEW_H
#define QXRPGH_RPGH_VIEW_H

#include <cstdint>

#include "host/status.h"
#include "template/descriptor.h"
#include "template/instance.h"

namespace qxrpgh {

inline constexpr char kViewId[] = "QX0020";
inline constexpr int32_t kTextBase = 1300;
inline constexpr uint16_t kRecordLength = 551;
inline constexpr uint16_t kStoredFields = 23;
inline constexpr uint16_t kCalcRecordLength = 180;
inline constexpr uint16_t kCalcFields = 3;

enum Field : int32_t {
  kGroupId = 1,
  kDesc = 2,
  kSwactv = 3,
  kDateInac = 4,
  kDateLastMn = 5,
  kLastMnBy = 6,
  kDelMethod = 7,
  kFormat = 8,
  kSwSingle = 9,
  kFileName = 10,
  kPrintDir = 11,
  kSwEType = 12,
  kRecipient = 13,
  kRecGroup = 14,
  kEmailMsgId = 15,
  kNoCopies = 16,
  kCollate = 17,
  kWebMethod = 18,
  kSwContents = 19,
  kRecpName = 20,
  kRecGrpDesc = 21,
  kMsgDesc = 22,
  kFieldCount = 22,
};

enum Composite : int32_t {
  kLines = 0,
  kRecipientGroups = 1,  // QX0040
  kMessages = 2,         // QX0030
  kRecipients = 3,       // QX0035
  kCompositeCount = 4,
};

// The file name pattern of a new group.
inline constexpr char kDefaultFileName[] = "$ORGID_$REPORT_$YEAR_$PERIOD";

// Texts of application QX besides the base's own.
inline constexpr uint32_t kMaskGroupId = 1330;
inline constexpr uint32_t kMaskRecipient = 1331;
inline constexpr uint32_t kMaskRecGroup = 1332;
inline constexpr uint32_t kMaskMsgId = 1333;
inline constexpr uint16_t kTextInactive = 1334;  // and 1335 Active
inline constexpr uint16_t kTextNoYes = 1336;     // 1336 No, 1337 Yes
inline constexpr uint16_t kTextMethod = 1340;    // 1340..1344: DELMETHOD 0..4
inline constexpr uint16_t kTextFormat = 1345;    // 1345..1349: FORMAT 0..4
inline constexpr uint16_t kTextEType = 1350;     // 1350, 1351: SWETYPE 0, 1
inline constexpr uint16_t kTextWeb = 1352;       // 1352..1354: WEBMETHOD 0..2

extern const tmpl::ViewDescriptor kView;

// The field checks: RECIPIENT while SWETYPE is 0, RECGROUP while SWETYPE
// is 1, EMAILMSGID always; blank is valid, else the record must exist and
// be active.
host::Status RpghCheckRecipient(tmpl::ViewInstance* v, int32_t field, const void* value);
host::Status RpghCheckRecGroup(tmpl::ViewInstance* v, int32_t field, const void* value);
host::Status RpghCheckMessage(tmpl::ViewInstance* v, int32_t field, const void* value);

// The calculated descriptions: each cleared, then filled from its record
// when the code names one. Always 0.
host::Status rpghCalcDescriptions(tmpl::ViewInstance* v);

// New-record defaults: the stamps, NOCOPIES 1, FILENAME kDefaultFileName.
host::Status rpghInitRecord(tmpl::ViewInstance* v);

// After a changing put: the descriptions of a changed code, then the stamps.
host::Status rpghAfterPut(tmpl::ViewInstance* v, int32_t field, const void* value, uint16_t size);

// The record check: CheckGroupDelivery, each message posted (severity 3);
// VIEW_VERIFY_FAILED when one failed (a refused record, as against a
// refused value), else 0.
host::Status rpghVerify(tmpl::ViewInstance* v);

}  // namespace qxrpgh

#endif  // QXRPGH_RPGH_VIEW_H
