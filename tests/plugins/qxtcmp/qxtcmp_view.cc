// The definition data and the put hook of QX9970 (qxtcmp_view.h).
#include "qxtcmp_view.h"

#include <cstring>
#include <iterator>

#include "design/field_table.h"
#include "template/composites.h"
#include "template/instance.h"
#include "template/viewcalls.h"

namespace qxtcmp {
namespace {

using host::FieldEntry;
using host::TableSpec;

// Record image of QXTCMP (56 bytes): CODE, the audit stamp, then the data.
constexpr auto kFieldTable = [] {
  // Nine entries: CODE, the four audit-stamp fields that Audit() adds, then the four data fields.
  // Table indexes therefore run CODE 0, stamp 1 to 4, LOOKUP 5 through LKCODE 8.
  qxdesign::FieldTableBuilder<9> b;
  b.One("CODE", host::kTypeText, 6);
  b.Audit();
  b.One("LOOKUP", host::kTypeText, 6);
  b.One("CMPNO", host::kTypeInt32, 4);
  b.One("CMPINFO", host::kTypeInt32, 4);
  b.One("LKCODE", host::kTypeText, 6);
  return b.Entries();
}();
constexpr const FieldEntry* kFields = kFieldTable.data();
// Sum of the field sizes: 6 + 24 (stamp) + 6 + 4 + 4 + 6 = 50.
constexpr uint16_t kRecordLength = 50;
constexpr uint16_t kTableFields = kFieldTable.size();

constexpr TableSpec kSpec = {{'Q', 'X', 'T', 'C', 'M', 'P', ' ', ' '},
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

constexpr tmpl::ViewKey kKeys[] = {
    {static_cast<uint16_t>(kTextBase + 2), 1, {kCode}},
};

// The key name takes kTextBase + 2 (9972), so field labels run from 9973 for CODE to 9977 for
// LKCODE.
constexpr uint16_t Label(int32_t field) { return static_cast<uint16_t>(kTextBase + 2 + field); }

// The put hook: the composite work behind LOOKUP and CMPNO.
host::Status PutEtc(tmpl::ViewInstance* v, int32_t field, const void* value, uint16_t size);

// Indexed by view field number, hence the sentinel at 0. The second value picks table 0, and the
// third is the field's index in kFieldTable, skipping the stamp at 1 to 4.
constexpr tmpl::FieldAttr kAttrs[] = {
    {0, -1, 0, nullptr, nullptr, 0, 0},               // sentinel
    {Label(kCode), 0, 0, nullptr, nullptr, 0, 0},     // CODE
    {Label(kLookup), 0, 5, nullptr, nullptr, 0, 0},   // LOOKUP
    {Label(kCmpNo), 0, 6, nullptr, nullptr, 0, 0},    // CMPNO
    {Label(kCmpInfo), 0, 7, nullptr, nullptr, 0, 0},  // CMPINFO
    {Label(kLkCode), 0, 8, nullptr, nullptr, 0, 0},   // LKCODE
};
static_assert(sizeof kAttrs / sizeof kAttrs[0] == kFieldCount + 1, "one attribute per field");

// The order must match the Composite enum, since PutEtc indexes v->composites with those values.
// Entry 6 names the same ID as entry 4 but asks for open by ID and a subscription.
constexpr tmpl::CompositeEntry kComposites[] = {
    {"QX9990", 0, 0, 0},                // 0 detail
    {"QX9990", kEntryOpenFlags, 0, 0},  // 1 lookup
    {"QX9971", kEntryOpenFlags, 0, 0},  // 2 not registered
    {"QX9981", kEntryOpenFlags, 0, 0},  // 3 no template version
    {"QX9982", kEntryOpenFlags, 0, 0},  // 4 template version given
    {"QX9983", kEntryOpenFlags, 0, 0},  // 5 scripted by the tests
    {"QX9982", kEntryOpenFlags, 0, tmpl::kCmpOpenById | tmpl::kCmpSubscribe},  // 6 by ID
};
static_assert(sizeof kComposites / sizeof kComposites[0] == kCompositeCount, "composite list");

// Overwrites the 4-byte CMPINFO in the view's record image with info.
void SetInfo(tmpl::ViewInstance* v, int32_t info) {
  std::memcpy(tmpl::FieldData(v, kCmpInfo, v->images), &info, sizeof info);
}

host::Status PutEtc(tmpl::ViewInstance* v, int32_t field, const void* value, uint16_t size) {
  // LOOKUP opens composite 1, puts the value into its field 1, then copies 6 bytes of that field
  // back into LKCODE; any failing step returns its status at once.
  if (field == kLookup) {
    host::Status s = tmpl::OpenComposite(v, kLookupView);
    if (host::isError(s)) return s;
    const tmpl::CompositeSlot& lookup = v->composites[kLookupView];
    s = tmpl::viewExtendedPut(lookup, 1, value, size, false);
    if (host::isError(s)) return s;
    return tmpl::viewExtendedGet(lookup, 1, tmpl::FieldData(v, kLkCode, v->images), 6);
  }
  if (field != kCmpNo) return host::VIEW_OK;
  int32_t c = 0;
  std::memcpy(&c, value, sizeof c);
  // The open is tried before c is range-checked. CMPINFO is then set to -1, so every return before
  // a later SetInfo reports no view: for example, c = 9 leaves -1 and returns the open's status.
  // The range check below guards the v->composites[c] index.
  const host::Status s = tmpl::OpenComposite(v, c);
  SetInfo(v, -1);
  if (host::isError(s) || c < 0 || c >= kCompositeCount) return s;
  const tmpl::CompositeSlot& slot = v->composites[c];
  if (slot.view == nullptr) return s;
  // The scripted composite reports its stub flag instead of a read field.
  if (c == kScripted) {
    SetInfo(v, v->stubFlags[c]);
    return s;
  }
  // CMPINFO becomes 0 before the read, so it stays 0 even when reading CODE fails. The read only
  // tests that the slot answers; its bytes are dropped and its status is returned.
  if (c == kDetail || c == kLookupView) {
    SetInfo(v, 0);
    char code[6];
    return tmpl::viewExtendedGet(slot, 1, code, sizeof code);
  }
  // The remaining slots hold raw test views: field 7 fills CMPINFO only if the read succeeds,
  // otherwise -1 stays.
  int32_t flags = 0;
  const host::Status g = tmpl::viewExtendedGet(slot, kRawFlagsField, &flags, sizeof flags);
  if (!host::isError(g)) SetInfo(v, flags);
  return g;
}

}  // namespace

// The sum mirrors the descriptor's header, detail, hierarchy and on-demand counts (0, 1, 0, 6).
static_assert(std::size(kComposites) == 0 + 1 + 0 + kCompositeCount - 1,
              "every composite is in one category");

const tmpl::ViewDescriptor kView = {
    .viewId = "QX9970",
    .textBase = kTextBase,
    .build = tmpl::kBuild63A,
    .buildDate = 20140815,
    .level = tmpl::kLevel56A,
    .layer = tmpl::LayerKind::kHeader,
    .flags = 0,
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
    .onDemandComposites = kCompositeCount - 1,
    .security = nullptr,
    .securityCount = 0,
    .hooks =
        {
            .initNonBlankFields = tmpl::NoHook,
            .putEtc = PutEtc,
            .processEtc = tmpl::NoHook,
            .verifyEtc = tmpl::NoHook,
            .afterOpen = tmpl::NoHook,
            .afterCreate = tmpl::NoHook,
        },
};

}  // namespace qxtcmp
