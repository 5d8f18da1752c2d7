// QX0111, the row set details view: one record per line of a row set,
// keyed by the set's ID and the line number. This header gives the view
// field numbers the view's code, the row set header and the predefined
// rows use, and the view's definition.
//
//   view fields  1..216  the stored fields of QXROWD in record order, the
//                        four audit fields left out
//                217..259 calculated: SELCRIT, FILTER, FORMULA and the ten
//                        account segments (ID, type, description, length)
//   keys         0 ROWSETID, SEQNO      1 ROWSETID, ROWID (not unique)
//   texts        base 3000: 3002/3003 key names, label of field n 3003 + n,
//                masks 3303..3340, lists 3341..3523
//
// The field checks, the record check, the calculated fields and the
// after-put effects are in row_checks.h (the selection criteria check in
// row_selcrit.h); the new-record defaults and segment fields in
// row_defaults.h, the edit masks and selection reset in row_masks.h, the
// colour palette in row_palette.h. Writing lines needs the header's rights
// (the designer's security list).
#ifndef QXROWD_ROWD_VIEW_H
#define QXROWD_ROWD_VIEW_H

#include <cstdint>

#include "account_filter.h"
#include "template/descriptor.h"

namespace qxrowd {

inline constexpr int32_t kTextBase = 3000;
inline constexpr uint16_t kStoredRecordLength = 3962;
inline constexpr uint16_t kStoredFieldCount = 220;
inline constexpr uint16_t kCalcRecordLength = 3498;
inline constexpr uint16_t kCalcFieldCount = 43;
inline constexpr int32_t kViewFieldCount = 259;
inline constexpr int32_t kStoredViewFields = 216;

// --- view field numbers ----------------------------------------------------
enum Field : int32_t {
  kRowSetId = 1,
  kSeqNo = 2,
  kRowId = 3,
  kDesc = 4,
  kType = 5,
  kDatSrce = 6,
  kSelOperatr = 35,
  kConsolBy = 36,
  kSortOrd = 37,
  kCalcType = 38,
  kRowFrom = 59,
  kRowTo = 60,
  kBaseRow = 61,
  kSelCritOp = 62,
  kComment = 68,
  kNodeMark = 69,
  kIndentChrs = 70,
  kBlnkLinBfr = 71,
  kBlnkLinAft = 72,
  kSupress = 73,
  kPrntBottom = 74,
  kNoZero = 75,
  kNewPgBefor = 76,
  kResetPgNo = 77,
  kNewPgAfter = 78,
  kBackgColor = 79,
  kBgcRed = 80,
  kBgcGreen = 81,
  kBgcBlue = 82,
  kSwAmount = 214,
  kColSetId = 215,
  kSupraudt = 216,
  kSelCrit = 217,
  kFilter = 218,
  kFormula = 219,
};

// kSelections (4) and kSegments (10) come from account_filter.h.
inline constexpr int kRowRefs = 10;

// Selection n = 1..4.
constexpr int32_t SelectBy(int n) { return 7 + 7 * (n - 1); }
constexpr int32_t OptField(int n) { return 8 + 7 * (n - 1); }
constexpr int32_t SelType(int n) { return 9 + 7 * (n - 1); }
constexpr int32_t SelectFr(int n) { return 10 + 7 * (n - 1); }
constexpr int32_t SelectTo(int n) { return 11 + 7 * (n - 1); }
constexpr int32_t GrpCatFr(int n) { return 12 + 7 * (n - 1); }
constexpr int32_t GrpCatTo(int n) { return 13 + 7 * (n - 1); }
// ROWn and ROWnOP, n = 1..10.
constexpr int32_t Row(int n) { return 38 + n; }
constexpr int32_t RowOp(int n) { return 48 + n; }
// SELCRITn n = 1..5, FORMULAn n = 1..3.
constexpr int32_t SelCritPiece(int n) { return 62 + n; }
constexpr int32_t FormulaPiece(int n) { return 210 + n; }
// Segment k = 1..10.
constexpr int32_t SegId(int k) { return 220 + 4 * (k - 1); }
constexpr int32_t SegType(int k) { return 221 + 4 * (k - 1); }
constexpr int32_t SegDesc(int k) { return 222 + 4 * (k - 1); }
constexpr int32_t SegLen(int k) { return 223 + 4 * (k - 1); }

// --- the four format sections ------------------------------------------------
enum Section : int { kTxt = 0, kCur = 1, kPer = 2, kNum = 3 };

// Members of a section, in record order. TXT ends with INTERPN (30
// members); CUR with SUPIFZO, NEGATIV, REVSIGN (32); PER and NUM add
// DECIMAL (33).
enum Member : int {
  kTooltip,
  kSecSupress,
  kSupIfDp,
  kCanGrow,
  kHzAlign,
  kCssClss,
  kLineTop,
  kLineBot,
  kLineLft,
  kLineRgt,
  kTightHz,
  kDropShd,
  kBdrColr,
  kBdrCRed,
  kBdrCGrn,
  kBdrCBlu,
  kBckgCol,
  kBckgRed,
  kBckgGrn,
  kBckgBlu,
  kFntName,
  kFntStyl,
  kFntSize,
  kFntColr,
  kFntCRed,
  kFntCGrn,
  kFntCBlu,
  kFntUndr,
  kFntStrk,
  kInterpn = 29,  // TXT only
  kSupIfZo = 29,
  kNegativ = 30,
  kRevSign = 31,  // CUR, PER, NUM
  kDecimal = 32,  // PER, NUM
};

inline constexpr int kSectionMembers[4] = {30, 32, 33, 33};
inline constexpr int32_t kSectionFirstField[4] = {83, 113, 145, 178};

// The view field of `member` in section `s`.
constexpr int32_t SectionField(Section s, Member member) { return kSectionFirstField[s] + member; }

// The view's definition (rowd_view.cc).
extern const tmpl::ViewDescriptor kView;

}  // namespace qxrowd

#endif  // QXROWD_ROWD_VIEW_H
