// The definition data of QX0120 (qxcolh_view.h): the attribute entries over
// the design library's field tables (design/colh_fields.h); the composites.
#include "qxcolh_view.h"

#include <array>
#include <iterator>

#include "colh_create.h"
#include "colh_hooks.h"
#include "colh_process.h"
#include "colh_verify.h"
#include "design/colh_fields.h"
#include "template/rights.h"

namespace qxcolh {
namespace {

constexpr const qxdesign::BuiltField* kBuilt[] = {qxdesign::colh::kStored.fields.data(),
                                                  qxdesign::colh::kCalc.fields.data()};
constexpr auto kAttrs =
    qxdesign::BuildAttrs<kFieldCount>(qxdesign::colh::Places(), kBuilt, kTextBase + 3);

constexpr tmpl::CompositeEntry kComposites[] = {
    {"QX0121", 0, 0, 0},     // 0 the column lines (detail)
    {"QX0120", 0x40, 0, 0},  // 1 a second header: copy and calculation order
    {"QX0121", 0x40, 0, 0},  // 2 a second set of lines, composed with 1
};

// The design views' list: QXDESIGNER for every right, QXCOMMINQ to read.
constexpr auto& kSecurity = tmpl::kDesignerSecurity;

}  // namespace

static_assert(std::size(kComposites) == 0 + 1 + 0 + 2, "every composite is in one category");

const tmpl::ViewDescriptor kView = {
    .viewId = "QX0120",
    .textBase = kTextBase,
    .build = tmpl::kBuild63A,
    .buildDate = 20140815,
    .level = tmpl::kLevel56A,
    .layer = tmpl::LayerKind::kHeaderLines,
    .flags = tmpl::kViewCheckRights,
    .tables = qxdesign::colh::kTables,
    .tableCount = std::size(qxdesign::colh::kTables),
    .storedTableCount = 1,
    .keys = qxdesign::colh::kKeys,
    .keyCount = std::size(qxdesign::colh::kKeys),
    .attrs = kAttrs.data(),
    .fieldCount = kFieldCount,
    .fieldList = nullptr,
    .composites = kComposites,
    .headerComposites = 0,
    .detailComposites = 1,
    .hierarchyComposites = 0,
    .onDemandComposites = 2,
    .security = kSecurity,
    .securityCount = std::size(kSecurity),
    .hooks =
        {
            .initNonBlankFields = ColhInitNonBlankFields,
            .putEtc = ColhPutEtc,
            .processEtc = ColhProcessEtc,
            .verifyEtc = ColhVerifyEtc,
            .afterOpen = tmpl::NoHook,
            .afterCreate = ColhAfterCreate,
        },
    .postTraceName = "colh",
};

}  // namespace qxcolh
