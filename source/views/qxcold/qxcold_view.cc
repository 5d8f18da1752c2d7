// The definition data of QX0121 (qxcold_view.h), generated from the family
// lists below at compile time.
#include "qxcold_view.h"

#include <array>
#include <cstdint>
#include <iterator>

#include "cold_checks.h"
#include "cold_hooks.h"
#include "cold_segments.h"
#include "cold_verify.h"
#include "design/field_table.h"
#include "design/lists.h"
#include "host/fiscal_periods.h"
#include "template/security.h"

namespace qxcold {
namespace {

using host::kTypeDecimal;
using host::kTypeInt16;
using host::kTypeText;
using qxdesign::TextRun;

// --- lists and masks (texts of application QX) ----------------------------------

constexpr int16_t kValues[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17};

constexpr auto kYesNoTexts = TextRun<5200, 2>();
constexpr auto kCalcTypeTexts = TextRun<5202, 5>();
constexpr auto kPrintCtrlTexts = TextRun<5207, 7>();
// Palette indexes 0 to 16 and 17, "no border background".
constexpr auto kBorderBgTexts = TextRun<5214, 18>();
constexpr auto kSegRefTexts = TextRun<5254, 2>();
constexpr auto kFunctionTexts = TextRun<5256, 10>();

constexpr tmpl::EditRecord kYesNo = {'L', 2, 0, kValues, kYesNoTexts.data()};
constexpr tmpl::EditRecord kCalcTypeList = {'L', 5, 0, kValues, kCalcTypeTexts.data()};
constexpr tmpl::EditRecord kPrintCtrl = {'L', 7, 0, kValues, kPrintCtrlTexts.data()};
constexpr tmpl::EditRecord kBorderBg = {'L', 18, 0, kValues, kBorderBgTexts.data()};
constexpr tmpl::EditRecord kSegRef = {'L', 2, 0, kValues, kSegRefTexts.data()};
constexpr tmpl::EditRecord kFunctionList = {'L', 10, 0, kValues, kFunctionTexts.data()};
constexpr tmpl::EditRecord kSetIdMask = {'M', 1, 5240, nullptr, nullptr};
constexpr tmpl::EditRecord kColumnMask = {'M', 1, 5241, nullptr, nullptr};

constexpr uint32_t kCalculated = tmpl::kAttrStatic10 | tmpl::kAttrEditable;  // shown, not put
constexpr uint32_t kJoined = tmpl::kAttrStatic10;                            // put splits it
constexpr int kTen = 10;

// --- stored table QXCOLD ---------------------------------------------------------

constexpr auto BuildStored() {
  qxdesign::FieldTableBuilder<kStoredFields> b;
  b.One("COLSETID", kTypeText, 12, 0, &kSetIdMask);
  b.One("COLID", kTypeText, 3, 0, &kColumnMask);
  b.CheckLast(1, CheckColumnId, tmpl::kFieldCheckAlways);
  b.Audit();
  b.Family("HEADER", 1, kTen, kTypeText, 120);
  b.Family("HDRTO", 1, kTen, kTypeText, 3, 0, &kColumnMask);
  b.CheckLast(kTen, CheckColumnRef, tmpl::kFieldCheckAlways);
  b.One("FUNCTION", kTypeInt16, 2, 0, &kFunctionList);
  b.CheckLast(1, CheckFunction, 0);
  b.One("FIELDNAME", kTypeInt16, 2);
  b.CheckLast(1, CheckPeriodCode, 0);
  b.One("FIELDHASH", kTypeInt16, 2);
  b.CheckLast(1, CheckPeriodNumber, 0);
  b.One("DESIGNATOR", kTypeText, 1);
  b.CheckLast(1, CheckDesignator, 0);
  b.One("RPTYR", kTypeText, 4);
  b.One("RPTYROFF", kTypeInt16, 2);
  b.One("ACCTSEGREF", kTypeInt16, 2, 0, &kSegRef);
  b.One("SEGNO", kTypeText, 6);
  b.CheckLast(1, CheckSegmentNumber, 0);
  b.One("SWRANGE", kTypeInt16, 2, 0, &kYesNo);
  b.One("ACCTSEG", kTypeText, 45);
  b.One("ACCTSEGTO", kTypeText, 45);
  b.One("COYREFTYPE", kTypeInt16, 2);
  b.One("COYRANGE", kTypeInt16, 2, 0, &kYesNo);
  b.One("GROUPID", kTypeText, 12);
  b.One("ORGID", kTypeText, 6);
  b.One("ORGIDTO", kTypeText, 6);
  b.Family("SELCRIT", 1, 4, kTypeText, 250);
  b.One("SELCRIT5", kTypeText, 24);
  b.One("COLWCTRL", kTypeInt16, 2, 0, &kYesNo);
  b.One("COLWIDTH", kTypeDecimal, 10, 3);
  b.One("COLEXTSPAC", kTypeDecimal, 10, 3);
  b.One("SWXPOS", kTypeInt16, 2, 0, &kYesNo);
  b.One("COLXPOS", kTypeDecimal, 10, 3);
  b.One("PRINTCTRL", kTypeInt16, 2, 0, &kPrintCtrl);
  b.CheckLast(1, CheckPrintControl, 0);
  b.One("SWZERO", kTypeInt16, 2, 0, &kYesNo);
  b.One("CALCTYPE", kTypeInt16, 2, 0, &kCalcTypeList);
  b.Family("COL", 1, 14, kTypeText, 3, 0, &kColumnMask);
  b.One("COLFROM", kTypeText, 3, 0, &kColumnMask);
  b.One("COLTO", kTypeText, 3, 0, &kColumnMask);
  b.One("COLPER1", kTypeText, 3, 0, &kColumnMask);
  b.One("COLPER2", kTypeText, 3, 0, &kColumnMask);
  b.CheckLast(18, CheckColumnRef, tmpl::kFieldCheckAlways);  // COL1..COL14, COLFROM..COLPER2
  for (int n = 1; n <= 14; ++n) b.Add("COL", n, "OP", kTypeInt16, 2);
  b.One("ROLLUPSW", kTypeInt16, 2, 0, &kYesNo);
  b.One("CURTYPE", kTypeText, 1);
  b.CheckLast(1, CheckCurrencyType, 0);
  b.One("CURID", kTypeText, 3);
  b.CheckLast(1, CheckCurrency, 0);
  b.Family("BDRBGCOL", 1, kTen, kTypeInt16, 2, 0, &kBorderBg);
  b.CheckLast(kTen, CheckBorderColour, 0);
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
constexpr auto kStored = BuildStored();
constexpr auto kStoredEntries = kStored.Entries();

// --- calculated fields -----------------------------------------------------------

// IDXFRFISC holds the fiscal-set field of any period code and number.
static_assert(host::periodAmountField(host::kPeriodCodeMax, host::kPeriodNumberMax) <= INT16_MAX,
              "IDXFRFISC is too small for the largest amount field");

constexpr auto BuildCalculated() {
  qxdesign::FieldTableBuilder<kCalcFields> b;
  b.One("IDXFRFISC", kTypeInt16, 2, 0, nullptr, kCalculated);
  b.One("SELCRIT", kTypeText, 1024, 0, nullptr, kJoined);
  b.One("FILTER", kTypeText, 1024, 0, nullptr, kCalculated);
  b.One("FORMULA", kTypeText, 1024, 0, nullptr, kJoined);
  for (int n = 1; n <= 10; ++n) {
    b.Add("SEG", n, "ID", kTypeText, 6, 0, nullptr, kCalculated);
    b.Add("SEG", n, "TYPE", kTypeInt16, 2, 0, nullptr, kCalculated);
    b.Add("SEG", n, "DESC", kTypeText, 60, 0, nullptr, kCalculated);
    b.Add("SEG", n, "LEN", kTypeInt16, 2, 0, nullptr, kCalculated);
  }
  if (b.count != kCalcFields || b.offset != kCalcRecordLength) throw "calculated layout";
  return b;
}
constexpr auto kCalc = BuildCalculated();
constexpr auto kCalcEntries = kCalc.Entries();

constexpr host::TableSpec kStoredSpec = {{'Q', 'X', 'C', 'O', 'L', 'D', ' ', ' '},
                                         kRecordLength,
                                         kStoredFields,
                                         1,
                                         host::kTableStored,
                                         2,
                                         0};
constexpr host::TableSpec kCalcSpec = {{' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '},
                                       kCalcRecordLength,
                                       kCalcFields,
                                       0,
                                       host::kTableCalculated,
                                       0,
                                       0};

// Key 0: COLSETID, COLID (field indexes 0 and 1), unique.
constexpr uint16_t kKeySpec[] = {0, 2, 0, 1};

constexpr tmpl::TableDef kTables[] = {
    {&kStoredSpec, kStoredEntries.data(), kKeySpec, sizeof kKeySpec / sizeof kKeySpec[0]},
    {&kCalcSpec, kCalcEntries.data(), nullptr, 0},
};

constexpr tmpl::ViewKey kKeys[] = {
    {static_cast<uint16_t>(kTextBase + 2), 2, {kColSetId, kColId}},
};

// --- view fields -----------------------------------------------------------------

// View fields 1 and 2 are stored fields 0 and 1; 3..132 are stored fields
// 6..135 (after the audit stamp); 133..176 the calculated fields.
constexpr auto BuildPlaces() {
  std::array<qxdesign::FieldPlace, kFieldCount + 1> p{};
  p[0] = {-1, 0};
  p[1] = {0, 0};
  p[2] = {0, 1};
  for (int32_t n = 3; n < kIdxFrFisc; ++n) p[n] = {0, n + 3};
  for (int32_t n = kIdxFrFisc; n <= kFieldCount; ++n) p[n] = {1, n - kIdxFrFisc};
  return p;
}

constexpr const qxdesign::BuiltField* kBuilt[] = {kStored.fields.data(), kCalc.fields.data()};
constexpr auto kAttrs = qxdesign::BuildAttrs<kFieldCount>(BuildPlaces(), kBuilt, kTextBase + 3);

constexpr tmpl::CompositeEntry kComposites[] = {
    {"QX0120", 0, 0, 0},     // 0 the column set header
    {"GL0022", 0x40, 0, 0},  // 1 account segments (the SEGn fields)
};

// The lines are written with the header's rights (the design views' list:
// QXDESIGNER for every right, QXCOMMINQ to read), not with every right.
constexpr auto& kSecurity = tmpl::kDesignerSecurity;

}  // namespace

static_assert(std::size(kComposites) == 1 + 0 + 0 + 1, "every composite is in one category");

const tmpl::ViewDescriptor kView = {
    .viewId = "QX0121",
    .textBase = kTextBase,
    .build = tmpl::kBuild63A,
    .buildDate = 20140815,
    .level = tmpl::kLevel56A,
    .layer = tmpl::LayerKind::kDetail,
    .flags = tmpl::kViewCheckRights,
    .tables = kTables,
    .tableCount = std::size(kTables),
    .storedTableCount = 1,
    .keys = kKeys,
    .keyCount = std::size(kKeys),
    .attrs = kAttrs.data(),
    .fieldCount = kFieldCount,
    .fieldList = nullptr,
    .composites = kComposites,
    .headerComposites = 1,
    .detailComposites = 0,
    .hierarchyComposites = 0,
    .onDemandComposites = 1,
    .security = kSecurity,
    .securityCount = std::size(kSecurity),
    .hooks =
        {
            .initNonBlankFields = ColdInitNonBlankFields,
            .putEtc = ColdPutEtc,
            .processEtc = tmpl::NoHook,
            .verifyEtc = ColdVerifyEtc,
            .afterOpen = tmpl::NoHook,
            .afterCreate = tmpl::NoHook,
            .calcFields = ColdCalcFields,
            .beforeDelete = nullptr,
            .getEtc = ColdGetEtc,
        },
};

}  // namespace qxcold
