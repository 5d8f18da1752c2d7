// QX0400, the report lines of generated runs (table QXLINE): one row per
// printed line under its run number SEQNO, written only by the generator's
// transfer and deleted with the run. The fields are the catalogue's
// (design/output_catalogue.h); the view adds nothing of its own.
#include <iterator>

#include "design/output_view.h"

namespace qxline {
namespace {

using qxdesign::kLineKeys;
using qxdesign::kLineViewFields;

constexpr int32_t kTextBase = 12000;  // B+2 the key's name, B+2+n field n's label

constexpr auto kBuilt = qxdesign::LineTable();
constexpr auto kEntries = kBuilt.Entries();
constexpr host::TableSpec kSpec = qxdesign::OutputSpec("QXLINE", kBuilt, kLineKeys);
constexpr auto kKeySpec = qxdesign::OutputKeySpec<kLineKeys>();

constexpr tmpl::TableDef kTables[] = {
    {&kSpec, kEntries.data(), kKeySpec.data(), kKeySpec.size()},
};
constexpr tmpl::ViewKey kKeys[] = {qxdesign::OutputKey(kTextBase + 2, kLineKeys)};
constexpr auto kAttrs = qxdesign::OutputAttrs<kLineViewFields>(kBuilt, kLineKeys, kTextBase + 2);

}  // namespace

const tmpl::ViewDescriptor kView = {
    .viewId = "QX0400",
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
    .fieldCount = kLineViewFields,
    .fieldList = nullptr,
    .composites = nullptr,
    .headerComposites = 0,
    .detailComposites = 0,
    .hierarchyComposites = 0,
    .onDemandComposites = 0,
    .security = nullptr,
    .securityCount = 0,
    .hooks = qxdesign::kOutputHooks,
};

}  // namespace qxline

KLV_VIEW_ENTRY_POINTS(qxline::kView)
