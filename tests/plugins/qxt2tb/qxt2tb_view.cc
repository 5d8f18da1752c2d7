// The definition data of QX9985 (qxt2tb_view.h).
#include "qxt2tb_view.h"

#include <cstring>
#include <iterator>

#include "design/field_table.h"
#include "host/session.h"
#include "template/field_access.h"
#include "template/instance.h"
#include "template/records.h"

namespace qxt2tb {
namespace {

using host::FieldEntry;
using host::TableSpec;

// QXT2A's record is CODE at byte 0, the audit stamp, then DESCR and CATEGORY. The asserts below
// pin DESCR at byte 32, so the stamp fills bytes 8 to 31. kAttrs puts DESCR at table field 5, so
// Audit adds entries 1 to 4.
constexpr auto kFieldTableA = [] {
  qxdesign::FieldTableBuilder<7> b;
  b.One("CODE", host::kTypeText, 8);
  b.Audit();
  b.One("DESCR", host::kTypeText, 30);
  b.One("CATEGORY", host::kTypeText, 4);
  return b.Entries();
}();
// QXT2B opens the same way, with its own CODE and the stamp, so NOTE lands at byte 32 and table
// field 5, the places DESCR has in QXT2A.
constexpr auto kFieldTableB = [] {
  qxdesign::FieldTableBuilder<7> b;
  b.One("CODE", host::kTypeText, 8);
  b.Audit();
  b.One("NOTE", host::kTypeText, 20);
  b.One("AMOUNT", host::kTypeDecimal, 10, 2);
  return b.Entries();
}();
constexpr const FieldEntry* kFieldsA = kFieldTableA.data();
constexpr const FieldEntry* kFieldsB = kFieldTableB.data();
constexpr uint16_t kCountA = kFieldTableA.size();
constexpr uint16_t kCountB = kFieldTableB.size();
using qxdesign::FieldOffset;
// The header's offset constants are checked against what the builder lays out, so a size changed
// in only one place fails the build.
static_assert(FieldOffset(kFieldTableA, "DESCR") == kOffADescr &&
                  FieldOffset(kFieldTableA, "CATEGORY") == kOffACategory &&
                  FieldOffset(kFieldTableB, "NOTE") == kOffBNote &&
                  FieldOffset(kFieldTableB, "AMOUNT") == kOffBAmount,
              "QXT2A and QXT2B field places");
// A record ends after its last field: 62 + 4 = 66 here, and 52 + 10 = 62 for QXT2B on the next
// line.
static_assert(kOffACategory + 4 == kRecordLengthA, "QXT2A record length");
static_assert(kOffBAmount + 10 == kRecordLengthB, "QXT2B record length");
// Of the 14 table entries, the four stamp entries of each table (8) and QXT2B's copy of CODE (1)
// are not view fields, which leaves 5.
static_assert(kCountA + kCountB - 8 - 1 == kFieldCount, "view fields of the two tables");

constexpr TableSpec kSpecA = {
    {'Q', 'X', 'T', '2', 'A', ' ', ' ', ' '}, kRecordLengthA, kCountA, 2, host::kTableStored, 1, 0};
constexpr TableSpec kSpecB = {
    {'Q', 'X', 'T', '2', 'B', ' ', ' ', ' '}, kRecordLengthB, kCountB, 1, host::kTableStored, 1, 0};

// QXT2A key 0: CODE; key 1: CATEGORY, CODE. QXT2B key 0: CODE.
constexpr uint16_t kKeySpecA[] = {0, 1, 0, 0, 2, 6, 0};
// Each key is a leading 0, its segment count, then table field indexes: here one segment, field 0
// (CODE). In kKeySpecA, key 1 lists field 6 (CATEGORY) before field 0.
constexpr uint16_t kKeySpecB[] = {0, 1, 0};

// The position in this list is the table index that kAttrs uses through kTableA = 0 and kTableB =
// 1.
constexpr tmpl::TableDef kTables[] = {
    {&kSpecA, kFieldsA, kKeySpecA, sizeof kKeySpecA / sizeof kKeySpecA[0]},
    {&kSpecB, kFieldsB, kKeySpecB, sizeof kKeySpecB / sizeof kKeySpecB[0]},
};

constexpr tmpl::ViewKey kKeys[] = {
    {static_cast<uint16_t>(kTextBase + 2), 1, {kCode}},
    {static_cast<uint16_t>(kTextBase + 3), 2, {kCategory, kCode}},
};

// Field labels follow the two key labels 9902 and 9903: CODE gets 9904 and AMOUNT 9908.
constexpr uint16_t Label(int32_t field) { return static_cast<uint16_t>(kTextBase + 3 + field); }

// Indexed by view field number, so entry 0 is a placeholder with table -1. Each entry gives the
// label, the table index and that table's field index.
constexpr tmpl::FieldAttr kAttrs[] = {
    {0, -1, 0, nullptr, nullptr, 0, 0},                      // sentinel
    {Label(kCode), kTableA, 0, nullptr, nullptr, 0, 0},      // CODE
    {Label(kDescr), kTableA, 5, nullptr, nullptr, 0, 0},     // DESCR
    {Label(kCategory), kTableA, 6, nullptr, nullptr, 0, 0},  // CATEGORY
    {Label(kNote), kTableB, 5, nullptr, nullptr, 0, 0},      // NOTE
    {Label(kAmount), kTableB, 6, nullptr, nullptr, 0, 0},    // AMOUNT
};
static_assert(sizeof kAttrs / sizeof kAttrs[0] == kFieldCount + 1, "one attribute per field");

host::Status PutText(tmpl::ViewInstance* v, int32_t field, const char* text) {
  return tmpl::genPut(v, field, text, static_cast<int32_t>(std::strlen(text)), false);
}

// The after-create hook: the predefined record, inserted into both tables
// in the create's transaction.
host::Status CreateDefaults(tmpl::ViewInstance* v) {
  // Each step runs only while the ones before it answered 0, so the first failure is returned and
  // nothing is inserted after a failed put. AMOUNT is never put.
  host::Status s = PutText(v, kCode, kDefaultCode);
  if (s == 0) s = PutText(v, kDescr, "Predefined record");
  if (s == 0) s = PutText(v, kCategory, "GEN");
  if (s == 0) s = PutText(v, kNote, "Predefined");
  if (s == 0) s = tmpl::xxxInsert(v);
  // The refusal is decided only after a successful insert, so the failing user's create has
  // reached the insert before it answers VIEW_REFUSED.
  if (s == 0 && host::sessionUser(v->hpib) == kFailUser) s = host::VIEW_REFUSED;
  return s;
}

}  // namespace

const tmpl::ViewDescriptor kView = {
    .viewId = "QX9985",
    .textBase = kTextBase,
    .build = tmpl::kBuild64A,
    .buildDate = 20170328,
    .level = tmpl::kLevel56A,
    .layer = tmpl::LayerKind::kTwoTable,
    .flags = tmpl::kViewDirtyInline,
    .tables = kTables,
    .tableCount = std::size(kTables),
    .storedTableCount = 2,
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
            .afterCreate = CreateDefaults,
        },
};

}  // namespace qxt2tb
