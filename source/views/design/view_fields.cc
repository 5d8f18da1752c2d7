// The design views' fields at run time (view_fields.h).
#include "design/view_fields.h"

#include "design/cold_fields.h"
#include "design/colh_fields.h"
#include "design/data_fields.h"
#include "design/rept_fields.h"
#include "design/rowd_fields.h"
#include "design/rowh_fields.h"

namespace qxdesign {
namespace {

// The column of a built field: its name without padding, type, size,
// decimals and, when the view gives it by field number rather than in the
// builder, the presentation `shown`.
OutputColumn ColumnOf(const BuiltField& f, const tmpl::EditRecord* shown) {
  size_t len = sizeof f.entry.name;
  while (len > 0 && (f.entry.name[len - 1] == ' ' || f.entry.name[len - 1] == '\0')) --len;
  return {std::string_view(f.entry.name, len), f.entry.type, f.entry.wLength, f.entry.decimals,
          shown != nullptr ? shown : f.presentation};
}

// The fields of a view whose field n lies at place(n) of `tables`, with
// the presentations `shown(n)` (nullptr: the builder's), and its key 0.
template <typename Place, typename Shown>
DesignViewFields Collect(const char* viewId, int32_t count, Place place,
                         const BuiltField* const* tables, Shown shown, const tmpl::ViewKey& key) {
  DesignViewFields out{viewId, {}, {}};
  out.fields.reserve(static_cast<size_t>(count));
  for (int32_t n = 1; n <= count; ++n) {
    const FieldPlace p = place(n);
    out.fields.push_back(ColumnOf(tables[p.table][p.index], shown(n)));
  }
  for (uint16_t k = 0; k < key.segmentCount; ++k) out.key.push_back(key.fields[k]);
  return out;
}

const tmpl::EditRecord* BuilderPresentation(int32_t) { return nullptr; }

}  // namespace

DesignViewFields FieldsOf(DesignView v) {
  switch (v) {
    case DesignView::kRowh: {
      const BuiltField* t[] = {rowh::kStored.fields.data(), rowh::kCalc.fields.data()};
      return Collect("QX0110", rowh::kViewFieldCount, rowh::PlaceOf, t, rowh::Presentation,
                     rowh::kKeys[0]);
    }
    case DesignView::kRowd: {
      const BuiltField* t[] = {rowd::kStored.fields.data(), rowd::kCalc.fields.data()};
      return Collect("QX0111", rowd::kViewFieldCount, rowd::PlaceOf, t, rowd::Presentation,
                     rowd::kKeys[0]);
    }
    case DesignView::kColh: {
      const BuiltField* t[] = {colh::kStored.fields.data(), colh::kCalc.fields.data()};
      constexpr auto places = colh::Places();
      return Collect(
          "QX0120", colh::kFieldCount, [&](int32_t n) { return places[static_cast<size_t>(n)]; }, t,
          BuilderPresentation, colh::kKeys[0]);
    }
    case DesignView::kCold: {
      const BuiltField* t[] = {cold::kStored.fields.data(), cold::kCalc.fields.data()};
      constexpr auto places = cold::Places();
      return Collect(
          "QX0121", cold::kFieldCount, [&](int32_t n) { return places[static_cast<size_t>(n)]; }, t,
          BuilderPresentation, cold::kKeys[0]);
    }
    case DesignView::kData: {
      const BuiltField* t[] = {data::kStored.fields.data(), data::kCalc.fields.data()};
      constexpr auto places = data::Places();
      return Collect(
          "QX0130", data::kFieldCount, [&](int32_t n) { return places[static_cast<size_t>(n)]; }, t,
          BuilderPresentation, data::kKeys[0]);
    }
    case DesignView::kRept: {
      const BuiltField* t[] = {rept::kMain.fields.data(), rept::kLines.fields.data()};
      constexpr auto places = rept::Places();
      return Collect(
          "QX0190", rept::kFieldCount, [&](int32_t n) { return places[static_cast<size_t>(n)]; }, t,
          BuilderPresentation, rept::kKeys[0]);
    }
  }
  return {"", {}, {}};
}

}  // namespace qxdesign
