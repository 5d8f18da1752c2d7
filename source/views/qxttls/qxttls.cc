// QX0405, the group totals of generated runs (table QXTTLS): one row per
// group-by value of a run, written only by the generator's transfer and
// deleted with the run.
// The fields are the catalogue's (design/output_catalogue.h); the view
// adds nothing of its own.
#include <iterator>

#include "design/output_view.h"

namespace qxttls {
namespace {

constexpr int kKeyFields = qxdesign::kTotalsKeys;
constexpr int32_t kFieldCount = qxdesign::kTotalsViewFields;
constexpr int32_t kTextBase = 31000;  // B+2 the key's name, B+2+n field n's label

constexpr auto kBuilt = qxdesign::TotalsTable();
constexpr auto kEntries = kBuilt.Entries();
constexpr host::TableSpec kSpec = qxdesign::OutputSpec("QXTTLS", kBuilt, kKeyFields);
constexpr auto kKeySpec = qxdesign::OutputKeySpec<kKeyFields>();

constexpr tmpl::TableDef kTables[] = {
    {&kSpec, kEntries.data(), kKeySpec.data(), kKeySpec.size()},
};
constexpr tmpl::ViewKey kKeys[] = {qxdesign::OutputKey(kTextBase + 2, kKeyFields)};
constexpr auto kAttrs = qxdesign::OutputAttrs<kFieldCount>(kBuilt, kKeyFields, kTextBase + 2);

}  // namespace

const tmpl::ViewDescriptor kView = {
    .viewId = "QX0405",
    .textBase = kTextBase,
    .build = tmpl::kBuild63A,
    .buildDate = 20140815,
    .level = tmpl::kLevel56A,
    .layer = tmpl::LayerKind::kPlain,
    .flags = qxdesign::kOutputViewFlags,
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
    .postTraceName = "ttls",
};

}  // namespace qxttls

KLV_VIEW_ENTRY_POINTS(qxttls::kView)
