// The definition data of QX9990 (qxtest_view.h).
#include "qxtest_view.h"

#include <iterator>

#include "design/field_table.h"

namespace qxtest {
namespace {

using host::FieldEntry;
using host::TableSpec;

// Record image of QXTEST (74 bytes): CODE, the audit stamp, then the data.
constexpr auto kFieldTable = [] {
  // Eleven entries: the seven data fields plus four stamp fields. AMOUNT's last argument gives its
  // 2 decimals.
  qxdesign::FieldTableBuilder<11> b;
  b.One("CODE", host::kTypeText, 6);
  b.Audit();
  b.One("NAME", host::kTypeText, 20);
  b.One("AMOUNT", host::kTypeDecimal, 10, 2);
  b.One("COUNT", host::kTypeInt32, 4);
  b.One("ACTIVE", host::kTypeBool, 2);
  b.One("FIXED", host::kTypeText, 4);
  b.One("HIDDEN", host::kTypeText, 4);
  return b.Entries();
}();
constexpr const FieldEntry* kFields = kFieldTable.data();
// 6 + 24 + 20 + 10 + 4 + 2 + 4 + 4 = 74.
constexpr uint16_t kRecordLength = 74;
constexpr uint16_t kTableFields = kFieldTable.size();

// The table name is padded with spaces to eight characters.
constexpr TableSpec kSpec = {{'Q', 'X', 'T', 'E', 'S', 'T', ' ', ' '},
                             kRecordLength,
                             kTableFields,
                             1,
                             host::kTableStored,
                             1,
                             0};

// Key 0: CODE (field index 0), unique.
constexpr uint16_t kKeySpec[] = {0, 1, 0};

constexpr tmpl::TableDef kTables[] = {
    {&kSpec, kFields, kKeySpec, sizeof kKeySpec / sizeof kKeySpec[0]},
};

// The key name is text 9992; its one segment is view field CODE.
constexpr tmpl::ViewKey kKeys[] = {
    {static_cast<uint16_t>(kTextBase + 2), 1, {kCode}},
};

// Labels follow the key name: B + 3 onward.
constexpr uint16_t Label(int32_t field) { return static_cast<uint16_t>(kTextBase + 2 + field); }

// The third values skip the stamp at table indexes 1 to 4. The last value holds attribute bits,
// set only for FIXED and HIDDEN.
constexpr tmpl::FieldAttr kAttrs[] = {
    {0, -1, 0, nullptr, nullptr, 0, 0},                                // sentinel
    {Label(kCode), 0, 0, nullptr, nullptr, 0, 0},                      // CODE
    {Label(kName), 0, 5, nullptr, nullptr, 0, 0},                      // NAME
    {Label(kAmount), 0, 6, nullptr, nullptr, 0, 0},                    // AMOUNT
    {Label(kCount), 0, 7, nullptr, nullptr, 0, 0},                     // COUNT
    {Label(kActive), 0, 8, nullptr, nullptr, 0, 0},                    // ACTIVE
    {Label(kFixed), 0, 9, nullptr, nullptr, 0, tmpl::kAttrEditable},   // FIXED
    {Label(kHidden), 0, 10, nullptr, nullptr, 0, tmpl::kAttrEnabled},  // HIDDEN
};
// Eight entries: the sentinel plus seven fields.
static_assert(sizeof kAttrs / sizeof kAttrs[0] == kFieldCount + 1, "one attribute per field");

}  // namespace

// All composite counts are 0, matching composites = nullptr.
const tmpl::ViewDescriptor kView = {
    .viewId = "QX9990",
    .textBase = kTextBase,
    .build = tmpl::kBuild63A,
    .buildDate = 20140815,
    .level = tmpl::kLevel56A,
    .layer = tmpl::LayerKind::kPlain,
    .flags = 0,
    .tables = kTables,
    .tableCount = std::size(kTables),
    .storedTableCount = 1,
    .keys = kKeys,
    .keyCount = std::size(kKeys),
    .attrs = kAttrs,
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
            .afterCreate = tmpl::NoHook,
        },
};

}  // namespace qxtest
