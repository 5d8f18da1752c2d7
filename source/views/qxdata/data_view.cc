// The definition data of QX0130 (data_view.h), generated from the family
// lists below at compile time.
#include "data_view.h"

#include <array>
#include <iterator>

#include "data_hooks.h"
#include "design/field_table.h"
#include "template/security.h"
#include "template/stamps.h"

namespace qxdata {
namespace {

using host::kTypeDate;
using host::kTypeInt16;
using host::kTypeText;

// --- lists and masks (texts of application QX) -----------------------------------

constexpr int16_t kValues[] = {0, 1, 2, 3};
constexpr int16_t kTypeValues[] = {1, 2};
constexpr uint16_t kYesNoTexts[] = {6144, 6145};
constexpr uint16_t kActiveTexts[] = {6146, 6147};
constexpr uint16_t kConsolTexts[] = {6148, 6149};
constexpr uint16_t kSortByTexts[] = {6150, 6151, 6152, 6153};
constexpr uint16_t kSegTypeTexts[] = {6154, 6155};

constexpr tmpl::EditRecord kYesNo = {'L', 2, 0, kValues, kYesNoTexts};
constexpr tmpl::EditRecord kActive = {'L', 2, 0, kValues, kActiveTexts};
constexpr tmpl::EditRecord kConsol = {'L', 2, 0, kValues, kConsolTexts};
constexpr tmpl::EditRecord kSortBy = {'L', 4, 0, kValues, kSortByTexts};
constexpr tmpl::EditRecord kSegType = {'L', 2, 0, kTypeValues, kSegTypeTexts};

constexpr tmpl::EditRecord Mask(uint32_t text) { return {'M', 1, text, nullptr, nullptr}; }

// Masks 6103..6113 of the single fields, in the order of their texts.
constexpr tmpl::EditRecord kMasks[] = {
    Mask(6103), Mask(6104), Mask(6105), Mask(6106), Mask(6107), Mask(6108),
    Mask(6109), Mask(6110), Mask(6111), Mask(6112), Mask(6113),
};
enum MaskIndex {
  kMDataSet,
  kMSortSeg,
  kMAcctFr,
  kMAcctTo,
  kMGrpFr,
  kMGrpTo,
  kMGsFr,
  kMGsTo,
  kMCoyFr,
  kMCoyTo,
  kMCoyGrp
};

// Segment n's masks: SEGnFROM 6114 + 2 (n - 1), SEGnTO one after, SEGnID 6133 + n.
constexpr auto BuildSegMasks() {
  std::array<tmpl::EditRecord, 3 * kSegments> m{};
  for (int n = 1; n <= kSegments; ++n) {
    m[3 * (n - 1)] = Mask(static_cast<uint32_t>(6114 + 2 * (n - 1)));
    m[3 * (n - 1) + 1] = Mask(static_cast<uint32_t>(6115 + 2 * (n - 1)));
    m[3 * (n - 1) + 2] = Mask(static_cast<uint32_t>(6133 + n));
  }
  return m;
}
constexpr auto kSegMasks = BuildSegMasks();

constexpr uint32_t kFlag10 = tmpl::kAttrStatic10;
constexpr uint32_t kFlag40 = tmpl::kAttrStatic40;

// --- stored table QXDATA ----------------------------------------------------------

constexpr auto BuildStored() {
  qxdesign::FieldTableBuilder<kStoredFields> b;
  b.One("DATASETID", kTypeText, 12, 0, &kMasks[kMDataSet]);
  b.Audit();
  b.One("DESC", kTypeText, 60);
  b.One("SWACTV", kTypeInt16, 2, 0, &kActive);
  b.One("DATEINAC", kTypeDate, 5, 0, nullptr, kFlag10);
  b.One("DATELASTMN", kTypeDate, 5, 0, nullptr, kFlag10);
  b.One("LASTMNBY", kTypeText, 12, 0, nullptr, kFlag10);
  b.One("SWCONSOL", kTypeInt16, 2, 0, &kConsol);
  b.One("SORTBY", kTypeInt16, 2, 0, &kSortBy, kFlag40);
  b.One("SORTBYSEG", kTypeText, 6, 0, &kMasks[kMSortSeg]);
  b.One("ACCTFROM", kTypeText, 45, 0, &kMasks[kMAcctFr]);
  b.One("ACCTTO", kTypeText, 45, 0, &kMasks[kMAcctTo]);
  b.One("SWSORTCODE", kTypeInt16, 2, 0, &kYesNo);
  b.One("GROUPFROM", kTypeText, 12, 0, &kMasks[kMGrpFr]);
  b.One("GROUPTO", kTypeText, 12, 0, &kMasks[kMGrpTo]);
  b.One("GRPSORTFR", kTypeText, 12, 0, &kMasks[kMGsFr]);
  b.One("GRPSORTTO", kTypeText, 12, 0, &kMasks[kMGsTo]);
  b.One("SWCOYGRP", kTypeInt16, 2, 0, &kYesNo);
  b.One("COYFROM", kTypeText, 6, 0, &kMasks[kMCoyFr]);
  b.One("COYTO", kTypeText, 6, 0, &kMasks[kMCoyTo]);
  b.One("COYGROUP", kTypeText, 12, 0, &kMasks[kMCoyGrp]);
  b.CheckLast(1, dataCheckCoyGroup, 0);
  b.One("SWTRNSLATE", kTypeInt16, 2, 0, &kYesNo);
  for (int n = 1; n <= kSegments; ++n) {
    b.Add("SEG", n, "FROM", kTypeText, 15, 0, &kSegMasks[3 * (n - 1)]);
    b.Add("SEG", n, "TO", kTypeText, 15, 0, &kSegMasks[3 * (n - 1) + 1]);
    b.Add("SEG", n, "SWCON", kTypeInt16, 2, 0, &kYesNo);
    b.CheckLast(1, dataCheckSegSeparate, 0);
  }
  if (b.count != kStoredFields || b.offset != kRecordLength) throw "QXDATA layout";
  return b;
}
constexpr auto kStored = BuildStored();
constexpr auto kStoredEntries = kStored.Entries();

// --- calculated fields: the company's account segments ----------------------------

constexpr auto BuildCalculated() {
  qxdesign::FieldTableBuilder<kCalcFields> b;
  for (int n = 1; n <= kSegments; ++n) {
    b.Add("SEG", n, "ID", kTypeText, 6, 0, &kSegMasks[3 * (n - 1) + 2], kFlag10);
    b.Add("SEG", n, "TYPE", kTypeInt16, 2, 0, &kSegType, kFlag10);
    b.Add("SEG", n, "DESC", kTypeText, 60, 0, nullptr, kFlag10);
    b.Add("SEG", n, "LEN", kTypeInt16, 2, 0, nullptr, kFlag10);
  }
  if (b.count != kCalcFields || b.offset != kCalcRecordLength) throw "calculated layout";
  return b;
}
constexpr auto kCalc = BuildCalculated();
constexpr auto kCalcEntries = kCalc.Entries();

constexpr host::TableSpec kStoredSpec = {{'Q', 'X', 'D', 'A', 'T', 'A', ' ', ' '},
                                         kRecordLength,
                                         kStoredFields,
                                         1,
                                         host::kTableStored,
                                         1,
                                         0};
constexpr host::TableSpec kCalcSpec = {{' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '},
                                       kCalcRecordLength,
                                       kCalcFields,
                                       0,
                                       host::kTableCalculated,
                                       0,
                                       0};

// Key 0: DATASETID (field index 0), unique.
constexpr uint16_t kKeySpec[] = {0, 1, 0};

constexpr tmpl::TableDef kTables[] = {
    {&kStoredSpec, kStoredEntries.data(), kKeySpec, sizeof kKeySpec / sizeof kKeySpec[0]},
    {&kCalcSpec, kCalcEntries.data(), nullptr, 0},
};

constexpr tmpl::ViewKey kKeys[] = {
    {static_cast<uint16_t>(kTextBase + 2), 1, {kDataSetId}},
};

// --- view fields ---------------------------------------------------------------------

// View field 1 is stored field 0; 2..51 are stored fields 5..54 (after the
// audit stamp); 52..91 the calculated fields.
constexpr auto BuildPlaces() {
  std::array<qxdesign::FieldPlace, kFieldCount + 1> p{};
  p[0] = {-1, 0};
  p[1] = {0, 0};
  for (int32_t n = 2; n < kSeg1Id; ++n) p[n] = {0, n + 3};
  for (int32_t n = kSeg1Id; n <= kFieldCount; ++n) p[n] = {1, n - kSeg1Id};
  return p;
}

constexpr const qxdesign::BuiltField* kBuilt[] = {kStored.fields.data(), kCalc.fields.data()};
constexpr auto kAttrs = qxdesign::BuildAttrs<kFieldCount>(BuildPlaces(), kBuilt, kTextBase + 3);

constexpr tmpl::CompositeEntry kComposites[] = {
    {"GL0022", 0x40, 0, 0},  // 0 account segments
    {"QX0010", 0x40, 0, 0},  // 1 company group headers
};
static_assert(sizeof kComposites / sizeof kComposites[0] == kCompositeCount, "composite list");

}  // namespace

static_assert(std::size(kComposites) == 0 + 0 + 0 + kCompositeCount,
              "every composite is in one category");

const tmpl::ViewDescriptor kView = {
    .viewId = "QX0130",
    .textBase = kTextBase,
    .build = tmpl::kBuild63A,
    .buildDate = 20140815,
    .level = tmpl::kLevel56A,
    .layer = tmpl::LayerKind::kPlain,
    .flags = tmpl::kViewCheckRights | tmpl::kViewDirtyInline | tmpl::kViewNoComposites |
             tmpl::kViewStampOnUpdate,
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
    .detailComposites = 0,
    .hierarchyComposites = 0,
    .onDemandComposites = kCompositeCount,
    .security = tmpl::kDesignerSecurity,
    .securityCount = tmpl::kSecurityListCount,
    .hooks =
        {
            .initNonBlankFields = DataInitNonBlankFields,
            .putEtc = DataPutEtc,
            .processEtc = tmpl::NoHook,
            .verifyEtc = tmpl::NoHook,
            .afterOpen = tmpl::NoHook,
            .afterCreate = dataCreateDefault,
        },
};

}  // namespace qxdata
