// QX0410, the cube of every generated run (table QXCUBE): one row per
// amount of a report line, company and column under the run number,
// written only by the generator's transfer and deleted with the run. It
// declares one lookup, the account groups GL0055, opened on demand only
// (nothing of this view reads it).
// The fields are the catalogue's (design/output_catalogue.h); the view
// adds nothing of its own.
#include <iterator>

#include "design/output_view.h"

namespace qxcube {
namespace {

constexpr int kKeyFields = qxdesign::kCubeKeys;
constexpr int32_t kFieldCount = qxdesign::kCubeViewFields;
constexpr int32_t kTextBase = 16000;  // B+2 the key's name, B+2+n field n's label

constexpr auto kBuilt = qxdesign::CubeTable();
constexpr auto kEntries = kBuilt.Entries();
constexpr host::TableSpec kSpec = qxdesign::OutputSpec("QXCUBE", kBuilt, kKeyFields);
constexpr auto kKeySpec = qxdesign::OutputKeySpec<kKeyFields>();

constexpr tmpl::TableDef kTables[] = {
    {&kSpec, kEntries.data(), kKeySpec.data(), kKeySpec.size()},
};
constexpr tmpl::ViewKey kKeys[] = {qxdesign::OutputKey(kTextBase + 2, kKeyFields)};
constexpr auto kAttrs = qxdesign::OutputAttrs<kFieldCount>(kBuilt, kKeyFields, kTextBase + 2);

constexpr tmpl::CompositeEntry kComposites[] = {
    {"GL0055", 0x40, 0, 0},  // 0 account groups (lookup)
};

}  // namespace

const tmpl::ViewDescriptor kView = {
    .viewId = "QX0410",
    .textBase = kTextBase,
    .build = tmpl::kBuild64A,
    .buildDate = 20170328,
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
    .composites = kComposites,
    .headerComposites = 0,
    .detailComposites = 0,
    .hierarchyComposites = 0,
    .onDemandComposites = static_cast<int32_t>(std::size(kComposites)),
    .security = nullptr,
    .securityCount = 0,
    .hooks = qxdesign::kOutputHooks,
    .postTraceName = "cube",
};

}  // namespace qxcube

KLV_VIEW_ENTRY_POINTS(qxcube::kView)
