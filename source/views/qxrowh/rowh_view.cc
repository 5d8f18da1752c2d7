// The definition data of QX0110 (rowh_view.h) and its new-record defaults.
#include "rowh_view.h"

#include <cstring>
#include <iterator>

#include "after_create.h"
#include "design/rowh_fields.h"
#include "design/setup_view.h"
#include "set_commands.h"
#include "template/instance.h"
#include "template/rights.h"
#include "template/stamps.h"

namespace qxrowh {
namespace {

using qxdesign::rowh::kKeys;
using qxdesign::rowh::kTables;
using qxdesign::rowh::Presentation;

// INCREMENT is stored and shown only: its check takes every value.
host::Status AcceptAny(tmpl::ViewInstance*, int32_t, const void*) { return host::VIEW_OK; }

struct Attrs {
  tmpl::FieldAttr a[kViewFieldCount + 1];
};

constexpr Attrs MakeAttrs() {
  Attrs out{};
  out.a[0] = {0, -1, 0, nullptr, nullptr, 0, 0};
  for (int32_t n = 1; n <= kViewFieldCount; ++n) {
    tmpl::FieldAttr& f = out.a[n];
    f.label = static_cast<uint16_t>(kTextBase + 3 + n);
    const qxdesign::FieldPlace p = qxdesign::rowh::PlaceOf(n);
    f.tblNo = p.table;
    f.fieldIndex = p.index;
    f.check = n == kIncrement ? AcceptAny : nullptr;
    f.presentation = Presentation(n);
    f.options = 0;
    f.initialFlags = n == kDateInac || n == kDateLastMn || n == kLastMnBy ? tmpl::kAttrStatic10 : 0;
  }
  return out;
}

constexpr Attrs kAttrs = MakeAttrs();

constexpr tmpl::CompositeEntry kComposites[] = {
    {"QX0111", 0, 0, 0},     // 0 the rows (detail)
    {"QX0110", 0, 0, 0},     // 1 a second header: copy check, check pair
    {"QX0111", 0, 0, 0},     // 2 the rows of the check pair
    {"QX0111", 0x40, 0, 0},  // 3 row lookups (calculation order)
    {"QX0111", 0x40, 0, 0},  // 4 row lookups (formula tokens)
};

// New record: the maintenance stamp and active switch, and the default
// renumbering start and step.
host::Status InitNonBlankFields(tmpl::ViewInstance* v) {
  const host::Status s = tmpl::StampNewRecord(v);
  for (int32_t f : {kRenStartNo, kRenIncrmnt}) {
    const int16_t value = f == kRenStartNo ? kDefaultRenStart : kDefaultRenStep;
    std::memcpy(tmpl::FieldData(v, f, v->images), &value, sizeof value);
  }
  return s;
}

}  // namespace

const tmpl::ViewDescriptor kView = qxdesign::SetupDescriptor({
    .viewId = "QX0110",
    .textBase = kTextBase,
    .layer = tmpl::LayerKind::kHeaderLines,
    .flags = tmpl::kViewCheckRights | tmpl::kViewStampOnUpdate,
    .tables = kTables,
    .keys = kKeys,
    .attrs = kAttrs.a,
    .composites = kComposites,
    .detailComposites = 1,
    .security = tmpl::kDesignerSecurity,
    .hooks = {.initNonBlankFields = InitNonBlankFields,
              .putEtc = tmpl::StampAfterPut,
              .processEtc = rowhProcessEtc,
              .afterCreate = rowhInsertPredefinedSets},
    .postTraceName = "rowh",
});

}  // namespace qxrowh
