// The definition data of QX9974 (qxtbrw_view.h).
#include "qxtbrw_view.h"

#include <cstring>
#include <iterator>

#include "design/field_table.h"
#include "host/message.h"
#include "template/instance.h"
#include "template/rights.h"

namespace qxtbrw {
namespace {

using host::FieldEntry;
using host::TableSpec;

// Record image of QXTBRW (44 bytes).
constexpr auto kFieldTable = [] {
  // The sizes 6 + 20 + 4 + 10 + 4 add up to the 44 bytes given as the record length in kSpec.
  qxdesign::FieldTableBuilder<5> b;
  b.One("CODE", host::kTypeText, 6);
  b.One("NAME", host::kTypeText, 20);
  b.One("GRP", host::kTypeText, 4);
  b.One("AMOUNT", host::kTypeDecimal, 10, 2);
  b.One("QTY", host::kTypeInt32, 4);
  return b.Entries();
}();
constexpr const FieldEntry* kFields = kFieldTable.data();
constexpr uint16_t kTableFields = kFieldTable.size();
// A stored table with 2 keys. Key 1 in kKeySpec has two segments: field 2 (GRP), then field 0
// (CODE).
constexpr TableSpec kSpec = {
    {'Q', 'X', 'T', 'B', 'R', 'W', ' ', ' '}, 44, kTableFields, 2, host::kTableStored, 1, 0};

// Key 0: CODE. Key 1: GRP, CODE.
constexpr uint16_t kKeySpec[] = {0, 1, 0, 0, 2, 2, 0};

// The calculated table: CALCQTY.
constexpr auto kCalcFieldTable = [] {
  qxdesign::FieldTableBuilder<1> b;
  b.One("CALCQTY", host::kTypeInt32, 4);
  return b.Entries();
}();
constexpr const FieldEntry* kCalcFields = kCalcFieldTable.data();
// The calculated table has a blank name, a 4-byte record, one field and no keys, so its TableDef
// carries no key spec.
constexpr TableSpec kCalcSpec = {
    {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '}, 4, 1, 0, host::kTableCalculated, 0, 0};

// Index 1 here is the calculated table: the table number in CALCQTY's attribute and the image that
// CalcQty writes.
constexpr tmpl::TableDef kTables[] = {
    {&kSpec, kFields, kKeySpec, sizeof kKeySpec / sizeof kKeySpec[0]},
    {&kCalcSpec, kCalcFields, nullptr, 0},
};

constexpr tmpl::ViewKey kKeys[] = {
    {static_cast<uint16_t>(kTextBase + 2), 1, {kCode}},
    {static_cast<uint16_t>(kTextBase + 3), 2, {kGrp, kCode}},
};

constexpr uint16_t Label(int32_t field) { return static_cast<uint16_t>(kTextBase + 3 + field); }

// View field n maps to table 0 field n - 1 for the stored fields. CALCQTY is table 1 field 0 and
// the only field marked editable.
constexpr tmpl::FieldAttr kAttrs[] = {
    {0, -1, 0, nullptr, nullptr, 0, 0},
    {Label(kCode), 0, 0, nullptr, nullptr, 0, 0},
    {Label(kName), 0, 1, nullptr, nullptr, 0, 0},
    {Label(kGrp), 0, 2, nullptr, nullptr, 0, 0},
    {Label(kAmount), 0, 3, nullptr, nullptr, 0, 0},
    {Label(kQty), 0, 4, nullptr, nullptr, 0, 0},
    {Label(kCalcQty), 1, 0, nullptr, nullptr, 0, tmpl::kAttrEditable},
};
static_assert(sizeof kAttrs / sizeof kAttrs[0] == kFieldCount + 1, "one attribute per field");

// The calculated-fields hook: CALCQTY = QTY * 2.
host::Status CalcQty(tmpl::ViewInstance* v) {
  // Reads QTY, table field 4, from the stored record image and writes twice its value into the
  // calculated image, so QTY 21 gives CALCQTY 42.
  int32_t qty = 0;
  std::memcpy(&qty, v->images[0] + kFields[4].offset, sizeof qty);
  const int32_t calc = qty * 2;
  std::memcpy(v->images[1] + kCalcFields[0].offset, &calc, sizeof calc);
  return host::VIEW_OK;
}

// The process hook: marks the record's NAME and answers a warning, so that
// a test sees both the hook's work and its status.
host::Status ProcessMark(tmpl::ViewInstance* v) {
  // NAME is overwritten in the record image with Processed, padded to its full 20 bytes, and the
  // warning is returned even though the change was made.
  std::memcpy(v->images[0] + kFields[1].offset, "Processed           ", 20);
  return host::VIEW_WARNING;
}

// The before-delete hook: a record whose NAME starts with "Protected" is
// not deleted.
host::Status GuardProtected(tmpl::ViewInstance* v) {
  // sizeof kMark - 1 drops the terminator, so the first 9 bytes are compared with case: "Protected
  // item" is refused, while "protected item" is deleted.
  constexpr char kMark[] = "Protected";
  if (std::memcmp(v->images[0] + kFields[1].offset, kMark, sizeof kMark - 1) != 0)
    return host::VIEW_OK;
  // The message is posted to the instance's hpib at severity 3 before the refusal.
  host::msgPostText(v->hpib, 3, "QX9974: this record is protected and cannot be deleted.");
  return host::VIEW_REFUSED;
}

}  // namespace

// storedTableCount is 1 because only the first table is stored. kViewCheckRights is paired with
// the setup security list.
const tmpl::ViewDescriptor kView = {
    .viewId = "QX9974",
    .textBase = kTextBase,
    .build = tmpl::kBuild63A,
    .buildDate = 20140815,
    .level = tmpl::kLevel56A,
    .layer = tmpl::LayerKind::kPlain,
    .flags = tmpl::kViewCheckRights,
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
    .security = tmpl::kSetupSecurity,
    .securityCount = tmpl::kSecurityListCount,
    .hooks =
        {
            .initNonBlankFields = tmpl::NoHook,
            .putEtc = nullptr,
            .processEtc = ProcessMark,
            .verifyEtc = tmpl::NoHook,
            .afterOpen = tmpl::NoHook,
            .afterCreate = tmpl::NoHook,
            .calcFields = CalcQty,
            .beforeDelete = GuardProtected,
        },
};

}  // namespace qxtbrw
