// QX0120, column set headers: the view's definition data.
//
// One stored table QXCOLH (2650 bytes, 381 fields, key 0 COLSETID) and a
// calculated one (317 bytes: PROCESSCMD, COPYTO, PCOLID, TOPOSORT). View
// field 1 is COLSETID, view fields 2 to 377 are the stored fields after the
// audit stamp (DESC to SPANLIKE10), 378 to 381 the calculated fields. The
// label of view field n is text 4003 + n. Composites: 0 the column lines
// QX0121 (detail), 1 a second QX0120 and 2 a second QX0121 (lookups).
#ifndef QXCOLH_QXCOLH_VIEW_H
#define QXCOLH_QXCOLH_VIEW_H

#include <cstdint>

#include "template/descriptor.h"

namespace qxcolh {

inline constexpr int32_t kTextBase = 4000;
inline constexpr int32_t kFieldCount = 381;
inline constexpr uint16_t kRecordLength = 2650;
inline constexpr uint16_t kStoredFields = 381;
inline constexpr uint16_t kCalcRecordLength = 317;

// View field numbers used by code.
inline constexpr int32_t kColSetId = 1;
inline constexpr int32_t kDesc = 2;
inline constexpr int32_t kSwActv = 3;
inline constexpr int32_t kNoHeaders = 11;
inline constexpr int32_t kCustCol1 = 12;
inline constexpr int32_t kSupress1 = 28;
inline constexpr int32_t kSecBgCol1 = 48;
inline constexpr int32_t kSpanLike1 = 368;
inline constexpr int32_t kProcessCmd = 378;
inline constexpr int32_t kCopyTo = 379;
inline constexpr int32_t kPColId = 380;
inline constexpr int32_t kTopoSort = 381;

// Composite slots.
inline constexpr int32_t kDetailSlot = 0;
inline constexpr int32_t kLookupSelf = 1;
inline constexpr int32_t kLookupLines = 2;

extern const tmpl::ViewDescriptor kView;

}  // namespace qxcolh

#endif  // QXCOLH_QXCOLH_VIEW_H
