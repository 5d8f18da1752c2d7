// The names this view's modules share: its fields, composite slots,
// codes and message texts. A bottom header: it includes no module of this
// folder's own that reaches back, so the hooks and checks include it and
// only the view's definition (qxcold_view.cc), at the top, wires them together.
#ifndef QXCOLD_QXCOLD_FIELDS_H
#define QXCOLD_QXCOLD_FIELDS_H

#include <cstdint>

#include "design/cold_fields.h"

namespace qxcold {

// The view's fields (design/cold_fields.h).
using qxdesign::cold::kAcctSeg;
using qxdesign::cold::kAcctSegRef;
using qxdesign::cold::kAcctSegTo;
using qxdesign::cold::kBdrBgCol1;
using qxdesign::cold::kCalcFields;
using qxdesign::cold::kCalcRecordLength;
using qxdesign::cold::kCalcType;
using qxdesign::cold::kCheckModeAll;
using qxdesign::cold::kCheckModeReferences;
using qxdesign::cold::kCol1;
using qxdesign::cold::kColExtSpac;
using qxdesign::cold::kColFrom;
using qxdesign::cold::kColId;
using qxdesign::cold::kColPer1;
using qxdesign::cold::kColPer2;
using qxdesign::cold::kColSetId;
using qxdesign::cold::kColTo;
using qxdesign::cold::kColWidth;
using qxdesign::cold::kColXPos;
using qxdesign::cold::kCompanyRefAll;
using qxdesign::cold::kCompanyRefGroup;
using qxdesign::cold::kCompanyRefOne;
using qxdesign::cold::kCoyRange;
using qxdesign::cold::kCoyRefType;
using qxdesign::cold::kCurId;
using qxdesign::cold::kCurType;
using qxdesign::cold::kDesignator;
using qxdesign::cold::kFieldCount;
using qxdesign::cold::kFieldHash;
using qxdesign::cold::kFieldName;
using qxdesign::cold::kFilter;
using qxdesign::cold::kFormula;
using qxdesign::cold::kFormula1;
using qxdesign::cold::kFunction;
using qxdesign::cold::kGroupId;
using qxdesign::cold::kHdrTo1;
using qxdesign::cold::kHeader1;
using qxdesign::cold::kIdxFrFisc;
using qxdesign::cold::kOrgId;
using qxdesign::cold::kOrgIdTo;
using qxdesign::cold::kPrintCtrl;
using qxdesign::cold::kRecordLength;
using qxdesign::cold::kSeg10Len;
using qxdesign::cold::kSeg1Id;
using qxdesign::cold::kSegNo;
using qxdesign::cold::kSelCrit;
using qxdesign::cold::kSelCrit1;
using qxdesign::cold::kStoredFields;
using qxdesign::cold::kSwIncNonP;
using qxdesign::cold::kSwRange;
using qxdesign::cold::kTextBase;

}  // namespace qxcold

#endif  // QXCOLD_QXCOLD_FIELDS_H
