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
#include "design/setup_view.h"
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

const tmpl::ViewDescriptor kView = qxdesign::SetupDescriptor({
    .viewId = "QX0120",
    .textBase = kTextBase,
    .layer = tmpl::LayerKind::kHeaderLines,
    // An update stamps LASTMNBY and DATELASTMN even when no field changed.
    .flags = tmpl::kViewCheckRights | tmpl::kViewStampOnUpdate,
    .tables = qxdesign::colh::kTables,
    .keys = qxdesign::colh::kKeys,
    .attrs = kAttrs,
    .composites = kComposites,
    .detailComposites = 1,
    .security = kSecurity,
    .hooks = {.initNonBlankFields = ColhInitNonBlankFields,
              .putEtc = ColhPutEtc,
              .processEtc = ColhProcessEtc,
              .verifyEtc = ColhVerifyEtc,
              .afterCreate = ColhAfterCreate},
    .postTraceName = "colh",
});

}  // namespace qxcolh
