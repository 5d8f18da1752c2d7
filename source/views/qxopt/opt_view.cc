// The definition data and the one hook of QX0001 (opt_view.h).
#include "opt_view.h"

#include <array>
#include <cstring>
#include <iterator>

#include "design/field_table.h"
#include "template/rights.h"

namespace qxopt {
namespace {

using host::kTypeInt16;
using host::kTypeText;

constexpr int16_t kNoYesValues[] = {0, 1};
constexpr uint16_t kNoYesTexts[] = {kTextNoYes, kTextNoYes + 1};
constexpr int16_t kSenderValues[] = {0, 1, 2};
constexpr uint16_t kSenderTexts[] = {kTextSender, kTextSender + 1, kTextSender + 2};
constexpr int16_t kUnitValues[] = {kUnitInches, kUnitCentimetres};
constexpr uint16_t kUnitTexts[] = {kTextUnits, kTextUnits + 1};
constexpr tmpl::EditRecord kNoYes = {'L', std::size(kNoYesValues), 0, kNoYesValues, kNoYesTexts};
constexpr tmpl::EditRecord kSender = {'L', std::size(kSenderValues), 0, kSenderValues,
                                      kSenderTexts};
constexpr tmpl::EditRecord kUnitList = {'L', std::size(kUnitValues), 0, kUnitValues, kUnitTexts};

constexpr auto BuildStored() {
  qxdesign::FieldTableBuilder<kStoredFields> b;
  b.One("OPTIONID", kTypeText, 4);
  b.Audit();
  b.One("EMAILHOST", kTypeText, 60);
  b.One("EMAILUSER", kTypeText, 60);
  // The SMTP password: sealed by the table layer, never stored in the clear.
  b.One("EMAILPSWD", kTypeText, 50, host::kFieldSecret);
  b.One("EMAILPORT", kTypeInt16, 2);
  b.One("EMAILSSL", kTypeInt16, 2, 0, &kNoYes);
  b.One("SWEMAIL", kTypeInt16, 2, 0, &kSender);
  b.One("EMAILADDR", kTypeText, 60);
  b.One("USESMTP", kTypeInt16, 2, 0, &kNoYes);
  b.One("UNITS", kTypeInt16, 2, 0, &kUnitList);
  if (b.count != kStoredFields || b.offset != kRecordLength) throw "QXOPT layout";
  return b;
}
constexpr auto kStored = BuildStored();
constexpr auto kStoredEntries = kStored.Entries();

constexpr host::TableSpec kSpec = {{'Q', 'X', 'O', 'P', 'T', ' ', ' ', ' '},
                                   kRecordLength,
                                   kStoredFields,
                                   1,
                                   host::kTableStored,
                                   1,
                                   0};

// Key 0: OPTIONID, unique.
constexpr uint16_t kKeySpec[] = {0, 1, 0};

constexpr tmpl::TableDef kTables[] = {
    {&kSpec, kStoredEntries.data(), kKeySpec, std::size(kKeySpec)},
};

constexpr tmpl::ViewKey kKeys[] = {
    {static_cast<uint16_t>(kTextBase + 2), 1, {kOptionIdField}},
};

// View field 1 is stored field 0; 2..10 are stored fields 5..13 (after
// the audit stamp).
constexpr auto BuildPlaces() {
  std::array<qxdesign::FieldPlace, kFieldCount + 1> p{};
  p[0] = {-1, 0};
  p[1] = {0, 0};
  for (int32_t n = 2; n <= kFieldCount; ++n) p[n] = {0, n + 3};
  return p;
}
constexpr const qxdesign::BuiltField* kBuilt[] = {kStored.fields.data()};
constexpr auto kAttrs = qxdesign::BuildAttrs<kFieldCount>(BuildPlaces(), kBuilt, kTextBase + 3);

constexpr tmpl::CompositeEntry kComposites[] = {
    {"CS0001", 0x40, 0, 0},  // 0 company profile (on demand)
};

}  // namespace

host::Status optInitRecord(tmpl::ViewInstance* v) {
  unsigned char* at = tmpl::FieldData(v, kOptionIdField, v->images);
  std::memcpy(at, kOptionId, 4);
  return host::VIEW_OK;
}

const tmpl::ViewDescriptor kView = {
    .viewId = "QX0001",
    .textBase = kTextBase,
    .build = tmpl::kBuild63A,
    .buildDate = 20140815,
    .level = tmpl::kLevel56A,
    .layer = tmpl::LayerKind::kPlain,
    .flags = tmpl::kViewCheckRights | tmpl::kViewDirtyInline | tmpl::kViewNoComposites,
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
    .onDemandComposites = std::size(kComposites),
    .security = tmpl::kSetupSecurity,
    .securityCount = std::size(tmpl::kSetupSecurity),
    .hooks = {.initNonBlankFields = optInitRecord,
              .putEtc = nullptr,
              .processEtc = tmpl::NoHook,
              .verifyEtc = tmpl::NoHook,
              .afterOpen = tmpl::NoHook,
              .afterCreate = tmpl::NoHook},
    .postTraceName = "opt",
};

}  // namespace qxopt
