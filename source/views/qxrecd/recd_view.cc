// The definition data and the hooks of QX0041 (recd_view.h).
#include "recd_view.h"

#include <array>
#include <cstring>
#include <iterator>

#include "design/field_table.h"
#include "template/lookup_record.h"
#include "template/rights.h"
#include "template/viewcalls.h"

namespace qxrecd {
namespace {

using host::kTypeInt16;
using host::kTypeInt32;
using host::kTypeText;

// Fields of QX0035, as clients number them.
constexpr int32_t kRecpName = 2;
constexpr int32_t kRecpActive = 3;
constexpr int32_t kRecpAddress = 7;

constexpr int16_t kActiveValues[] = {0, 1};
constexpr uint16_t kActiveTexts[] = {kTextInactive, kTextInactive + 1};
constexpr tmpl::EditRecord kActive = {'L', std::size(kActiveValues), 0, kActiveValues,
                                      kActiveTexts};
constexpr tmpl::EditRecord kGroupMask = {'M', 1, kMaskGroupId, nullptr, nullptr};
constexpr tmpl::EditRecord kRecpMask = {'M', 1, kMaskRecpId, nullptr, nullptr};

constexpr uint32_t kFlag10 = tmpl::kAttrStatic10;

constexpr auto BuildStored() {
  qxdesign::FieldTableBuilder<kStoredFields> b;
  b.One("GROUPID", kTypeText, 12, 0, &kGroupMask);
  b.One("SEQNO", kTypeInt32, 4);
  b.Audit();
  b.One("RECPID", kTypeText, 12, 0, &kRecpMask);
  if (b.count != kStoredFields || b.offset != kRecordLength) throw "QXRECD layout";
  return b;
}
constexpr auto kStored = BuildStored();
constexpr auto kStoredEntries = kStored.Entries();

constexpr auto BuildCalculated() {
  qxdesign::FieldTableBuilder<kCalcFields> b;
  b.One("NAME", kTypeText, 60, 0, nullptr, kFlag10);
  b.One("ADDRESS", kTypeText, 50, 0, nullptr, kFlag10);
  b.One("SWACTV", kTypeInt16, 2, 0, &kActive, kFlag10);
  if (b.count != kCalcFields || b.offset != kCalcRecordLength) throw "calculated layout";
  return b;
}
constexpr auto kCalc = BuildCalculated();
constexpr auto kCalcEntries = kCalc.Entries();

constexpr host::TableSpec kSpec = {{'Q', 'X', 'R', 'E', 'C', 'D', ' ', ' '},
                                   kRecordLength,
                                   kStoredFields,
                                   1,
                                   host::kTableStored,
                                   2,
                                   0};
constexpr host::TableSpec kCalcSpec = {{' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '},
                                       kCalcRecordLength,
                                       kCalcFields,
                                       0,
                                       host::kTableCalculated,
                                       0,
                                       0};

// Key 0: GROUPID, SEQNO (field indexes 0 and 1), unique.
constexpr uint16_t kKeySpec[] = {0, 2, 0, 1};

constexpr tmpl::TableDef kTables[] = {
    {&kSpec, kStoredEntries.data(), kKeySpec, std::size(kKeySpec)},
    {&kCalcSpec, kCalcEntries.data(), nullptr, 0},
};

constexpr tmpl::ViewKey kKeys[] = {
    {static_cast<uint16_t>(kTextBase + 2), 2, {kGroupId, kSeqno}},
};

// View fields 1 and 2 are stored fields 0 and 1; 3 is 6 (after the audit
// stamp); 4..6 the calculated fields.
constexpr auto BuildPlaces() {
  std::array<qxdesign::FieldPlace, kFieldCount + 1> p{};
  p[0] = {-1, 0};
  p[kGroupId] = {0, 0};
  p[kSeqno] = {0, 1};
  p[kRecpId] = {0, 6};
  for (int32_t n = kName; n <= kFieldCount; ++n) p[n] = {1, n - kName};
  return p;
}
constexpr const qxdesign::BuiltField* kBuilt[] = {kStored.fields.data(), kCalc.fields.data()};
constexpr auto kAttrs = qxdesign::BuildAttrs<kFieldCount>(BuildPlaces(), kBuilt, kTextBase + 3);

constexpr tmpl::CompositeEntry kComposites[] = {
    {"QX0040", 0, 0, 0},     // 0 the group (header)
    {"QX0035", 0x40, 0, 0},  // 1 recipients
};
static_assert(std::size(kComposites) == kCompositeCount, "composite list");

}  // namespace

host::Status recdCalcRecipientFields(tmpl::ViewInstance* v) {
  static constexpr tmpl::LookupCopy kCopies[] = {
      {kRecpName, kName, 60}, {kRecpAddress, kAddress, 50}, {kRecpActive, kSwactv, 2}};
  bool found = false;
  const host::Status s = tmpl::CopyFromLookup(v, kRecipients, kRecpId, kCopies, std::size(kCopies),
                                              kName, kSwactv, &found);
  if (host::isError(s) || found) return s;
  const int16_t active = 1;
  std::memcpy(tmpl::FieldData(v, kSwactv, v->images), &active, sizeof active);
  return s;
}

host::Status RecdPutEtc(tmpl::ViewInstance* v, int32_t field, const void*, uint16_t) {
  if (field == kRecpId && v->call.valueChanged) return recdCalcRecipientFields(v);
  return host::VIEW_OK;
}

const tmpl::ViewDescriptor kView = {
    .viewId = "QX0041",
    .textBase = kTextBase,
    .build = tmpl::kBuild63A,
    .buildDate = 20140815,
    .level = tmpl::kLevel56A,
    .layer = tmpl::LayerKind::kDetail,
    // The lines refuse what their header would refuse the same user.
    .flags = tmpl::kViewCheckRights,
    .tables = kTables,
    .tableCount = std::size(kTables),
    .storedTableCount = 1,
    .keys = kKeys,
    .keyCount = std::size(kKeys),
    .attrs = kAttrs.data(),
    .fieldCount = kFieldCount,
    .fieldList = nullptr,
    .composites = kComposites,
    .headerComposites = 1,
    .detailComposites = 0,
    .hierarchyComposites = 0,
    .onDemandComposites = kCompositeCount - 1,
    .security = tmpl::kSetupSecurity,
    .securityCount = std::size(tmpl::kSetupSecurity),
    .hooks = {.initNonBlankFields = tmpl::NoHook,
              .putEtc = RecdPutEtc,
              .processEtc = tmpl::NoHook,
              .verifyEtc = tmpl::NoHook,
              .afterOpen = tmpl::NoHook,
              .afterCreate = tmpl::NoHook,
              .calcFields = recdCalcRecipientFields},
};

}  // namespace qxrecd
