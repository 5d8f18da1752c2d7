// QX0121, column details: the view's definition data.
//
// One line per column of a column set. Stored table QXCOLD (3668 bytes,
// 136 fields, key 0 COLSETID + COLID): the key, the audit stamp, then view
// fields 3 to 132 in order. Calculated fields (view fields 133 to 176):
// IDXFRFISC, the joined SELCRIT, FILTER and FORMULA texts, and the account
// segment structure SEG1ID .. SEG10LEN. The label of view field n is text
// 5003 + n. Composites: 0 the header QX0120, 1 the account segments GL0022
// (lookup, opened on demand). The view's decisions are listed in README.md
// beside this file.
#ifndef QXCOLD_QXCOLD_VIEW_H
#define QXCOLD_QXCOLD_VIEW_H

#include <cstdint>

#include "template/descriptor.h"

namespace qxcold {

inline constexpr int32_t kTextBase = 5000;
inline constexpr int32_t kFieldCount = 176;
inline constexpr uint16_t kRecordLength = 3668;
inline constexpr uint16_t kStoredFields = 136;
inline constexpr uint16_t kCalcFields = 44;
inline constexpr uint16_t kCalcRecordLength = 3774;

// View field numbers used by code.
inline constexpr int32_t kColSetId = 1;
inline constexpr int32_t kColId = 2;
inline constexpr int32_t kHeader1 = 3;
inline constexpr int32_t kHdrTo1 = 13;
inline constexpr int32_t kFunction = 23;
inline constexpr int32_t kFieldName = 24;
inline constexpr int32_t kFieldHash = 25;
inline constexpr int32_t kDesignator = 26;
inline constexpr int32_t kAcctSegRef = 29;
inline constexpr int32_t kSegNo = 30;
inline constexpr int32_t kSwRange = 31;
inline constexpr int32_t kAcctSeg = 32;
inline constexpr int32_t kAcctSegTo = 33;
inline constexpr int32_t kSelCrit1 = 39;
inline constexpr int32_t kPrintCtrl = 49;
inline constexpr int32_t kCalcType = 51;
inline constexpr int32_t kCol1 = 52;
inline constexpr int32_t kColPer2 = 69;
inline constexpr int32_t kCurType = 85;
inline constexpr int32_t kCurId = 86;
inline constexpr int32_t kBdrBgCol1 = 87;
inline constexpr int32_t kFormula1 = 127;
inline constexpr int32_t kSwIncNonP = 132;
inline constexpr int32_t kIdxFrFisc = 133;
inline constexpr int32_t kSelCrit = 134;
inline constexpr int32_t kFilter = 135;
inline constexpr int32_t kFormula = 136;
inline constexpr int32_t kSeg1Id = 137;  // SEGnID, SEGnTYPE, SEGnDESC, SEGnLEN: 137 + 4(n-1) ..
inline constexpr int32_t kSeg10Len = 176;

extern const tmpl::ViewDescriptor kView;

}  // namespace qxcold

#endif  // QXCOLD_QXCOLD_VIEW_H
