// QX0420, the last cube of each report specification (table QXINFO):
// keyed by REPORTID instead of a run number, replaced by each run of the
// specification and never deleted with a run. It tests rights, and with
// no security list every user holds them all.
// The fields are the catalogue's (design/output_catalogue.h); the view
// adds nothing of its own.
#include <iterator>

#include "design/output_view.h"

namespace qxinfo {
namespace {

constexpr int kKeyFields = qxdesign::kInfoKeys;
constexpr int32_t kFieldCount = qxdesign::kInfoViewFields;
constexpr int32_t kTextBase = 17000;  // B+2 the key's name, B+2+n field n's label

constexpr auto kBuilt = qxdesign::InfoTable();
constexpr auto kEntries = kBuilt.Entries();
constexpr host::TableSpec kSpec = qxdesign::OutputSpec("QXINFO", kBuilt, kKeyFields);
constexpr auto kKeySpec = qxdesign::OutputKeySpec<kKeyFields>();

constexpr tmpl::TableDef kTables[] = {
    {&kSpec, kEntries.data(), kKeySpec.data(), kKeySpec.size()},
};
constexpr tmpl::ViewKey kKeys[] = {qxdesign::OutputKey(kTextBase + 2, kKeyFields)};
constexpr auto kAttrs = qxdesign::OutputAttrs<kFieldCount>(kBuilt, kKeyFields, kTextBase + 2);

}  // namespace

const tmpl::ViewDescriptor kView = {
    .viewId = "QX0420",
    .textBase = kTextBase,
    .build = tmpl::kBuild68A,
    .buildDate = 20200526,
    .level = tmpl::kLevel56A,
    .layer = tmpl::LayerKind::kPlain,
    .flags = qxdesign::kOutputViewFlags | tmpl::kViewCheckRights,
    .tables = kTables,
    .tableCount = static_cast<int32_t>(std::size(kTables)),
    .storedTableCount = 1,
    .keys = kKeys,
    .keyCount = static_cast<int32_t>(std::size(kKeys)),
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
    .hooks = qxdesign::kOutputHooks,
    .postTraceName = "info",
};

}  // namespace qxinfo

KLV_VIEW_ENTRY_POINTS(qxinfo::kView)
