// The definition data of QX0040 (rech_view.h).
#include "rech_view.h"

#include <array>
#include <iterator>

#include "design/field_table.h"
#include "template/rights.h"
#include "template/stamps.h"

namespace qxrech {
namespace {

using host::kTypeDate;
using host::kTypeInt16;
using host::kTypeText;

constexpr int16_t kActiveValues[] = {0, 1};
constexpr uint16_t kActiveTexts[] = {kTextInactive, kTextInactive + 1};
constexpr tmpl::EditRecord kActive = {'L', std::size(kActiveValues), 0, kActiveValues,
                                      kActiveTexts};
constexpr tmpl::EditRecord kGroupMask = {'M', 1, kMaskGroupId, nullptr, nullptr};

constexpr uint32_t kFlag10 = tmpl::kAttrStatic10;

constexpr auto BuildStored() {
  qxdesign::FieldTableBuilder<kStoredFields> b;
  b.One("GROUPID", kTypeText, 12, 0, &kGroupMask);
  b.Audit();
  b.One("DESC", kTypeText, 60);
  b.One("SWACTV", kTypeInt16, 2, 0, &kActive);
  b.One("DATEINAC", kTypeDate, 5, 0, nullptr, kFlag10);
  b.One("DATELASTMN", kTypeDate, 5, 0, nullptr, kFlag10);
  b.One("LASTMNBY", kTypeText, 12, 0, nullptr, kFlag10);
  if (b.count != kStoredFields || b.offset != kRecordLength) throw "QXRECH layout";
  return b;
}
constexpr auto kStored = BuildStored();
constexpr auto kStoredEntries = kStored.Entries();

constexpr host::TableSpec kSpec = {{'Q', 'X', 'R', 'E', 'C', 'H', ' ', ' '},
                                   kRecordLength,
                                   kStoredFields,
                                   1,
                                   host::kTableStored,
                                   1,
                                   0};

// Key 0: GROUPID, unique.
constexpr uint16_t kKeySpec[] = {0, 1, 0};

constexpr tmpl::TableDef kTables[] = {
    {&kSpec, kStoredEntries.data(), kKeySpec, std::size(kKeySpec)},
};

constexpr tmpl::ViewKey kKeys[] = {
    {static_cast<uint16_t>(kTextBase + 2), 1, {kGroupId}},
};

// View field 1 is stored field 0; 2..6 are stored fields 5..9 (after the
// audit stamp).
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
    {"QX0041", 0, 0, 0},  // 0 the group's recipient lines (detail)
};

}  // namespace

const tmpl::ViewDescriptor kView = {
    .viewId = "QX0040",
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
    .detailComposites = std::size(kComposites),
    .hierarchyComposites = 0,
    .onDemandComposites = 0,
    .security = tmpl::kSetupSecurity,
    .securityCount = std::size(tmpl::kSetupSecurity),
    .hooks = {.initNonBlankFields = tmpl::StampNewRecord,
              .putEtc = tmpl::StampAfterPut,
              .processEtc = tmpl::NoHook,
              .verifyEtc = tmpl::NoHook,
              .afterOpen = tmpl::NoHook,
              .afterCreate = tmpl::NoHook},
    .postTraceName = "rech",
};

}  // namespace qxrech
