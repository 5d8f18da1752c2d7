// The definition data of QX0011 (coyd_view.h).
#include "coyd_view.h"

#include <iterator>

#include "coyd_hooks.h"
#include "design/setup_view.h"
#include "template/rights.h"

namespace qxcoyd {
namespace {

using host::kTypeDate;
using host::kTypeInt16;
using host::kTypeText;

constexpr int16_t kPeriodValues[] = {0, 12, 13};
constexpr uint16_t kPeriodTexts[] = {kTextPeriods, kTextPeriods + 1, kTextPeriods + 2};
constexpr int16_t kQuarterValues[] = {0, 1, 2, 3, 4};
constexpr uint16_t kQuarterTexts[] = {kTextQuarter, kTextQuarter + 1, kTextQuarter + 2,
                                      kTextQuarter + 3, kTextQuarter + 4};
constexpr tmpl::EditRecord kPeriods = qxdesign::ListOf(kPeriodValues, kPeriodTexts);
constexpr tmpl::EditRecord kQuarter = qxdesign::ListOf(kQuarterValues, kQuarterTexts);
constexpr tmpl::EditRecord kGroupMask = qxdesign::MaskOf(kMaskGroupId);
constexpr tmpl::EditRecord kOrgMask = qxdesign::MaskOf(kMaskOrgId);
constexpr tmpl::EditRecord kRateTypeMask = qxdesign::MaskOf(kMaskRateType);
constexpr tmpl::EditRecord kHomeCurMask = qxdesign::MaskOf(kMaskHomeCur);

constexpr uint32_t kFlag10 = tmpl::kAttrStatic10;

constexpr auto BuildStored() {
  qxdesign::FieldTableBuilder<kStoredFields> b;
  qxdesign::GroupLineKey(b, &kGroupMask);
  b.One("ORGID", kTypeText, 6, 0, &kOrgMask);
  b.CheckLast(1, CoydCheckOrgId, 0);
  b.One("RATETYPE", kTypeText, 2, 0, &kRateTypeMask);
  b.CheckLast(1, CoydCheckRateType, 0);
  if (b.count != kStoredFields || b.offset != kRecordLength) throw "QXCOYD layout";
  return b;
}
constexpr auto kStored = BuildStored();
constexpr auto kStoredEntries = kStored.Entries();

constexpr auto BuildCalculated() {
  qxdesign::FieldTableBuilder<kCalcFields> b;
  b.One("DESC", kTypeText, 60, 0, nullptr, kFlag10);
  b.One("HOMECUR", kTypeText, 3, 0, &kHomeCurMask, kFlag10);
  b.One("PERDFSC", kTypeInt16, 2, 0, &kPeriods, kFlag10);
  b.One("QTR4PERD", kTypeInt16, 2, 0, &kQuarter, kFlag10);
  b.One("BGNDATE1", kTypeDate, 5, 0, nullptr, kFlag10);
  if (b.count != kCalcFields || b.offset != kCalcRecordLength) throw "calculated layout";
  return b;
}
constexpr auto kCalc = BuildCalculated();
constexpr auto kCalcEntries = kCalc.Entries();

constexpr host::TableSpec kSpec = qxdesign::StoredTableSpec("QXCOYD", kStored, 1, 2);
constexpr host::TableSpec kCalcSpec = qxdesign::CalcTableSpec(kCalc);
constexpr auto kKeySpec = qxdesign::FirstFieldsKeySpec<2>();  // GROUPID, SEQNO, unique

constexpr tmpl::TableDef kTables[] = {
    {&kSpec, kStoredEntries.data(), kKeySpec.data(), kKeySpec.size()},
    {&kCalcSpec, kCalcEntries.data(), nullptr, 0},
};

constexpr tmpl::ViewKey kKeys[] = {
    {static_cast<uint16_t>(kTextBase + 2), 2, {kGroupId, kSeqno}},
};

// View fields 1 and 2 are the key; 3 and 4 follow the audit stamp; 5..9
// the calculated fields.
constexpr const qxdesign::BuiltField* kBuilt[] = {kStored.fields.data(), kCalc.fields.data()};
constexpr auto kAttrs = qxdesign::BuildAttrs<kFieldCount>(
    qxdesign::SetupPlaces<kFieldCount>(2, kRateType), kBuilt, kTextBase + 3);

// The organisations, rate types and currency tables are kept in the
// system database: those lookups go through the session's system link.
constexpr tmpl::CompositeEntry kComposites[] = {
    {"QX0010", 0, 0, 0},     // 0 the group (header)
    {"AS0020", 0x40, 1, 0},  // 1 organisations
    {"CS0001", 0x40, 0, 0},  // 2 company profile (opened on the member's link)
    {"CS0002", 0x40, 0, 0},  // 3 fiscal calendar (opened on the member's link)
    {"CS0004", 0x40, 1, 0},  // 4 rate types
    {"CS0005", 0x40, 1, 0},  // 5 currency tables
};
static_assert(sizeof kComposites / sizeof kComposites[0] == kCompositeCount, "composite list");

}  // namespace

const tmpl::ViewDescriptor kView = qxdesign::SetupDescriptor({
    .viewId = "QX0011",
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
    .hooks = {.putEtc = CoydPutEtc, .calcFields = coydCalcCompanyFields},
});

}  // namespace qxcoyd
