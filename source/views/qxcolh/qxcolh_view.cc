// The definition data of QX0120 (qxcolh_view.h), generated from the family
// lists below at compile time.
#include "qxcolh_view.h"

#include <array>
#include <iterator>

#include "colh_create.h"
#include "colh_hooks.h"
#include "colh_process.h"
#include "colh_verify.h"
#include "design/field_table.h"
#include "design/heading_format.h"
#include "design/lists.h"
#include "design/palette.h"
#include "template/security.h"

namespace qxcolh {
namespace {

using host::kTypeDate;
using host::kTypeDecimal;
using host::kTypeInt16;
using host::kTypeInt32;
using host::kTypeText;
using qxdesign::ListKind;
using qxdesign::TextRun;

// --- lists and masks (texts of application QX) ----------------------------------

constexpr int16_t kValues0To16[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
constexpr int16_t kValues1To10[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};

constexpr auto kYesNoTexts = TextRun<4506, 2>();
constexpr auto kActiveTexts = TextRun<4508, 2>();
constexpr auto kCommandTexts = TextRun<4510, 6>();
constexpr auto kHeadersTexts = TextRun<4516, 10>();
constexpr auto kPaletteTexts = TextRun<4526, 17>();
constexpr auto kBorderTexts = TextRun<4543, 5>();
constexpr auto kFontStyleTexts = TextRun<4548, 4>();
constexpr auto kAlignTexts = TextRun<4552, 5>();
constexpr auto kInterpTexts = TextRun<4557, 3>();

constexpr tmpl::EditRecord kYesNo = {'L', 2, 0, kValues0To16, kYesNoTexts.data()};
constexpr tmpl::EditRecord kActive = {'L', 2, 0, kValues0To16, kActiveTexts.data()};
constexpr tmpl::EditRecord kCommand = {'L', 6, 0, kValues0To16, kCommandTexts.data()};
constexpr tmpl::EditRecord kHeaders = {'L', 10, 0, kValues1To10, kHeadersTexts.data()};
constexpr tmpl::EditRecord kPaletteList = {'L', 17, 0, kValues0To16, kPaletteTexts.data()};
constexpr tmpl::EditRecord kBorder = {'L', 5, 0, kValues0To16, kBorderTexts.data()};
constexpr tmpl::EditRecord kFontStyle = {'L', 4, 0, kValues0To16, kFontStyleTexts.data()};
constexpr tmpl::EditRecord kAlign = {'L', 5, 0, kValues0To16, kAlignTexts.data()};
constexpr tmpl::EditRecord kInterp = {'L', 3, 0, kValues0To16, kInterpTexts.data()};
constexpr tmpl::EditRecord kSetIdMask = {'M', 1, 4503, nullptr, nullptr};
constexpr tmpl::EditRecord kCopyToMask = {'M', 1, 4504, nullptr, nullptr};
constexpr tmpl::EditRecord kColIdMask = {'M', 1, 4505, nullptr, nullptr};

constexpr const tmpl::EditRecord* ListOf(ListKind k) {
  switch (k) {
    case ListKind::kYesNo: return &kYesNo;
    case ListKind::kPalette: return &kPaletteList;
    case ListKind::kBorder: return &kBorder;
    case ListKind::kFontStyle: return &kFontStyle;
    case ListKind::kAlign: return &kAlign;
    case ListKind::kTextInterp: return &kInterp;
    case ListKind::kNone: break;
  }
  return nullptr;
}

constexpr uint32_t kFlag10 = tmpl::kAttrStatic10;
constexpr int kTen = qxdesign::kLinesPerFamily;

// --- stored table QXCOLH ---------------------------------------------------------

constexpr auto BuildStored() {
  qxdesign::FieldTableBuilder<kStoredFields> b;
  b.One("COLSETID", kTypeText, 12, 0, &kSetIdMask);
  b.Audit();
  b.One("DESC", kTypeText, 60);
  b.One("SWACTV", kTypeInt16, 2, 0, &kActive);
  b.One("DATEINAC", kTypeDate, 5, 0, nullptr, kFlag10);
  b.One("DATELASTMN", kTypeDate, 5, 0, nullptr, kFlag10);
  b.One("LASTMNBY", kTypeText, 12, 0, nullptr, kFlag10);
  b.One("COLWCTRL", kTypeInt16, 2, 0, &kYesNo);
  b.One("COLWIDTH", kTypeDecimal, 10, 3);
  b.One("SWXPOS", kTypeInt16, 2, 0, &kYesNo);
  b.One("COLXPOS", kTypeDecimal, 10, 3);
  b.One("NOHEADERS", kTypeInt16, 2, 0, &kHeaders);
  b.Family("CUSTCOL", 1, 16, kTypeInt32, 4);
  b.Family("SUPRESS", 1, kTen, kTypeInt16, 2, 0, &kYesNo);
  b.Family("SUPBLNK", 1, kTen, kTypeInt16, 2, 0, &kYesNo);
  for (const qxdesign::LineFamily& f : qxdesign::kLineFormatFamilies) {
    b.Family(f.prefix, 1, kTen, f.type, f.width, 0, ListOf(f.list));
    if (f.component) b.CheckLast(kTen, qxdesign::CheckColourComponent, tmpl::kFieldCheckAlways);
  }
  b.Family("SPANLIKE", 1, kTen, kTypeInt16, 2, 0, &kYesNo);
  if (b.count != kStoredFields || b.offset != kRecordLength) throw "QXCOLH layout";
  return b;
}
constexpr auto kStored = BuildStored();
constexpr auto kStoredEntries = kStored.Entries();

// --- calculated fields -----------------------------------------------------------

constexpr auto BuildCalculated() {
  qxdesign::FieldTableBuilder<4> b;
  b.One("PROCESSCMD", kTypeInt16, 2, 0, &kCommand);
  b.One("COPYTO", kTypeText, 12, 0, &kCopyToMask);
  b.One("PCOLID", kTypeText, 3, 0, &kColIdMask);
  b.One("TOPOSORT", kTypeText, 300, 0, nullptr, kFlag10);
  if (b.count != 4 || b.offset != kCalcRecordLength) throw "calculated layout";
  return b;
}
constexpr auto kCalc = BuildCalculated();
constexpr auto kCalcEntries = kCalc.Entries();

constexpr host::TableSpec kStoredSpec = {{'Q', 'X', 'C', 'O', 'L', 'H', ' ', ' '},
                                         kRecordLength,
                                         kStoredFields,
                                         1,
                                         host::kTableStored,
                                         1,
                                         0};
constexpr host::TableSpec kCalcSpec = {{' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '},
                                       kCalcRecordLength,
                                       4,
                                       0,
                                       host::kTableCalculated,
                                       0,
                                       0};

// Key 0: COLSETID (field index 0), unique.
constexpr uint16_t kKeySpec[] = {0, 1, 0};

constexpr tmpl::TableDef kTables[] = {
    {&kStoredSpec, kStoredEntries.data(), kKeySpec, sizeof kKeySpec / sizeof kKeySpec[0]},
    {&kCalcSpec, kCalcEntries.data(), nullptr, 0},
};

constexpr tmpl::ViewKey kKeys[] = {
    {static_cast<uint16_t>(kTextBase + 2), 1, {kColSetId}},
};

// --- view fields -----------------------------------------------------------------

// View field 1 is stored field 0; 2..377 are stored fields 5..380 (after the
// audit stamp); 378..381 the calculated fields.
constexpr auto BuildPlaces() {
  std::array<qxdesign::FieldPlace, kFieldCount + 1> p{};
  p[0] = {-1, 0};
  p[1] = {0, 0};
  for (int32_t n = 2; n < kProcessCmd; ++n) p[n] = {0, n + 3};
  for (int32_t n = kProcessCmd; n <= kFieldCount; ++n) p[n] = {1, n - kProcessCmd};
  return p;
}

constexpr const qxdesign::BuiltField* kBuilt[] = {kStored.fields.data(), kCalc.fields.data()};
constexpr auto kAttrs = qxdesign::BuildAttrs<kFieldCount>(BuildPlaces(), kBuilt, kTextBase + 3);

constexpr tmpl::CompositeEntry kComposites[] = {
    {"QX0121", 0, 0, 0},     // 0 the column lines (detail)
    {"QX0120", 0x40, 0, 0},  // 1 a second header: copy and calculation order
    {"QX0121", 0x40, 0, 0},  // 2 a second set of lines, composed with 1
};

// The design views' list: QXDESIGNER for every right, QXCOMMINQ to read.
constexpr auto& kSecurity = tmpl::kDesignerSecurity;

}  // namespace

static_assert(std::size(kComposites) == 0 + 1 + 0 + 2, "every composite is in one category");

const tmpl::ViewDescriptor kView = {
    .viewId = "QX0120",
    .textBase = kTextBase,
    .build = tmpl::kBuild63A,
    .buildDate = 20140815,
    .level = tmpl::kLevel56A,
    .layer = tmpl::LayerKind::kHeaderLines,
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
    .headerComposites = 0,
    .detailComposites = 1,
    .hierarchyComposites = 0,
    .onDemandComposites = 2,
    .security = kSecurity,
    .securityCount = std::size(kSecurity),
    .hooks =
        {
            .initNonBlankFields = ColhInitNonBlankFields,
            .putEtc = ColhPutEtc,
            .processEtc = ColhProcessEtc,
            .verifyEtc = ColhVerifyEtc,
            .afterOpen = tmpl::NoHook,
            .afterCreate = ColhAfterCreate,
        },
};

}  // namespace qxcolh
