// The definition data and the hooks of QX0021 (rpgd_view.h).
#include "rpgd_view.h"

#include <array>
#include <cstring>
#include <iterator>

#include "design/field_table.h"
#include "template/init_verify.h"
#include "template/lookup_record.h"
#include "template/rights.h"
#include "template/viewcalls.h"

namespace qxrpgd {
namespace {

using host::kTypeInt16;
using host::kTypeInt32;
using host::kTypeText;

// Fields of QX0190, as clients number them.
constexpr int32_t kSpecDesc = 2;
constexpr int32_t kSpecActive = 3;
constexpr int32_t kSpecFileName = 68;

constexpr int16_t kActiveValues[] = {0, 1};
constexpr uint16_t kActiveTexts[] = {kTextInactive, kTextInactive + 1};
constexpr tmpl::EditRecord kActive = {'L', std::size(kActiveValues), 0, kActiveValues,
                                      kActiveTexts};
constexpr tmpl::EditRecord kGroupMask = {'M', 1, kMaskGroupId, nullptr, nullptr};
constexpr tmpl::EditRecord kSpecMask = {'M', 1, kMaskReptDefId, nullptr, nullptr};

constexpr uint32_t kFlag10 = tmpl::kAttrStatic10;
constexpr uint32_t kNotEnabled = tmpl::kAttrEnabled;

constexpr auto BuildStored() {
  qxdesign::FieldTableBuilder<kStoredFields> b;
  b.One("GROUPID", kTypeText, 12, 0, &kGroupMask);
  b.One("SEQNO", kTypeInt32, 4);
  b.Audit();
  b.One("REPTDEFID", kTypeText, 12, 0, &kSpecMask);
  b.CheckLast(1, RpgdCheckReptDefId, 0);
  b.One("FILENAME", kTypeText, 255, 0, nullptr, kNotEnabled);
  if (b.count != kStoredFields || b.offset != kRecordLength) throw "QXRPGD layout";
  return b;
}
constexpr auto kStored = BuildStored();
constexpr auto kStoredEntries = kStored.Entries();

constexpr auto BuildCalculated() {
  qxdesign::FieldTableBuilder<kCalcFields> b;
  b.One("DESC", kTypeText, 250, 0, nullptr, kFlag10);
  b.One("SWACTV", kTypeInt16, 2, 0, &kActive, kFlag10);
  b.One("RFILENAME", kTypeText, 120, 0, nullptr, kFlag10);
  if (b.count != kCalcFields || b.offset != kCalcRecordLength) throw "calculated layout";
  return b;
}
constexpr auto kCalc = BuildCalculated();
constexpr auto kCalcEntries = kCalc.Entries();

constexpr host::TableSpec kSpec = {{'Q', 'X', 'R', 'P', 'G', 'D', ' ', ' '},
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

// View fields 1 and 2 are stored fields 0 and 1; 3 and 4 are 6 and 7
// (after the audit stamp); 5..7 the calculated fields.
constexpr auto BuildPlaces() {
  std::array<qxdesign::FieldPlace, kFieldCount + 1> p{};
  p[0] = {-1, 0};
  p[kGroupId] = {0, 0};
  p[kSeqno] = {0, 1};
  p[kReptDefId] = {0, 6};
  p[kFileName] = {0, 7};
  for (int32_t n = kDesc; n <= kFieldCount; ++n) p[n] = {1, n - kDesc};
  return p;
}
constexpr const qxdesign::BuiltField* kBuilt[] = {kStored.fields.data(), kCalc.fields.data()};
constexpr auto kAttrs = qxdesign::BuildAttrs<kFieldCount>(BuildPlaces(), kBuilt, kTextBase + 3);

constexpr tmpl::CompositeEntry kComposites[] = {
    {"QX0020", 0, 0, 0},     // 0 the group (header)
    {"QX0190", 0x40, 0, 0},  // 1 report specifications
};
static_assert(std::size(kComposites) == kCompositeCount, "composite list");

}  // namespace

host::Status RpgdCheckReptDefId(tmpl::ViewInstance* v, int32_t, const void* value) {
  const tmpl::LookupSpec spec = {
      kReportSpecs, 1, 12, static_cast<const char*>(value), "Statement Code", 1, 1, 0, 0, 0};
  if (tmpl::VerifyLookup(v, spec)) return host::VIEW_OK;
  return host::isError(v->call.eValidation) ? v->call.eValidation : host::VIEW_CHECK_FAILED;
}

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

host::Status RpgdPutEtc(tmpl::ViewInstance* v, int32_t field, const void*, uint16_t) {
  if (field == kReptDefId && v->call.valueChanged) return rpgdCalcReportFields(v);
  return host::VIEW_OK;
}

const tmpl::ViewDescriptor kView = {
    .viewId = "QX0021",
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
              .putEtc = RpgdPutEtc,
              .processEtc = tmpl::NoHook,
              .verifyEtc = tmpl::NoHook,
              .afterOpen = tmpl::NoHook,
              .afterCreate = tmpl::NoHook,
              .calcFields = rpgdCalcReportFields},
};

}  // namespace qxrpgd
