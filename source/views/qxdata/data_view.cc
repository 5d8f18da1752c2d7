// The definition data of QX0130 (data_view.h): the attribute entries over
// the design library's field tables (design/data_fields.h) with the view's
// field checks; the composites.
#include "data_view.h"

#include <array>
#include <iterator>

#include "data_hooks.h"
#include "design/data_fields.h"
#include "design/setup_view.h"
#include "template/rights.h"
#include "template/stamps.h"

namespace qxdata {
namespace {

// The view's stored table: the design library's with the view's checks.
constexpr qxdesign::data::StoredChecks kChecks = {
    .companyGroup = dataCheckCoyGroup,
    .segmentSeparate = dataCheckSegSeparate,
};
constexpr auto kStored = qxdesign::data::BuildStored(kChecks);

constexpr const qxdesign::BuiltField* kBuilt[] = {kStored.fields.data(),
                                                  qxdesign::data::kCalc.fields.data()};
constexpr auto kAttrs =
    qxdesign::BuildAttrs<kFieldCount>(qxdesign::data::Places(), kBuilt, kTextBase + 3);

constexpr tmpl::CompositeEntry kComposites[] = {
    {"GL0022", 0x40, 0, 0},  // 0 account segments
    {"QX0010", 0x40, 0, 0},  // 1 company group headers
};
static_assert(sizeof kComposites / sizeof kComposites[0] == kCompositeCount, "composite list");

}  // namespace

const tmpl::ViewDescriptor kView = qxdesign::SetupDescriptor({
    .viewId = "QX0130",
    .textBase = kTextBase,
    .layer = tmpl::LayerKind::kPlain,
    .flags = tmpl::kViewCheckRights | tmpl::kViewDirtyInline | tmpl::kViewNoComposites |
             tmpl::kViewStampOnUpdate,
    .tables = qxdesign::data::kTables,
    .keys = qxdesign::data::kKeys,
    .attrs = kAttrs,
    .composites = kComposites,
    .security = tmpl::kDesignerSecurity,
    .hooks = {.initNonBlankFields = DataInitNonBlankFields,
              .putEtc = DataPutEtc,
              .verifyEtc = DataVerifyEtc,
              .afterCreate = dataCreateDefault},
    .postTraceName = "data",
});

}  // namespace qxdata
