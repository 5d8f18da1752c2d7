// QX9981, the detail test view: the lines of the header test view QX9980
// (its composite 0), kept in one stored table QXTDTL.
//
//   view field  name    type        size  notes
//   1           HDRID   text        12    key 0 segment 1 (the header's key); key 1 segment 1
//   2           SEQNO   32-bit int  4     key 0 segment 2 (the line number)
//   3           LINEID  text        8     key 1 segment 2
//   4           AMOUNT  32-bit int  4
//   5           NOTE    text        20
// The audit stamp follows SEQNO in the table and is not a view field.
//
// The view carries the design views' security list and tests rights, so
// a user who may only read the header may only read its lines.
#ifndef QXTDTL_VIEW_H
#define QXTDTL_VIEW_H

#include <cstdint>

#include "template/descriptor.h"

namespace qxtdtl {

inline constexpr char kViewId[] = "QX9981";
inline constexpr char kHeaderId[] = "QX9980";
inline constexpr int32_t kTextBase = 9920;
inline constexpr uint16_t kRecordLength = 72;

// View field numbers.
enum Field : int32_t {
  kHdrId = 1,
  kSeqno = 2,
  kLineId = 3,
  kAmount = 4,
  kNote = 5,
  kFieldCount = 5,
};

// Byte offsets in the QXTDTL record image.
inline constexpr uint16_t kOffHdrId = 0, kOffSeqno = 12, kOffAudtDate = 16, kOffAudtTime = 21,
                          kOffAudtUser = 26, kOffAudtOrg = 34, kOffLineId = 40, kOffAmount = 48,
                          kOffNote = 52;

extern const tmpl::ViewDescriptor kView;

}  // namespace qxtdtl

#endif  // QXTDTL_VIEW_H
