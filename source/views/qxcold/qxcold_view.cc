// The definition data of QX0121 (qxcold_view.h): the attribute entries over
// the design library's field tables (design/cold_fields.h) with the view's
// field checks; the composites.
#include "qxcold_view.h"

#include <array>
#include <cstdint>
#include <iterator>

#include "cold_checks.h"
#include "cold_criteria.h"
#include "cold_cycles.h"
#include "cold_hooks.h"
#include "cold_segments.h"
#include "cold_verify.h"
#include "design/cold_fields.h"
#include "design/setup_view.h"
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
    .companyRef = CheckCompanyRef,
    .companyGroup = CheckCompanyGroup,
    .company = CheckCompany,
    .companyRange = CheckCompanyRange,
    .segmentValue = CheckSegmentValue,
    .segmentRange = CheckSegmentRange,
    .measure = CheckMeasure,
};
constexpr auto kStored = qxdesign::cold::BuildStored(kChecks);
constexpr auto kCalc = qxdesign::cold::BuildCalculated(CheckSelCrit, CheckFormula);

constexpr const qxdesign::BuiltField* kBuilt[] = {kStored.fields.data(), kCalc.fields.data()};
constexpr auto kAttrs =
    qxdesign::BuildAttrs<kFieldCount>(qxdesign::cold::Places(), kBuilt, kTextBase + 3);

constexpr tmpl::CompositeEntry kComposites[] = {
    {"QX0120", 0, 0, 0},     // 0 the column set header
    {"GL0022", 0x40, 0, 0},  // 1 account segments (the SEGn fields)
    {"GL0031", 0x40, 0, 0},  // 2 fiscal sets (the check of SELCRIT)
    {"QX0010", 0x40, 0, 0},  // 3 company groups (the check of GROUPID)
};

// The lines are written with the header's rights (the design views' list:
// QXDESIGNER for every right, QXCOMMINQ to read), not with every right.
constexpr auto& kSecurity = tmpl::kDesignerSecurity;

}  // namespace

const tmpl::ViewDescriptor kView = qxdesign::SetupDescriptor({
    .viewId = "QX0121",
    .textBase = kTextBase,
    .layer = tmpl::LayerKind::kDetail,
    .tables = qxdesign::cold::kTables,
    .keys = qxdesign::cold::kKeys,
    .attrs = kAttrs,
    .composites = kComposites,
    .headerComposites = 1,
    .security = kSecurity,
    .hooks = {.initNonBlankFields = ColdInitNonBlankFields,
              .putEtc = ColdPutEtc,
              .verifyEtc = ColdVerifyEtc,
              .calcFields = ColdCalcFields,
              .getEtc = ColdGetEtc},
});

}  // namespace qxcold
