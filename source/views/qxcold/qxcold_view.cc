// The definition data of QX0121 (qxcold_view.h): the attribute entries over
// the design library's field tables (design/cold_fields.h) with the view's
// field checks; the composites.
#include "qxcold_view.h"

#include <array>
#include <cstdint>
#include <iterator>

#include "cold_checks.h"
#include "cold_hooks.h"
#include "cold_segments.h"
#include "cold_verify.h"
#include "design/cold_fields.h"
#include "template/rights.h"

namespace qxcold {
namespace {

// The view's stored table: the design library's with the view's checks.
constexpr qxdesign::cold::StoredChecks kChecks = {
    .columnId = CheckColumnId,
    .columnRef = CheckColumnRef,
    .function = CheckFunction,
    .periodCode = CheckPeriodCode,
    .periodNumber = CheckPeriodNumber,
    .designator = CheckDesignator,
    .segmentNumber = CheckSegmentNumber,
    .printControl = CheckPrintControl,
    .currencyType = CheckCurrencyType,
    .currency = CheckCurrency,
    .borderColour = CheckBorderColour,
};
constexpr auto kStored = qxdesign::cold::BuildStored(kChecks);

constexpr const qxdesign::BuiltField* kBuilt[] = {kStored.fields.data(),
                                                  qxdesign::cold::kCalc.fields.data()};
constexpr auto kAttrs =
    qxdesign::BuildAttrs<kFieldCount>(qxdesign::cold::Places(), kBuilt, kTextBase + 3);

constexpr tmpl::CompositeEntry kComposites[] = {
    {"QX0120", 0, 0, 0},     // 0 the column set header
    {"GL0022", 0x40, 0, 0},  // 1 account segments (the SEGn fields)
};

// The lines are written with the header's rights (the design views' list:
// QXDESIGNER for every right, QXCOMMINQ to read), not with every right.
constexpr auto& kSecurity = tmpl::kDesignerSecurity;

}  // namespace

static_assert(std::size(kComposites) == 1 + 0 + 0 + 1, "every composite is in one category");

const tmpl::ViewDescriptor kView = {
    .viewId = "QX0121",
    .textBase = kTextBase,
    .build = tmpl::kBuild63A,
    .buildDate = 20140815,
    .level = tmpl::kLevel56A,
    .layer = tmpl::LayerKind::kDetail,
    .flags = tmpl::kViewCheckRights,
    .tables = qxdesign::cold::kTables,
    .tableCount = std::size(qxdesign::cold::kTables),
    .storedTableCount = 1,
    .keys = qxdesign::cold::kKeys,
    .keyCount = std::size(qxdesign::cold::kKeys),
    .attrs = kAttrs.data(),
    .fieldCount = kFieldCount,
    .fieldList = nullptr,
    .composites = kComposites,
    .headerComposites = 1,
    .detailComposites = 0,
    .hierarchyComposites = 0,
    .onDemandComposites = 1,
    .security = kSecurity,
    .securityCount = std::size(kSecurity),
    .hooks =
        {
            .initNonBlankFields = ColdInitNonBlankFields,
            .putEtc = ColdPutEtc,
            .processEtc = tmpl::NoHook,
            .verifyEtc = ColdVerifyEtc,
            .afterOpen = tmpl::NoHook,
            .afterCreate = tmpl::NoHook,
            .calcFields = ColdCalcFields,
            .beforeDelete = nullptr,
            .getEtc = ColdGetEtc,
        },
};

}  // namespace qxcold
