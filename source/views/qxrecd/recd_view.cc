// The definition data and the hooks of QX0041 (recd_view.h).
#include "recd_view.h"

#include <cstring>
#include <iterator>

#include "design/setup_view.h"
#include "template/lookup_record.h"
#include "template/rights.h"
#include "template/viewcalls.h"

namespace qxrecd {
namespace {

using host::kTypeInt16;
using host::kTypeText;

// Fields of QX0035, as clients number them.
constexpr int32_t kRecpName = 2;
// The numbers 2, 3 and 7 match QX0035's own Field enum (kName, kSwactv, kAddress). The lookup
// reads these fields from the recipient composite.
constexpr int32_t kRecpActive = 3;
constexpr int32_t kRecpAddress = 7;

constexpr tmpl::EditRecord kGroupMask = qxdesign::MaskOf(kMaskGroupId);
constexpr tmpl::EditRecord kRecpMask = qxdesign::MaskOf(kMaskRecpId);

constexpr uint32_t kFlag10 = tmpl::kAttrStatic10;

// Builds the stored table at compile time: the group line's key fields, then RECPID at offset 40,
// ending at 40 + 12 = 52. The throw happens during constant evaluation, so any layout that is not
// 7 fields in 52 bytes stops the build.
constexpr auto BuildStored() {
  qxdesign::FieldTableBuilder<kStoredFields> b;
  qxdesign::GroupLineKey(b, &kGroupMask);
  b.One("RECPID", kTypeText, 12, 0, &kRecpMask);
  if (b.count != kStoredFields || b.offset != kRecordLength) throw "QXRECD layout";
  return b;
}
constexpr auto kStored = BuildStored();
constexpr auto kStoredEntries = kStored.Entries();

// The three calculated fields, 60 + 50 + 2 = 112 bytes, all carry kAttrStatic10. SWACTV uses the
// two-entry list that starts at kTextInactive.
constexpr auto BuildCalculated() {
  qxdesign::FieldTableBuilder<kCalcFields> b;
  b.One("NAME", kTypeText, 60, 0, nullptr, kFlag10);
  b.One("ADDRESS", kTypeText, 50, 0, nullptr, kFlag10);
  b.One("SWACTV", kTypeInt16, 2, 0, &qxdesign::SwitchList<kTextInactive>::kList, kFlag10);
  if (b.count != kCalcFields || b.offset != kCalcRecordLength) throw "calculated layout";
  return b;
}
constexpr auto kCalc = BuildCalculated();
constexpr auto kCalcEntries = kCalc.Entries();

constexpr host::TableSpec kSpec = qxdesign::StoredTableSpec("QXRECD", kStored, 1, 2);
constexpr host::TableSpec kCalcSpec = qxdesign::CalcTableSpec(kCalc);
constexpr auto kKeySpec = qxdesign::FirstFieldsKeySpec<2>();  // GROUPID, SEQNO, unique

constexpr tmpl::TableDef kTables[] = {
    {&kSpec, kStoredEntries.data(), kKeySpec.data(), kKeySpec.size()},
    {&kCalcSpec, kCalcEntries.data(), nullptr, 0},
};

// The view's only key has two segments, GROUPID then SEQNO; kTextBase + 2 is its text.
constexpr tmpl::ViewKey kKeys[] = {
    {static_cast<uint16_t>(kTextBase + 2), 2, {kGroupId, kSeqno}},
};

// View fields 1 and 2 are the key; 3 follows the audit stamp; 4..6 the
// calculated fields.
constexpr const qxdesign::BuiltField* kBuilt[] = {kStored.fields.data(), kCalc.fields.data()};
// The same kTextBase + 3 is passed to ExpectSoundDefinition in the definition test.
constexpr auto kAttrs = qxdesign::BuildAttrs<kFieldCount>(
    qxdesign::SetupPlaces<kFieldCount>(2, kRecpId), kBuilt, kTextBase + 3);

// The order must match the Composite enum, because kRecipients (1) is the index
// recdCalcRecipientFields passes to the lookup.
constexpr tmpl::CompositeEntry kComposites[] = {
    {"QX0040", 0, 0, 0},     // 0 the group (header)
    {"QX0035", 0x40, 0, 0},  // 1 recipients
};
static_assert(std::size(kComposites) == kCompositeCount, "composite list");

}  // namespace

// CopyFromLookup copies NAME, ADDRESS and SWACTV from the recipient that RECPID names, through
// composite 1. On an error, or when the recipient is found, its status is returned as is.
// Otherwise SWACTV is set to 1 in the current image. For example, a line whose recipient was
// deleted reads active, with NAME and ADDRESS as the lookup left them.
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
  // Only a put that changed RECPID triggers the lookup; every other put returns VIEW_OK without
  // recalculating.
  if (field == kRecpId && v->call.valueChanged) return recdCalcRecipientFields(v);
  return host::VIEW_OK;
}

const tmpl::ViewDescriptor kView = qxdesign::SetupDescriptor({
    .viewId = "QX0041",
    .textBase = kTextBase,
    .layer = tmpl::LayerKind::kDetail,
    // The lines refuse what their header would refuse the same user.
    .flags = tmpl::kViewCheckRights,
    .tables = kTables,
    .keys = kKeys,
    .attrs = kAttrs,
    .composites = kComposites,
    .headerComposites = 1,
    .security = tmpl::kSetupSecurity,
    .hooks = {.putEtc = RecdPutEtc, .calcFields = recdCalcRecipientFields},
});

}  // namespace qxrecd
