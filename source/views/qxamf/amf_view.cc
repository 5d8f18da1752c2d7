// The definition data of QX0310 (amf_view.h).
#include "amf_view.h"

#include <array>
#include <iterator>

#include "amf_order.h"
#include "design/account_sync.h"
#include "design/field_table.h"
#include "template/instance.h"

namespace qxamf {
namespace {

using host::kTypeInt16;
using host::kTypeText;

constexpr auto BuildStored() {
  qxdesign::FieldTableBuilder<kStoredFields> b;
  b.One("ACCTID", kTypeText, 45);
  b.Audit();
  b.One("GRPCAT", kTypeInt16, 2);
  if (b.count != kStoredFields || b.offset != kRecordLength) throw "QXAMF layout";
  return b;
}
constexpr auto kStored = BuildStored();
constexpr auto kStoredEntries = kStored.Entries();

constexpr host::TableSpec kSpec = {
    .name = {'Q', 'X', 'A', 'M', 'F', ' ', ' ', ' '},
    .recordLength = kRecordLength,
    .fieldCount = kStoredFields,
    .keyCount = 1,
    .kind = host::kTableStored,
    .key0Segments = 1,
    .reserved = 0,
};

// Key 0: ACCTID (field index 0), unique.
constexpr uint16_t kKeySpec[] = {0, 1, 0};

constexpr tmpl::TableDef kTables[] = {
    {&kSpec, kStoredEntries.data(), kKeySpec, sizeof kKeySpec / sizeof kKeySpec[0]},
};

constexpr tmpl::ViewKey kKeys[] = {
    {static_cast<uint16_t>(kTextBase + 2), 1, {kAcctId}},
};

// GRPCAT is stored field 5 (after the key and the audit stamp), ACCTID 0.
// Labels: base + 3 + n, so GRPCAT's is text 33004.
constexpr auto BuildPlaces() {
  std::array<qxdesign::FieldPlace, kFieldCount + 1> p{};
  p[0] = {-1, 0};
  p[kGrpCat] = {0, 5};
  p[kAcctId] = {0, 0};
  return p;
}
// After the create filled QXAMF with one row per account: every active
// account takes its group's category, so that a company is ready for the
// row sets as soon as its account view exists.
host::Status SetGroupCategories(tmpl::ViewInstance* v) { return qxamfSyncAccounts(v->wLinkNo); }

constexpr const qxdesign::BuiltField* kBuilt[] = {kStored.fields.data()};
constexpr auto kAttrs = qxdesign::BuildAttrs<kFieldCount>(BuildPlaces(), kBuilt, kTextBase + 3);

}  // namespace

const tmpl::ExtensionDef kExtension = {
    "GL0110", "GL0001", kAcctId, 1, {kGrpCat}, {kGrpCatId},
};

const tmpl::ViewDescriptor kView = {
    .viewId = "QX0310",
    .textBase = kTextBase,
    .build = tmpl::kBuild64A,
    .buildDate = 20170818,
    .level = tmpl::kLevel56A,
    .layer = tmpl::LayerKind::kExtension,
    .flags = 0,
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
    .security = nullptr,
    .securityCount = 0,
    .hooks =
        {
            .initNonBlankFields = tmpl::NoHook,
            .putEtc = nullptr,
            .processEtc = tmpl::NoHook,
            .verifyEtc = tmpl::NoHook,
            .afterOpen = tmpl::NoHook,
            .afterCreate = SetGroupCategories,
            .newState = NewOrderState,
            .deleteState = DeleteOrderState,
        },
    .extension = &kExtension,
    .postTraceName = "amf",
};

}  // namespace qxamf
