// The definition data of QX0111 (rowd_view.h): the attribute entries over
// the design library's field tables and presentations
// (design/rowd_fields.h), with the view's field checks; the keys; the
// composites.
//
// Map: attribute entries; keys, composites, the descriptor.
#include "rowd_view.h"

#include <iterator>

#include "design/row_refs.h"
#include "design/rowd_fields.h"
#include "design/setup_view.h"
#include "row_checks.h"
#include "row_masks.h"
#include "row_names.h"
#include "row_palette.h"
#include "template/rights.h"

namespace qxrowd {
namespace {

using qxdesign::rowd::kKeys;
using qxdesign::rowd::kTables;
using qxdesign::rowd::Presentation;

// --- attribute entries -----------------------------------------------------------

// The validation callback of view field n, nullptr for none.
constexpr tmpl::FieldCheck FieldCheckOf(int32_t n) {
  if (n == kRowId) return rowdCheckRowId;
  if (n == kBaseRow) return rowdCheckBaseRow;
  if (n == kColSetId) return rowdCheckColSet;
  if (rowdIsColourComponent(n)) return rowdColourCheck(n);
  if (n == kSelCrit || n == kFilter) return rowdCheckSelCrit;
  if (n == kRowFrom || n == kRowTo) return rowdCheckCalcRow;
  if (n == kFormula) return rowdCheckFormula;
  for (int p = 1; p <= qxdesign::rowd::kFormulaPieces; ++p)
    if (n == FormulaPiece(p)) return rowdCheckFormula;
  for (int i = 1; i <= kRowRefs; ++i)
    if (n == Row(i)) return rowdCheckCalcRow;
  return nullptr;
}

struct Attrs {
  tmpl::FieldAttr a[kViewFieldCount + 1];
};

constexpr Attrs MakeAttrs() {
  Attrs out{};
  out.a[0] = {0, -1, 0, nullptr, nullptr, 0, 0};
  for (int32_t n = 1; n <= kViewFieldCount; ++n) {
    tmpl::FieldAttr& f = out.a[n];
    f.label = static_cast<uint16_t>(kTextBase + 3 + n);
    const qxdesign::FieldPlace p = qxdesign::rowd::PlaceOf(n);
    f.tblNo = p.table;
    f.fieldIndex = p.index;
    f.check = FieldCheckOf(n);
    f.presentation = Presentation(n);
    f.options = 0;
    f.initialFlags = n > kStoredViewFields ? tmpl::kAttrStatic10 : 0;
  }
  for (int i = 1; i <= kSelections; ++i) {
    out.a[SelectFr(i)].initialFlags = tmpl::kAttrStatic40;
    out.a[SelectTo(i)].initialFlags = tmpl::kAttrStatic40;
  }
  return out;
}

constexpr Attrs kAttrs = MakeAttrs();

// --- composites ------------------------------------------------------------------

constexpr uint32_t kLookup = 0x40;
constexpr tmpl::CompositeEntry kComposites[] = {
    {"QX0110", 0, 0, 0},        // 0 the header
    {"GL0110", kLookup, 0, 0},  // 1 accounts: the selection criteria check
    {"GL0022", kLookup, 0, 0},  // 2 account segments: the segment fields
    {"GL0055", kLookup, 0, 0},  // 3 account groups
    {"QX0111", kLookup, 0, 0},  // 4 this view: reference checks
    {"QX0120", kLookup, 0, 0},  // 5 column sets: COLSETID check
};

}  // namespace

const tmpl::ViewDescriptor kView = qxdesign::SetupDescriptor({
    .viewId = "QX0111",
    .textBase = kTextBase,
    .layer = tmpl::LayerKind::kDetail,
    .tables = kTables,
    .keys = kKeys,
    .attrs = kAttrs.a,
    .composites = kComposites,
    .headerComposites = 1,
    // The lines take the header's rights: writing them needs QXDESIGNER.
    .security = tmpl::kDesignerSecurity,
    .hooks = {.initNonBlankFields = rowdInitNonBlankFields,
              .putEtc = rowdPutEtc,
              .verifyEtc = rowdVerifyEtc,
              .calcFields = rowdCalcFields,
              .presentationEtc = rowdPresentationEtc},
});

}  // namespace qxrowd
