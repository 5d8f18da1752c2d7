// The colours of a row kept in step (row_palette.h).
#include "row_palette.h"

namespace qxrowd {

bool rowdPalettePut(tmpl::ViewInstance* v, int32_t field) {
  return qxdesign::ApplyPaletteRule(v, field, kRowColours.group, kColourGroups, 1,
                                    qxdesign::CustomIndex::kKeepsComponents);
}

}  // namespace qxrowd
