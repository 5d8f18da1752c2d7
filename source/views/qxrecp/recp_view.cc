// The definition data of QX0035 (recp_view.h).
#include "recp_view.h"

#include <array>
#include <iterator>

#include "design/field_table.h"
#include "template/rights.h"
#include "template/stamps.h"

namespace qxrecp {
namespace {

using host::kTypeDate;
using host::kTypeInt16;
using host::kTypeText;

constexpr int16_t kActiveValues[] = {0, 1};
constexpr uint16_t kActiveTexts[] = {kTextInactive, kTextInactive + 1};
constexpr tmpl::EditRecord kActive = {'L', std::size(kActiveValues), 0, kActiveValues,
                                      kActiveTexts};
constexpr tmpl::EditRecord kRecpMask = {'M', 1, kMaskRecpId, nullptr, nullptr};

constexpr uint32_t kFlag10 = tmpl::kAttrStatic10;

constexpr auto BuildStored() {
  qxdesign::FieldTableBuilder<kStoredFields> b;
  b.One("RECPID", kTypeText, 12, 0, &kRecpMask);
  b.Audit();
  b.One("NAME", kTypeText, 60);
  b.One("SWACTV", kTypeInt16, 2, 0, &kActive);
  b.One("DATEINAC", kTypeDate, 5, 0, nullptr, kFlag10);
  b.One("DATELASTMN", kTypeDate, 5, 0, nullptr, kFlag10);
  b.One("LASTMNBY", kTypeText, 12, 0, nullptr, kFlag10);
  b.One("ADDRESS", kTypeText, 50);
  if (b.count != kStoredFields || b.offset != kRecordLength) throw "QXRECP layout";
  return b;
}
constexpr auto kStored = BuildStored();
constexpr auto kStoredEntries = kStored.Entries();

constexpr host::TableSpec kSpec = {{'Q', 'X', 'R', 'E', 'C', 'P', ' ', ' '},
                                   kRecordLength,
                                   kStoredFields,
                                   1,
                                   host::kTableStored,
                                   1,
                                   0};

// Key 0: RECPID, unique.
constexpr uint16_t kKeySpec[] = {0, 1, 0};

constexpr tmpl::TableDef kTables[] = {
    {&kSpec, kStoredEntries.data(), kKeySpec, std::size(kKeySpec)},
};

constexpr tmpl::ViewKey kKeys[] = {
    {static_cast<uint16_t>(kTextBase + 2), 1, {kRecpId}},
};

// View field 1 is stored field 0; 2..7 are stored fields 5..10 (after the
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

}  // namespace

const tmpl::ViewDescriptor kView = {
    .viewId = "QX0035",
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
    .composites = nullptr,
    .headerComposites = 0,
    .detailComposites = 0,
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
    .postTraceName = "recp",
};

}  // namespace qxrecp
