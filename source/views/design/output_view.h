// What the output views' definitions share: the build variant of the
// views that only the generator's transfer writes, and the definition
// data of a view over catalogue tables (output_catalogue.h).
//
// The output views are plain template views built without composites:
// operation 2 answers no composites and operation 12 the record-changed
// flag (kViewNoComposites, kViewDirtyInline); they carry no hooks and no
// field checks, and no security list, so every user holds all rights on
// them. Only QX0420 tests rights (and so grants them all).
#ifndef DESIGN_OUTPUT_VIEW_H
#define DESIGN_OUTPUT_VIEW_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "output_catalogue.h"
#include "template/descriptor.h"

namespace qxdesign {

inline constexpr uint32_t kOutputViewFlags = tmpl::kViewNoComposites | tmpl::kViewDirtyInline;

inline constexpr tmpl::ViewHooks kOutputHooks = {
    .initNonBlankFields = tmpl::NoHook,
    .putEtc = nullptr,
    .processEtc = tmpl::NoHook,
    .verifyEtc = tmpl::NoHook,
    .afterOpen = tmpl::NoHook,
    .afterCreate = tmpl::NoHook,
};

// The attribute table of a one-table view over built table `b` with `keys`
// key fields: V view fields, labels labelBase + n.
template <size_t V, size_t S>
constexpr std::array<tmpl::FieldAttr, V + 1> OutputAttrs(const FieldTableBuilder<S>& b, int keys,
                                                         int32_t labelBase) {
  const BuiltField* tables[] = {b.fields.data()};
  return BuildAttrs<V>(OutputPlaces<V>(keys), tables, labelBase);
}

}  // namespace qxdesign

#endif  // DESIGN_OUTPUT_VIEW_H
