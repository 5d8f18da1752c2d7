// The definition data of QX9986 (qxtnew_view.h).
#include "qxtnew_view.h"

#include <iterator>

#include "design/field_table.h"

namespace qxtnew {
namespace {

using host::FieldEntry;
using host::TableSpec;

// Audit() inserts the audit stamp's four table fields after CODE, which is why the builder holds
// nine entries for five view fields and BIG is table field 5.
constexpr auto kFieldTable = [] {
  qxdesign::FieldTableBuilder<9> b;
  b.One("CODE", host::kTypeText, 8);
  b.Audit();
  b.One("BIG", host::kTypeInt64, 8);
  b.One("AMOUNT", host::kTypeDecimal, 10, 2);
  b.One("TOTAL", host::kTypeInt64, 8);
  b.One("KIND", host::kTypeInt64, 8);
  return b.Entries();
}();
constexpr const FieldEntry* kFields = kFieldTable.data();
constexpr uint16_t kTableFields = kFieldTable.size();
using qxdesign::FieldOffset;
// These checks tie the header's offsets to the builder's layout: CODE's 8 bytes plus the 24-byte
// stamp put BIG at 32, then AMOUNT at 40, TOTAL at 50 and KIND at 58.
static_assert(FieldOffset(kFieldTable, "BIG") == kOffBig &&
                  FieldOffset(kFieldTable, "AMOUNT") == kOffAmount &&
                  FieldOffset(kFieldTable, "TOTAL") == kOffTotal &&
                  FieldOffset(kFieldTable, "KIND") == kOffKind,
              "QXTNEW field places");
// KIND is the last field, so 58 + 8 = 66 must be the record length.
static_assert(kOffKind + 8 == kRecordLength, "QXTNEW record length");

constexpr TableSpec kSpec = {{'Q', 'X', 'T', 'N', 'E', 'W', ' ', ' '},
                             kRecordLength,
                             kTableFields,
                             2,
                             host::kTableStored,
                             1,
                             0};

// Key 0: CODE. Key 1: BIG, CODE.
constexpr uint16_t kKeySpec[] = {0, 1, 0, 0, 2, 5, 0};

constexpr tmpl::TableDef kTables[] = {
    {&kSpec, kFields, kKeySpec, sizeof kKeySpec / sizeof kKeySpec[0]},
};

constexpr tmpl::ViewKey kKeys[] = {
    {static_cast<uint16_t>(kTextBase + 2), 1, {kCode}},
    {static_cast<uint16_t>(kTextBase + 3), 2, {kBig, kCode}},
};

// KIND's list: -5 (the default) and 7.
constexpr int16_t kKindValues[] = {kKindDefault, kKindOther};
// Both list entries use the text kTextBase + 9 = 9939, the number after KIND's label 9938.
constexpr uint16_t kKindTexts[] = {static_cast<uint16_t>(kTextBase + 9),
                                   static_cast<uint16_t>(kTextBase + 9)};
// The 2 matches the entry count of kKindValues and kKindTexts.
constexpr tmpl::EditRecord kKindList = {'L', 2, 0, kKindValues, kKindTexts};

constexpr uint16_t Label(int32_t field) { return static_cast<uint16_t>(kTextBase + 3 + field); }

// The third value is the table field index, which skips 1 to 4 because the audit stamp holds them;
// KIND alone carries an edit list.
constexpr tmpl::FieldAttr kAttrs[] = {
    {0, -1, 0, nullptr, nullptr, 0, 0},               // sentinel
    {Label(kCode), 0, 0, nullptr, nullptr, 0, 0},     // CODE
    {Label(kBig), 0, 5, nullptr, nullptr, 0, 0},      // BIG
    {Label(kAmount), 0, 6, nullptr, nullptr, 0, 0},   // AMOUNT
    {Label(kTotal), 0, 7, nullptr, nullptr, 0, 0},    // TOTAL
    {Label(kKind), 0, 8, nullptr, &kKindList, 0, 0},  // KIND
};
static_assert(sizeof kAttrs / sizeof kAttrs[0] == kFieldCount + 1, "one attribute per field");

}  // namespace

// No composites are listed and every composite count is 0, in line with kViewNoComposites; every
// hook keeps the template's default.
const tmpl::ViewDescriptor kView = {
    .viewId = "QX9986",
    .textBase = kTextBase,
    .build = tmpl::kBuild68A,
    .buildDate = 20200526,
    .level = tmpl::kLevel56A,
    .layer = tmpl::LayerKind::kNoComposite,
    .flags = tmpl::kViewCheckRights | tmpl::kViewNoComposites | tmpl::kViewDirtyInline,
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

}  // namespace qxtnew
