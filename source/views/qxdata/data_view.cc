// The definition data of QX0130 (data_view.h): the attribute entries over
// the design library's field tables (design/data_fields.h) with the view's
// field checks; the composites.
#include "data_view.h"

#include <array>
#include <iterator>

#include "data_hooks.h"
#include "design/data_fields.h"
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

static_assert(std::size(kComposites) == 0 + 0 + 0 + kCompositeCount,
              "every composite is in one category");

const tmpl::ViewDescriptor kView = {
    .viewId = "QX0130",
    .textBase = kTextBase,
    .build = tmpl::kBuild63A,
    .buildDate = 20140815,
    .level = tmpl::kLevel56A,
    .layer = tmpl::LayerKind::kPlain,
    .flags = tmpl::kViewCheckRights | tmpl::kViewDirtyInline | tmpl::kViewNoComposites |
             tmpl::kViewStampOnUpdate,
    .tables = qxdesign::data::kTables,
    .tableCount = std::size(qxdesign::data::kTables),
    .storedTableCount = 1,
    .keys = qxdesign::data::kKeys,
    .keyCount = std::size(qxdesign::data::kKeys),
    .attrs = kAttrs.data(),
    .fieldCount = kFieldCount,
    .fieldList = nullptr,
    .composites = kComposites,
    .headerComposites = 0,
    .detailComposites = 0,
    .hierarchyComposites = 0,
    .onDemandComposites = kCompositeCount,
    .security = tmpl::kDesignerSecurity,
    .securityCount = tmpl::kSecurityListCount,
    .hooks =
        {
            .initNonBlankFields = DataInitNonBlankFields,
            .putEtc = DataPutEtc,
            .processEtc = tmpl::NoHook,
            .verifyEtc = tmpl::NoHook,
            .afterOpen = tmpl::NoHook,
            .afterCreate = dataCreateDefault,
        },
    .postTraceName = "data",
};

}  // namespace qxdata
