// The definition data of QX9990 (qxtest_view.h).
#include "qxtest_view.h"

#include <iterator>

namespace qxtest {
namespace {

using host::FieldEntry;
using host::TableSpec;

// Record image of QXTEST (74 bytes): CODE, the audit stamp, then the data.
constexpr FieldEntry kFields[] = {
    {{'C', 'O', 'D', 'E', ' ', ' ', ' ', ' ', ' ', ' '}, 0, 6, host::kTypeText, 0},
    {{'A', 'U', 'D', 'T', 'D', 'A', 'T', 'E', ' ', ' '}, 6, 5, host::kTypeDate, 0},
    {{'A', 'U', 'D', 'T', 'T', 'I', 'M', 'E', ' ', ' '}, 11, 5, host::kTypeTime, 0},
    {{'A', 'U', 'D', 'T', 'U', 'S', 'E', 'R', ' ', ' '}, 16, 8, host::kTypeText, 0},
    {{'A', 'U', 'D', 'T', 'O', 'R', 'G', ' ', ' ', ' '}, 24, 6, host::kTypeText, 0},
    {{'N', 'A', 'M', 'E', ' ', ' ', ' ', ' ', ' ', ' '}, 30, 20, host::kTypeText, 0},
    {{'A', 'M', 'O', 'U', 'N', 'T', ' ', ' ', ' ', ' '}, 50, 10, host::kTypeDecimal, 2},
    {{'C', 'O', 'U', 'N', 'T', ' ', ' ', ' ', ' ', ' '}, 60, 4, host::kTypeInt32, 0},
    {{'A', 'C', 'T', 'I', 'V', 'E', ' ', ' ', ' ', ' '}, 64, 2, host::kTypeBool, 0},
    {{'F', 'I', 'X', 'E', 'D', ' ', ' ', ' ', ' ', ' '}, 66, 4, host::kTypeText, 0},
    {{'H', 'I', 'D', 'D', 'E', 'N', ' ', ' ', ' ', ' '}, 70, 4, host::kTypeText, 0},
};
constexpr uint16_t kRecordLength = 74;
constexpr uint16_t kTableFields = sizeof kFields / sizeof kFields[0];

constexpr TableSpec kSpec = {{'Q', 'X', 'T', 'E', 'S', 'T', ' ', ' '}, kRecordLength,
                             kTableFields, 1, host::kTableStored, 1, 0};

// Key 0: CODE (field index 0), unique.
constexpr uint16_t kKeySpec[] = {0, 1, 0};

constexpr tmpl::TableDef kTables[] = {
    {&kSpec, kFields, kKeySpec, sizeof kKeySpec / sizeof kKeySpec[0]},
};

constexpr tmpl::ViewKey kKeys[] = {
    {static_cast<uint16_t>(kTextBase + 2), 1, {kCode}},
};

// Labels follow the key name: B + 3 onward.
constexpr uint16_t Label(int32_t field) { return static_cast<uint16_t>(kTextBase + 2 + field); }

constexpr tmpl::FieldAttr kAttrs[] = {
    {0, -1, 0, nullptr, nullptr, 0, 0},                 // sentinel
    {Label(kCode), 0, 0, nullptr, nullptr, 0, 0},       // CODE
    {Label(kName), 0, 5, nullptr, nullptr, 0, 0},       // NAME
    {Label(kAmount), 0, 6, nullptr, nullptr, 0, 0},     // AMOUNT
    {Label(kCount), 0, 7, nullptr, nullptr, 0, 0},      // COUNT
    {Label(kActive), 0, 8, nullptr, nullptr, 0, 0},     // ACTIVE
    {Label(kFixed), 0, 9, nullptr, nullptr, 0, tmpl::kAttrEditable},  // FIXED
    {Label(kHidden), 0, 10, nullptr, nullptr, 0, tmpl::kAttrEnabled}, // HIDDEN
};
static_assert(sizeof kAttrs / sizeof kAttrs[0] == kFieldCount + 1, "one attribute per field");

}  // namespace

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
    .hooks = {
        .initNonBlankFields = tmpl::NoHook,
        .putEtc = nullptr,
        .processEtc = tmpl::NoHook,
        .verifyEtc = tmpl::NoHook,
        .afterOpen = tmpl::NoHook,
        .afterCreate = tmpl::NoHook,
    },
};

}  // namespace qxtest
