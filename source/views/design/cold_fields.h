// The fields of QX0121, column details (QXCOLD): the view field numbers,
// the field tables of the stored table and of the calculated record, the
// key and the presentations (masks and lists). The view, the column set
// header (which reads, writes and copies lines) and the generator's work
// table QXCOLD all take them from here.
//
// One line per column of a column set. Stored table QXCOLD (3668 bytes,
// 136 fields, key 0 COLSETID + COLID): the key, the audit stamp, then view
// fields 3 to 132 in order. Calculated fields (view fields 133 to 176):
// IDXFRFISC, the joined SELCRIT, FILTER and FORMULA texts, and the account
// segment structure SEG1ID .. SEG10LEN. The label of view field n is text
// 5003 + n.
//
// Map: sizes and view field numbers; lists and masks; stored table;
// calculated table; view fields to table entries.
#ifndef DESIGN_COLD_FIELDS_H
#define DESIGN_COLD_FIELDS_H

#include <array>
#include <cstddef>
#include <cstdint>

#include "design/field_table.h"
#include "design/lists.h"
#include "host/fiscal_periods.h"
#include "host/table.h"
#include "template/descriptor.h"

namespace qxdesign::cold {

using host::kTypeDecimal;
using host::kTypeInt16;
using host::kTypeText;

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
inline constexpr int32_t kColWidth = 45;  // COLWIDTH, COLEXTSPAC: 45, 46
inline constexpr int32_t kColExtSpac = 46;
inline constexpr int32_t kColXPos = 48;
inline constexpr int32_t kPrintCtrl = 49;
inline constexpr int32_t kCoyRefType = 34;
inline constexpr int32_t kCoyRange = 35;
inline constexpr int32_t kGroupId = 36;
inline constexpr int32_t kOrgId = 37;
inline constexpr int32_t kOrgIdTo = 38;
inline constexpr int32_t kCalcType = 51;
inline constexpr int32_t kCol1 = 52;
inline constexpr int32_t kColFrom = 66;
inline constexpr int32_t kColTo = 67;
inline constexpr int32_t kColPer1 = 68;
inline constexpr int32_t kColPer2 = 69;
// COYREFTYPE: every company, one company (or a range), a company group.
inline constexpr int16_t kCompanyRefAll = 0;
inline constexpr int16_t kCompanyRefOne = 1;
inline constexpr int16_t kCompanyRefGroup = 2;

inline constexpr int32_t kCurType = 85;
inline constexpr int32_t kCurId = 86;
inline constexpr int32_t kBdrBgCol1 = 87;
// BDRBGCOLn: the heading cell has no border background of its own.
inline constexpr int16_t kNoBorderBackground = 17;
inline constexpr int32_t kFormula1 = 127;
inline constexpr int32_t kSwIncNonP = 132;
inline constexpr int32_t kIdxFrFisc = 133;
inline constexpr int32_t kSelCrit = 134;
inline constexpr int32_t kFilter = 135;
inline constexpr int32_t kFormula = 136;
inline constexpr int32_t kSeg1Id = 137;  // SEGnID, SEGnTYPE, SEGnDESC, SEGnLEN: 137 + 4(n-1) ..
inline constexpr int32_t kSeg10Len = 176;

// QX0121's check modes, its instance word of pseudo-field 999999997:
//   kCheckModeReferences  the circular-reference check of the column
//                         references passes (a caller that works out the
//                         whole set's calculation order itself);
//   kCheckModeAll         the checks that look other records up pass as
//                         well (the company or company group a column
//                         names): the header's commands that write lines
//                         nobody typed.
inline constexpr int16_t kCheckModeReferences = 1;
inline constexpr int16_t kCheckModeAll = 10;

// The width of a heading text HEADERn.
inline constexpr uint16_t kHeaderWidth = 120;

// --- lists and masks (texts of application QX) ----------------------------------

inline constexpr int16_t kValues[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17};

inline constexpr auto kYesNoTexts = TextRun<5200, 2>();
inline constexpr auto kCalcTypeTexts = TextRun<5202, 5>();
inline constexpr auto kPrintCtrlTexts = TextRun<5207, 7>();
// Palette indexes 0 to 16 and 17, "no border background".
inline constexpr auto kBorderBgTexts = TextRun<5214, 18>();
inline constexpr auto kSegRefTexts = TextRun<5254, 2>();
inline constexpr auto kFunctionTexts = TextRun<5256, 10>();

inline constexpr tmpl::EditRecord kYesNo = {'L', 2, 0, kValues, kYesNoTexts.data()};
inline constexpr tmpl::EditRecord kCalcTypeList = {'L', 5, 0, kValues, kCalcTypeTexts.data()};
inline constexpr tmpl::EditRecord kPrintCtrlList = {'L', 7, 0, kValues, kPrintCtrlTexts.data()};
inline constexpr tmpl::EditRecord kBorderBg = {'L', 18, 0, kValues, kBorderBgTexts.data()};
inline constexpr tmpl::EditRecord kSegRef = {'L', 2, 0, kValues, kSegRefTexts.data()};
inline constexpr tmpl::EditRecord kFunctionList = {'L', 10, 0, kValues, kFunctionTexts.data()};
inline constexpr tmpl::EditRecord kSetIdMask = {'M', 1, 5240, nullptr, nullptr};
inline constexpr tmpl::EditRecord kColumnMask = {'M', 1, 5241, nullptr, nullptr};

inline constexpr uint32_t kCalculated =
    tmpl::kAttrStatic10 | tmpl::kAttrEditable;            // shown, not put
inline constexpr uint32_t kJoined = tmpl::kAttrStatic10;  // put splits it
inline constexpr int kTen = 10;

// --- stored table QXCOLD ---------------------------------------------------------

// The view's field checks, given to the stored table's builder by QX0121
// itself; the table built without them (kStored) has the same fields.
struct StoredChecks {
  tmpl::FieldCheck columnId = nullptr;       // COLID
  tmpl::FieldCheck columnRef = nullptr;      // HDRTO1..10, COL1..14, COLFROM, COLTO, COLPER1, 2
  tmpl::FieldCheck function = nullptr;       // FUNCTION
  tmpl::FieldCheck periodCode = nullptr;     // FIELDNAME
  tmpl::FieldCheck periodNumber = nullptr;   // FIELDHASH
  tmpl::FieldCheck designator = nullptr;     // DESIGNATOR
  tmpl::FieldCheck segmentNumber = nullptr;  // SEGNO
  tmpl::FieldCheck printControl = nullptr;   // PRINTCTRL
  tmpl::FieldCheck currencyType = nullptr;   // CURTYPE
  tmpl::FieldCheck currency = nullptr;       // CURID
  tmpl::FieldCheck borderColour = nullptr;   // BDRBGCOL1..10
  tmpl::FieldCheck companyRef = nullptr;     // COYREFTYPE
  tmpl::FieldCheck companyGroup = nullptr;   // GROUPID
  tmpl::FieldCheck company = nullptr;        // ORGID
  tmpl::FieldCheck companyRange = nullptr;   // ORGIDTO
  tmpl::FieldCheck segmentValue = nullptr;   // ACCTSEG
  tmpl::FieldCheck segmentRange = nullptr;   // ACCTSEGTO
  tmpl::FieldCheck measure = nullptr;        // COLWIDTH, COLEXTSPAC, COLXPOS
};

constexpr auto BuildStored(const StoredChecks& c = {}) {
  qxdesign::FieldTableBuilder<kStoredFields> b;
  b.One("COLSETID", kTypeText, 12, 0, &kSetIdMask);
  b.One("COLID", kTypeText, 3, 0, &kColumnMask);
  b.CheckLast(1, c.columnId, tmpl::kFieldCheckAlways);
  b.Audit();
  b.Family("HEADER", 1, kTen, kTypeText, kHeaderWidth);
  b.Family("HDRTO", 1, kTen, kTypeText, 3, 0, &kColumnMask);
  b.CheckLast(kTen, c.columnRef, tmpl::kFieldCheckAlways);
  b.One("FUNCTION", kTypeInt16, 2, 0, &kFunctionList);
  b.CheckLast(1, c.function, 0);
  b.One("FIELDNAME", kTypeInt16, 2);
  b.CheckLast(1, c.periodCode, 0);
  b.One("FIELDHASH", kTypeInt16, 2);
  b.CheckLast(1, c.periodNumber, 0);
  b.One("DESIGNATOR", kTypeText, 1);
  b.CheckLast(1, c.designator, 0);
  b.One("RPTYR", kTypeText, 4);
  b.One("RPTYROFF", kTypeInt16, 2);
  b.One("ACCTSEGREF", kTypeInt16, 2, 0, &kSegRef);
  b.One("SEGNO", kTypeText, 6);
  b.CheckLast(1, c.segmentNumber, 0);
  b.One("SWRANGE", kTypeInt16, 2, 0, &kYesNo);
  b.One("ACCTSEG", kTypeText, 45);
  b.CheckLast(1, c.segmentValue, 0);
  b.One("ACCTSEGTO", kTypeText, 45);
  b.CheckLast(1, c.segmentRange, 0);
  b.One("COYREFTYPE", kTypeInt16, 2);
  b.CheckLast(1, c.companyRef, 0);
  b.One("COYRANGE", kTypeInt16, 2, 0, &kYesNo);
  b.One("GROUPID", kTypeText, 12);
  b.CheckLast(1, c.companyGroup, 0);
  b.One("ORGID", kTypeText, 6);
  b.CheckLast(1, c.company, 0);
  b.One("ORGIDTO", kTypeText, 6);
  b.CheckLast(1, c.companyRange, 0);
  b.Family("SELCRIT", 1, 4, kTypeText, 250);
  b.One("SELCRIT5", kTypeText, 24);
  b.One("COLWCTRL", kTypeInt16, 2, 0, &kYesNo);
  b.One("COLWIDTH", kTypeDecimal, 10, 3);
  b.One("COLEXTSPAC", kTypeDecimal, 10, 3);
  b.CheckLast(2, c.measure, 0);
  b.One("SWXPOS", kTypeInt16, 2, 0, &kYesNo);
  b.One("COLXPOS", kTypeDecimal, 10, 3);
  b.CheckLast(1, c.measure, 0);
  b.One("PRINTCTRL", kTypeInt16, 2, 0, &kPrintCtrlList);
  b.CheckLast(1, c.printControl, 0);
  b.One("SWZERO", kTypeInt16, 2, 0, &kYesNo);
  b.One("CALCTYPE", kTypeInt16, 2, 0, &kCalcTypeList);
  b.Family("COL", 1, 14, kTypeText, 3, 0, &kColumnMask);
  b.One("COLFROM", kTypeText, 3, 0, &kColumnMask);
  b.One("COLTO", kTypeText, 3, 0, &kColumnMask);
  b.One("COLPER1", kTypeText, 3, 0, &kColumnMask);
  b.One("COLPER2", kTypeText, 3, 0, &kColumnMask);
  b.CheckLast(18, c.columnRef, tmpl::kFieldCheckAlways);  // COL1..COL14, COLFROM..COLPER2
  for (int n = 1; n <= 14; ++n) b.Add("COL", n, "OP", kTypeInt16, 2);
  b.One("ROLLUPSW", kTypeInt16, 2, 0, &kYesNo);
  b.One("CURTYPE", kTypeText, 1);
  b.CheckLast(1, c.currencyType, 0);
  b.One("CURID", kTypeText, 3);
  b.CheckLast(1, c.currency, 0);
  b.Family("BDRBGCOL", 1, kTen, kTypeInt16, 2, 0, &kBorderBg);
  b.CheckLast(kTen, c.borderColour, 0);
  b.Family("BDRBGRED", 1, kTen, kTypeInt16, 2);
  b.Family("BDRBGGRN", 1, kTen, kTypeInt16, 2);
  b.Family("BDRBGBLU", 1, kTen, kTypeInt16, 2);
  b.Family("FORMULA", 1, 4, kTypeText, 250);
  b.One("FORMULA5", kTypeText, 24);
  b.One("SWINCNONP", kTypeInt16, 2, 0, &kYesNo);
  if (b.count != kStoredFields || b.offset != kRecordLength) throw "QXCOLD layout";
  // The joined fields rely on their pieces lying back to back.
  if (b.fields[kSelCrit1 + 3].entry.offset + 1024 != b.fields[kSelCrit1 + 3 + 5].entry.offset ||
      b.fields[kFormula1 + 3].entry.offset + 1024 != b.fields[kFormula1 + 3 + 5].entry.offset)
    throw "pieces of a joined field apart";
  return b;
}
inline constexpr auto kStored = BuildStored();
inline constexpr auto kStoredEntries = kStored.Entries();

// --- calculated fields -----------------------------------------------------------

// IDXFRFISC holds the fiscal-set field of any period code and number.
static_assert(host::periodAmountField(host::kPeriodCodeMax, host::kPeriodNumberMax) <= INT16_MAX,
              "IDXFRFISC is too small for the largest amount field");

// `selCrit`, `formula`: the view's checks of a put of the joined
// selection criteria and formula (none in the table built without them,
// kCalc).
constexpr auto BuildCalculated(tmpl::FieldCheck selCrit = nullptr,
                               tmpl::FieldCheck formula = nullptr) {
  qxdesign::FieldTableBuilder<kCalcFields> b;
  b.One("IDXFRFISC", kTypeInt16, 2, 0, nullptr, kCalculated);
  b.One("SELCRIT", kTypeText, 1024, 0, nullptr, kJoined);
  b.CheckLast(1, selCrit, 0);
  b.One("FILTER", kTypeText, 1024, 0, nullptr, kCalculated);
  b.One("FORMULA", kTypeText, 1024, 0, nullptr, kJoined);
  b.CheckLast(1, formula, 0);
  for (int n = 1; n <= 10; ++n) {
    b.Add("SEG", n, "ID", kTypeText, 6, 0, nullptr, kCalculated);
    b.Add("SEG", n, "TYPE", kTypeInt16, 2, 0, nullptr, kCalculated);
    b.Add("SEG", n, "DESC", kTypeText, 60, 0, nullptr, kCalculated);
    b.Add("SEG", n, "LEN", kTypeInt16, 2, 0, nullptr, kCalculated);
  }
  if (b.count != kCalcFields || b.offset != kCalcRecordLength) throw "calculated layout";
  return b;
}
inline constexpr auto kCalc = BuildCalculated();
inline constexpr auto kCalcEntries = kCalc.Entries();

inline constexpr host::TableSpec kStoredSpec = StoredTableSpec("QXCOLD", kStored, 1, 2);
inline constexpr host::TableSpec kCalcSpec = CalcTableSpec(kCalc);

// Key 0: COLSETID, COLID (field indexes 0 and 1), unique.
inline constexpr uint16_t kKeySpec[] = {0, 2, 0, 1};

inline constexpr tmpl::TableDef kTables[] = {
    {&kStoredSpec, kStoredEntries.data(), kKeySpec, sizeof kKeySpec / sizeof kKeySpec[0]},
    {&kCalcSpec, kCalcEntries.data(), nullptr, 0},
};

inline constexpr tmpl::ViewKey kKeys[] = {
    {static_cast<uint16_t>(kTextBase + 2), 2, {kColSetId, kColId}},
};

// --- view fields to table entries
// -----------------------------------------------------------------

// View fields 1 and 2 are stored fields 0 and 1; 3..132 are stored fields
// 6..135 (after the audit stamp); 133..176 the calculated fields.
constexpr auto Places() {
  std::array<qxdesign::FieldPlace, kFieldCount + 1> p{};
  p[0] = {-1, 0};
  p[1] = {0, 0};
  p[2] = {0, 1};
  for (int32_t n = 3; n < kIdxFrFisc; ++n) p[n] = {0, n + 3};
  for (int32_t n = kIdxFrFisc; n <= kFieldCount; ++n) p[n] = {1, n - kIdxFrFisc};
  return p;
}

// The host entry of view field n (1..kFieldCount).
constexpr const host::FieldEntry& Entry(int32_t n) {
  const FieldPlace p = Places()[static_cast<size_t>(n)];
  return p.table == 0 ? kStoredEntries[static_cast<size_t>(p.index)]
                      : kCalcEntries[static_cast<size_t>(p.index)];
}

}  // namespace qxdesign::cold

#endif  // DESIGN_COLD_FIELDS_H
