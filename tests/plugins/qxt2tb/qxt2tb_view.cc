// The definition data of QX9985 (qxt2tb_view.h).
#include "qxt2tb_view.h"

#include <cstring>
#include <iterator>

#include "host/session.h"
#include "template/field_access.h"
#include "template/instance.h"
#include "template/records.h"

namespace qxt2tb {
namespace {

using host::FieldEntry;
using host::TableSpec;

#define AUDIT_FIELDS                                                                     \
  {{'A', 'U', 'D', 'T', 'D', 'A', 'T', 'E', ' ', ' '}, 8, 5, host::kTypeDate, 0},        \
      {{'A', 'U', 'D', 'T', 'T', 'I', 'M', 'E', ' ', ' '}, 13, 5, host::kTypeTime, 0},   \
      {{'A', 'U', 'D', 'T', 'U', 'S', 'E', 'R', ' ', ' '}, 18, 8, host::kTypeText, 0}, { \
    {'A', 'U', 'D', 'T', 'O', 'R', 'G', ' ', ' ', ' '}, 26, 6, host::kTypeText, 0        \
  }

constexpr FieldEntry kFieldsA[] = {
    {{'C', 'O', 'D', 'E', ' ', ' ', ' ', ' ', ' ', ' '}, kOffACode, 8, host::kTypeText, 0},
    AUDIT_FIELDS,
    {{'D', 'E', 'S', 'C', 'R', ' ', ' ', ' ', ' ', ' '}, kOffADescr, 30, host::kTypeText, 0},
    {{'C', 'A', 'T', 'E', 'G', 'O', 'R', 'Y', ' ', ' '}, kOffACategory, 4, host::kTypeText, 0},
};
constexpr FieldEntry kFieldsB[] = {
    {{'C', 'O', 'D', 'E', ' ', ' ', ' ', ' ', ' ', ' '}, kOffBCode, 8, host::kTypeText, 0},
    AUDIT_FIELDS,
    {{'N', 'O', 'T', 'E', ' ', ' ', ' ', ' ', ' ', ' '}, kOffBNote, 20, host::kTypeText, 0},
    {{'A', 'M', 'O', 'U', 'N', 'T', ' ', ' ', ' ', ' '}, kOffBAmount, 10, host::kTypeDecimal, 2},
};
#undef AUDIT_FIELDS
constexpr uint16_t kCountA = sizeof kFieldsA / sizeof kFieldsA[0];
constexpr uint16_t kCountB = sizeof kFieldsB / sizeof kFieldsB[0];
static_assert(kOffACategory + 4 == kRecordLengthA, "QXT2A record length");
static_assert(kOffBAmount + 10 == kRecordLengthB, "QXT2B record length");
static_assert(kCountA + kCountB - 8 - 1 == kFieldCount, "view fields of the two tables");

constexpr TableSpec kSpecA = {
    {'Q', 'X', 'T', '2', 'A', ' ', ' ', ' '}, kRecordLengthA, kCountA, 2, host::kTableStored, 1, 0};
constexpr TableSpec kSpecB = {
    {'Q', 'X', 'T', '2', 'B', ' ', ' ', ' '}, kRecordLengthB, kCountB, 1, host::kTableStored, 1, 0};

// QXT2A key 0: CODE; key 1: CATEGORY, CODE. QXT2B key 0: CODE.
constexpr uint16_t kKeySpecA[] = {0, 1, 0, 0, 2, 6, 0};
constexpr uint16_t kKeySpecB[] = {0, 1, 0};

constexpr tmpl::TableDef kTables[] = {
    {&kSpecA, kFieldsA, kKeySpecA, sizeof kKeySpecA / sizeof kKeySpecA[0]},
    {&kSpecB, kFieldsB, kKeySpecB, sizeof kKeySpecB / sizeof kKeySpecB[0]},
};

constexpr tmpl::ViewKey kKeys[] = {
    {static_cast<uint16_t>(kTextBase + 2), 1, {kCode}},
    {static_cast<uint16_t>(kTextBase + 3), 2, {kCategory, kCode}},
};

constexpr uint16_t Label(int32_t field) { return static_cast<uint16_t>(kTextBase + 3 + field); }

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
  host::Status s = PutText(v, kCode, kDefaultCode);
  if (s == 0) s = PutText(v, kDescr, "Predefined record");
  if (s == 0) s = PutText(v, kCategory, "GEN");
  if (s == 0) s = PutText(v, kNote, "Predefined");
  if (s == 0) s = tmpl::xxxInsert(v);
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
