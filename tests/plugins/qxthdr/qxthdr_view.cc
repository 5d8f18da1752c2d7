// The definition and hooks of the header test view QX9980 (qxthdr_view.h).
#include "qxthdr_view.h"

#include <cstring>
#include <iterator>

#include "design/field_table.h"
#include "template/instance.h"
#include "template/rights.h"
#include "template/set_ops.h"

namespace qxthdr {
namespace {

using host::FieldEntry;
using host::TableSpec;

// QXTHDR (36 bytes): HDRID, DESCR, KIND.
constexpr auto kFieldTable = [] {
  // The builder lays the fields out in the order given, so 12 + 20 + 4 bytes make the 36 of
  // kRecordLength, and the table field indexes 0, 1 and 2 in kAttrs follow this order.
  qxdesign::FieldTableBuilder<3> b;
  b.One("HDRID", host::kTypeText, 12);
  b.One("DESCR", host::kTypeText, 20);
  b.One("KIND", host::kTypeInt32, 4);
  return b.Entries();
}();
constexpr const FieldEntry* kFields = kFieldTable.data();
// kRecordLength is written out, not computed, so it must be kept equal to the sum of the field
// sizes above whenever a field changes.
constexpr uint16_t kRecordLength = 36;
constexpr uint16_t kTableFields = kFieldTable.size();

constexpr TableSpec kSpec = {{'Q', 'X', 'T', 'H', 'D', 'R', ' ', ' '},
                             kRecordLength,
                             kTableFields,
                             2,
                             host::kTableStored,
                             1,
                             0};

// Key 0: HDRID; key 1: KIND, HDRID. Both unique.
constexpr uint16_t kKeySpec[] = {0, 1, 0, 0, 2, 2, 0};

// The calculated fields: COPYTO, CMD, KIND2.
constexpr auto kCalcFieldTable = [] {
  // The calculated table uses the same builder; its sizes 12 + 2 + 4 give the 18 in kCalcSpec.
  qxdesign::FieldTableBuilder<3> b;
  b.One("COPYTO", host::kTypeText, 12);
  b.One("CMD", host::kTypeInt16, 2);
  b.One("KIND2", host::kTypeInt32, 4);
  return b.Entries();
}();
constexpr const FieldEntry* kCalcFields = kCalcFieldTable.data();
constexpr TableSpec kCalcSpec = {{' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '}, 18, 3, 0, 0, 0, 0};

// A table's position here is the table number that kAttrs gives as its second value: 0 is the
// stored QXTHDR and 1 the calculated fields, which have no key specification.
constexpr tmpl::TableDef kTables[] = {
    {&kSpec, kFields, kKeySpec, sizeof kKeySpec / sizeof kKeySpec[0]},
    {&kCalcSpec, kCalcFields, nullptr, 0},
};

// Each key's text number follows the base, kTextBase + 2 = 9882 and kTextBase + 3 = 9883, and its
// view fields are listed in segment order.
constexpr tmpl::ViewKey kKeys[] = {
    {static_cast<uint16_t>(kTextBase + 2), 1, {kHdrId}},
    {static_cast<uint16_t>(kTextBase + 3), 2, {kKind, kHdrId}},
};

// Labels start after the two key texts: HDRID (field 1) gets 9880 + 3 + 1 = 9884 and KIND2 (field
// 6) gets 9889, so the copy messages at 9890 and 9891 come right after the last label.
constexpr uint16_t Label(int32_t field) { return static_cast<uint16_t>(kTextBase + 3 + field); }

// Entry 0 is a sentinel so that view field n sits at index n; each real entry names its table and
// that table's field index.
constexpr tmpl::FieldAttr kAttrs[] = {
    {0, -1, 0, nullptr, nullptr, 0, 0},              // sentinel
    {Label(kHdrId), 0, 0, nullptr, nullptr, 0, 0},   // HDRID
    {Label(kDescr), 0, 1, nullptr, nullptr, 0, 0},   // DESCR
    {Label(kKind), 0, 2, nullptr, nullptr, 0, 0},    // KIND
    {Label(kCopyTo), 1, 0, nullptr, nullptr, 0, 0},  // COPYTO
    {Label(kCmd), 1, 1, nullptr, nullptr, 0, 0},     // CMD
    {Label(kKind2), 1, 2, nullptr, nullptr, 0, 0},   // KIND2
};
static_assert(sizeof kAttrs / sizeof kAttrs[0] == kFieldCount + 1, "one attribute per field");

constexpr tmpl::CompositeEntry kComposites[] = {
    {"QX9981", 0, 0, 0},     // 0 detail
    {"QX9990", 0x40, 0, 0},  // 1 lookup, on demand
};
// The list is indexed by the Composite enum, so the detail QX9981 must stay at 0 and the lookup at
// 1.
static_assert(sizeof kComposites / sizeof kComposites[0] == kCompositeCount, "composite list");

// The lines' table as the copy opens it (QXTDTL: 72 bytes, 9 fields, two
// keys); its key 0 starts with the 12 characters of HDRID. Rows are copied
// as they are stored.
constexpr TableSpec kLinesSpec = {
    {'Q', 'X', 'T', 'D', 'T', 'L', ' ', ' '}, 72, 9, 2, host::kTableStored, 2, 0};

// CopySet gets HDRID and COPYTO as its two field numbers, opens the lines through kLinesSpec and
// is given the two message numbers declared in the header.
constexpr tmpl::CopySetSpec kCopy = {kHdrId, kCopyTo, &kLinesSpec, kMsgSetExists, kMsgSetBlank};

// Reading through memcpy works whatever the alignment of the field inside the record image.
int32_t GetInt32(tmpl::ViewInstance* v, int32_t field) {
  int32_t value = 0;
  std::memcpy(&value, tmpl::FieldData(v, field, v->images), sizeof value);
  return value;
}

// KIND2 is written into the same images that KIND is read from; for example, KIND 21 gives KIND2
// 42.
host::Status CalcFields(tmpl::ViewInstance* v) {
  const int32_t twice = GetInt32(v, kKind) * 2;
  std::memcpy(tmpl::FieldData(v, kKind2, v->images), &twice, sizeof twice);
  return host::VIEW_OK;
}

// Only a CMD equal to kCmdCopy does anything, and the copy's status is passed back unchanged; any
// other value, including 0, leaves the instance alone and answers VIEW_OK.
host::Status ProcessEtc(tmpl::ViewInstance* v) {
  int16_t cmd = 0;
  std::memcpy(&cmd, tmpl::FieldData(v, kCmd, v->images), sizeof cmd);
  if (cmd == kCmdCopy) return tmpl::CopySet(v, kCopy);
  return host::VIEW_OK;
}

}  // namespace

// The sum spells out the descriptor's header, detail, hierarchy and on-demand counts below, so
// changing a count without changing the list, or the reverse, stops the build.
static_assert(std::size(kComposites) == 0 + 1 + 0 + 1, "every composite is in one category");

const tmpl::ViewDescriptor kView = {
    .viewId = "QX9980",
    .textBase = kTextBase,
    .build = tmpl::kBuild63A,
    .buildDate = 20140815,
    .level = tmpl::kLevel56A,
    .layer = tmpl::LayerKind::kHeaderLines,
    .flags = tmpl::kViewCheckRights,
    .tables = kTables,
    .tableCount = std::size(kTables),
    .storedTableCount = 1,
    .keys = kKeys,
    .keyCount = std::size(kKeys),
    .attrs = kAttrs,
    .fieldCount = kFieldCount,
    .fieldList = nullptr,
    .composites = kComposites,
    .headerComposites = 0,
    .detailComposites = 1,
    .hierarchyComposites = 0,
    .onDemandComposites = 1,
    .security = tmpl::kDesignerSecurity,
    .securityCount = tmpl::kSecurityListCount,
    .hooks =
        {
            .initNonBlankFields = tmpl::NoHook,
            .putEtc = nullptr,
            .processEtc = ProcessEtc,
            .verifyEtc = tmpl::NoHook,
            .afterOpen = tmpl::NoHook,
            .afterCreate = tmpl::NoHook,
            .calcFields = CalcFields,
        },
};

}  // namespace qxthdr
