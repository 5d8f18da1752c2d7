// The definition data of QX0011 (coyd_view.h).
#include "coyd_view.h"

#include <array>
#include <iterator>

#include "coyd_hooks.h"
#include "design/field_table.h"
#include "template/rights.h"

namespace qxcoyd {
namespace {

using host::kTypeDate;
using host::kTypeInt16;
using host::kTypeInt32;
using host::kTypeText;

constexpr int16_t kPeriodValues[] = {0, 12, 13};
constexpr uint16_t kPeriodTexts[] = {kTextPeriods, kTextPeriods + 1, kTextPeriods + 2};
constexpr int16_t kQuarterValues[] = {0, 1, 2, 3, 4};
constexpr uint16_t kQuarterTexts[] = {kTextQuarter, kTextQuarter + 1, kTextQuarter + 2,
                                      kTextQuarter + 3, kTextQuarter + 4};
constexpr tmpl::EditRecord kPeriods = {'L', 3, 0, kPeriodValues, kPeriodTexts};
constexpr tmpl::EditRecord kQuarter = {'L', 5, 0, kQuarterValues, kQuarterTexts};
constexpr tmpl::EditRecord kGroupMask = {'M', 1, kMaskGroupId, nullptr, nullptr};
constexpr tmpl::EditRecord kOrgMask = {'M', 1, kMaskOrgId, nullptr, nullptr};
constexpr tmpl::EditRecord kRateTypeMask = {'M', 1, kMaskRateType, nullptr, nullptr};
constexpr tmpl::EditRecord kHomeCurMask = {'M', 1, kMaskHomeCur, nullptr, nullptr};

constexpr uint32_t kFlag10 = tmpl::kAttrStatic10;

constexpr auto BuildStored() {
  qxdesign::FieldTableBuilder<kStoredFields> b;
  b.One("GROUPID", kTypeText, 12, 0, &kGroupMask);
  b.One("SEQNO", kTypeInt32, 4);
  b.Audit();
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

constexpr host::TableSpec kSpec = {{'Q', 'X', 'C', 'O', 'Y', 'D', ' ', ' '},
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
    {&kSpec, kStoredEntries.data(), kKeySpec, sizeof kKeySpec / sizeof kKeySpec[0]},
    {&kCalcSpec, kCalcEntries.data(), nullptr, 0},
};

constexpr tmpl::ViewKey kKeys[] = {
    {static_cast<uint16_t>(kTextBase + 2), 2, {kGroupId, kSeqno}},
};

// View fields 1 and 2 are stored fields 0 and 1; 3 and 4 are 6 and 7
// (after the audit stamp); 5..9 the calculated fields.
constexpr auto BuildPlaces() {
  std::array<qxdesign::FieldPlace, kFieldCount + 1> p{};
  p[0] = {-1, 0};
  p[kGroupId] = {0, 0};
  p[kSeqno] = {0, 1};
  p[kOrgId] = {0, 6};
  p[kRateType] = {0, 7};
  for (int32_t n = kDesc; n <= kFieldCount; ++n) p[n] = {1, n - kDesc};
  return p;
}
constexpr const qxdesign::BuiltField* kBuilt[] = {kStored.fields.data(), kCalc.fields.data()};
constexpr auto kAttrs = qxdesign::BuildAttrs<kFieldCount>(BuildPlaces(), kBuilt, kTextBase + 3);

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

static_assert(std::size(kComposites) == 1 + 0 + 0 + kCompositeCount - 1,
              "every composite is in one category");

const tmpl::ViewDescriptor kView = {
    .viewId = "QX0011",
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
    .securityCount = tmpl::kSecurityListCount,
    .hooks =
        {
            .initNonBlankFields = tmpl::NoHook,
            .putEtc = CoydPutEtc,
            .processEtc = tmpl::NoHook,
            .verifyEtc = tmpl::NoHook,
            .afterOpen = tmpl::NoHook,
            .afterCreate = tmpl::NoHook,
            .calcFields = coydCalcCompanyFields,
        },
};

}  // namespace qxcoyd
