// QX9969, the detail counterpart of the composite test view: a detail-style
// view whose composite 0 is its header QX9970, attached by Compose. One
// stored table QXTCMPD keyed by the header's code and a sequence number:
//
//   view field  name     type         size
//   1           CODE     text         6     key 0, segment 1 (the header's key)
//   2           SEQNO    32-bit int   4     key 0, segment 2
//   3           VALUE    32-bit int   4
#include "design/field_table.h"
#include "template/descriptor.h"

#include <iterator>

namespace qxtcmpd {
namespace {

using host::FieldEntry;
using host::TableSpec;

constexpr int32_t kTextBase = 9960;

constexpr auto kFieldTable = [] {
  qxdesign::FieldTableBuilder<7> b;
  b.One("CODE", host::kTypeText, 6);
  b.One("SEQNO", host::kTypeInt32, 4);
  b.Audit();
  b.One("VALUE", host::kTypeInt32, 4);
  return b.Entries();
}();
constexpr const FieldEntry* kFields = kFieldTable.data();
constexpr uint16_t kRecordLength = 38;
constexpr uint16_t kTableFields = kFieldTable.size();

constexpr TableSpec kSpec = {{'Q', 'X', 'T', 'C', 'M', 'P', 'D', ' '},
                             kRecordLength,
                             kTableFields,
                             1,
                             host::kTableStored,
                             2,
                             0};

// Key 0: CODE, SEQNO (field indexes 0 and 1), unique.
constexpr uint16_t kKeySpec[] = {0, 2, 0, 1};

constexpr tmpl::TableDef kTables[] = {
    {&kSpec, kFields, kKeySpec, sizeof kKeySpec / sizeof kKeySpec[0]},
};

constexpr tmpl::ViewKey kKeys[] = {
    {static_cast<uint16_t>(kTextBase + 2), 2, {1, 2}},
};

constexpr uint16_t Label(int32_t field) { return static_cast<uint16_t>(kTextBase + 2 + field); }

constexpr tmpl::FieldAttr kAttrs[] = {
    {0, -1, 0, nullptr, nullptr, 0, 0},        // sentinel
    {Label(1), 0, 0, nullptr, nullptr, 0, 0},  // CODE
    {Label(2), 0, 1, nullptr, nullptr, 0, 0},  // SEQNO
    {Label(3), 0, 6, nullptr, nullptr, 0, 0},  // VALUE
};

constexpr tmpl::CompositeEntry kComposites[] = {
    {"QX9970", 0, 0, 0},  // 0 header
};

static_assert(std::size(kComposites) == 1 + 0 + 0 + 0, "every composite is in one category");

const tmpl::ViewDescriptor kView = {
    .viewId = "QX9969",
    .textBase = kTextBase,
    .build = tmpl::kBuild63A,
    .buildDate = 20140815,
    .level = tmpl::kLevel56A,
    .layer = tmpl::LayerKind::kDetail,
    .flags = 0,
    .tables = kTables,
    .tableCount = std::size(kTables),
    .storedTableCount = 1,
    .keys = kKeys,
    .keyCount = std::size(kKeys),
    .attrs = kAttrs,
    .fieldCount = 3,
    .fieldList = nullptr,
    .composites = kComposites,
    .headerComposites = 1,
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
            .afterCreate = tmpl::NoHook,
        },
};

}  // namespace
}  // namespace qxtcmpd

KLV_VIEW_ENTRY_POINTS(qxtcmpd::kView)
