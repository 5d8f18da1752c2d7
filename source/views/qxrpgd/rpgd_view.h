// QX0021, report group lines (deliverable QXRPGD): the report
// specifications of a report group, one each, the detail view of QX0020
// (its composite 0). The calculated fields show the specification as it is
// now.
//
//   view field  name       type        size  notes
//   1           GROUPID    text        12    key 0 segment 1 (the header's key), mask
//   2           SEQNO      32-bit int  4     key 0 segment 2 (line number)
//   3           REPTDEFID  text        12    report specification (QX0190), mask
//   4           FILENAME   text        255   the line's file name (starts disabled)
//   5           DESC       text        250   calculated: the specification's description
//   6           SWACTV     16-bit int  2     calculated: the specification's
//                                            active switch; 1 when it does not exist
//   7           RFILENAME  text        120   calculated: its file name pattern
// The audit stamp follows SEQNO in the table and is not a view field.
//
// Composites: 0 QX0020 (header); on demand QX0190 (report specifications).
#ifndef QXRPGD_RPGD_VIEW_H
#define QXRPGD_RPGD_VIEW_H

#include <cstdint>

#include "host/status.h"
#include "template/descriptor.h"
#include "template/instance.h"

namespace qxrpgd {

inline constexpr char kViewId[] = "QX0021";
inline constexpr int32_t kTextBase = 1400;
inline constexpr uint16_t kRecordLength = 307;
inline constexpr uint16_t kStoredFields = 8;
inline constexpr uint16_t kCalcRecordLength = 372;
inline constexpr uint16_t kCalcFields = 3;

enum Field : int32_t {
  kGroupId = 1,
  kSeqno = 2,
  kReptDefId = 3,
  kFileName = 4,
  kDesc = 5,
  kSwactv = 6,
  kRFileName = 7,
  kFieldCount = 7,
};

enum Composite : int32_t {
  kHeader = 0,
  kReportSpecs = 1,  // QX0190
  kCompositeCount = 2,
};

// Texts of application QX besides the base's own.
inline constexpr uint32_t kMaskGroupId = 1420;
inline constexpr uint32_t kMaskReptDefId = 1421;
inline constexpr uint16_t kTextInactive = 1422;  // and 1423 Active

extern const tmpl::ViewDescriptor kView;

// The field check of REPTDEFID: a report specification that exists
// ("Invalid input. Statement Code <code> does not exist.", "... cannot be
// blank."); an inactive one is accepted, its line is passed over by a run.
host::Status RpgdCheckReptDefId(tmpl::ViewInstance* v, int32_t field, const void* value);

// The calculated-fields hook: DESC, SWACTV and RFILENAME of the line's
// report specification. They are cleared first, then filled from the
// specification when REPTDEFID names one. A line without one, or whose
// specification no longer exists, shows blanks and reads active (SWACTV 1):
// a run takes it and stops on it, naming it, rather than leave a report
// out unseen. A lookup that fails answers its status.
host::Status rpgdCalcReportFields(tmpl::ViewInstance* v);

// The after-put hook: a put that changed REPTDEFID recalculates.
host::Status RpgdPutEtc(tmpl::ViewInstance* v, int32_t field, const void* value, uint16_t size);

}  // namespace qxrpgd

#endif  // QXRPGD_RPGD_VIEW_H
