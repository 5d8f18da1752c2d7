// The definition data and the hooks of QX0021 (rpgd_view.h).
#include "rpgd_view.h"

#include <cstring>
#include <iterator>

#include "design/setup_view.h"
#include "template/init_verify.h"
#include "template/lookup_record.h"
#include "template/rights.h"
#include "template/viewcalls.h"

namespace qxrpgd {
namespace {

using host::kTypeInt16;
using host::kTypeText;

// Fields of QX0190, as clients number them.
constexpr int32_t kSpecDesc = 2;
constexpr int32_t kSpecActive = 3;
constexpr int32_t kSpecFileName = 68;

// The edit masks of the group id and the report specification id; the builders below keep their
// addresses, so they must be constants that live as long as the tables.
constexpr tmpl::EditRecord kGroupMask = qxdesign::MaskOf(kMaskGroupId);
constexpr tmpl::EditRecord kSpecMask = qxdesign::MaskOf(kMaskReptDefId);

constexpr uint32_t kFlag10 = tmpl::kAttrStatic10;
constexpr uint32_t kNotEnabled = tmpl::kAttrEnabled;

// Builds the stored layout at compile time: the group-line key fields, REPTDEFID with
// RpgdCheckReptDefId as its check, then FILENAME. Throwing inside a constant expression makes the
// build fail if the field count or record length drifts from kStoredFields or kRecordLength.
constexpr auto BuildStored() {
  qxdesign::FieldTableBuilder<kStoredFields> b;
  qxdesign::GroupLineKey(b, &kGroupMask);
  b.One("REPTDEFID", kTypeText, 12, 0, &kSpecMask);
  b.CheckLast(1, RpgdCheckReptDefId, 0);
  b.One("FILENAME", kTypeText, 255, 0, nullptr, kNotEnabled);
  if (b.count != kStoredFields || b.offset != kRecordLength) throw "QXRPGD layout";
  return b;
}
constexpr auto kStored = BuildStored();
constexpr auto kStoredEntries = kStored.Entries();

// The calculated fields filled from the report specification; their lengths 250, 2 and 120 are the
// same as the copy lengths in rpgdCalcReportFields.
constexpr auto BuildCalculated() {
  qxdesign::FieldTableBuilder<kCalcFields> b;
  b.One("DESC", kTypeText, 250, 0, nullptr, kFlag10);
  b.One("SWACTV", kTypeInt16, 2, 0, &qxdesign::SwitchList<kTextInactive>::kList, kFlag10);
  b.One("RFILENAME", kTypeText, 120, 0, nullptr, kFlag10);
  if (b.count != kCalcFields || b.offset != kCalcRecordLength) throw "calculated layout";
  return b;
}
constexpr auto kCalc = BuildCalculated();
constexpr auto kCalcEntries = kCalc.Entries();

constexpr host::TableSpec kSpec = qxdesign::StoredTableSpec("QXRPGD", kStored, 1, 2);
constexpr host::TableSpec kCalcSpec = qxdesign::CalcTableSpec(kCalc);
constexpr auto kKeySpec = qxdesign::FirstFieldsKeySpec<2>();  // GROUPID, SEQNO, unique

constexpr tmpl::TableDef kTables[] = {
    {&kSpec, kStoredEntries.data(), kKeySpec.data(), kKeySpec.size()},
    {&kCalcSpec, kCalcEntries.data(), nullptr, 0},
};

constexpr tmpl::ViewKey kKeys[] = {
    {static_cast<uint16_t>(kTextBase + 2), 2, {kGroupId, kSeqno}},
};

// View fields 1 and 2 are the key; 3 and 4 follow the audit stamp; 5..7
// the calculated fields.
constexpr const qxdesign::BuiltField* kBuilt[] = {kStored.fields.data(), kCalc.fields.data()};
constexpr auto kAttrs = qxdesign::BuildAttrs<kFieldCount>(
    qxdesign::SetupPlaces<kFieldCount>(2, kFileName), kBuilt, kTextBase + 3);

constexpr tmpl::CompositeEntry kComposites[] = {
    {"QX0020", 0, 0, 0},     // 0 the group (header)
    {"QX0190", 0x40, 0, 0},  // 1 report specifications
};
// Fails the build if a composite is added or removed without kCompositeCount following it.
static_assert(std::size(kComposites) == kCompositeCount, "composite list");

}  // namespace

// Verifies the 12-character value against the report specifications composite. On no match it
// returns the validation status the lookup left in v->call.eValidation if that is an error, and
// VIEW_CHECK_FAILED otherwise.
host::Status RpgdCheckReptDefId(tmpl::ViewInstance* v, int32_t, const void* value) {
  const tmpl::LookupSpec spec = {
      kReportSpecs, 1, 12, static_cast<const char*>(value), "Statement Code", 1, 1, 0, 0, 0};
  if (tmpl::VerifyLookup(v, spec)) return host::VIEW_OK;
  return host::isError(v->call.eValidation) ? v->call.eValidation : host::VIEW_CHECK_FAILED;
}

// Copies DESC, RFILENAME and SWACTV from the specification row that REPTDEFID names, reading
// QX0190 fields 2, 68 and 3. An error or a found row returns the lookup's status unchanged; when
// no row is found, SWACTV in the current images is set to 1.
host::Status rpgdCalcReportFields(tmpl::ViewInstance* v) {
  static constexpr tmpl::LookupCopy kCopies[] = {
      {kSpecDesc, kDesc, 250}, {kSpecFileName, kRFileName, 120}, {kSpecActive, kSwactv, 2}};
  bool found = false;
  const host::Status s = tmpl::CopyFromLookup(v, kReportSpecs, kReptDefId, kCopies,
                                              std::size(kCopies), kDesc, kRFileName, &found);
  if (host::isError(s) || found) return s;
  const int16_t active = 1;
  std::memcpy(tmpl::FieldData(v, kSwactv, v->images), &active, sizeof active);
  return s;
}

// Recomputes the calculated fields only when REPTDEFID is put with a changed value; all other puts
// pass through.
host::Status RpgdPutEtc(tmpl::ViewInstance* v, int32_t field, const void*, uint16_t) {
  if (field == kReptDefId && v->call.valueChanged) return rpgdCalcReportFields(v);
  return host::VIEW_OK;
}

// headerComposites of 1 makes the first composite, QX0020, the header these detail lines belong
// to.
const tmpl::ViewDescriptor kView = qxdesign::SetupDescriptor({
    .viewId = "QX0021",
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
    .hooks = {.putEtc = RpgdPutEtc, .calcFields = rpgdCalcReportFields},
});

}  // namespace qxrpgd
