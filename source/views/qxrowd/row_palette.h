// The colours of a row: the row background and, in each of the four
// format sections (TXT, CUR, PER, NUM), the border, background and font
// colours. Each is a palette code (0..16) followed by its red, green and
// blue components; a changed put of either side brings the other in step
// by the shared palette rule (design/palette.h): a code 0..15 sets the
// components, code 16 keeps them; a component sets the code to the palette
// entry with exactly those components, or 16.
#ifndef QXROWD_ROW_PALETTE_H
#define QXROWD_ROW_PALETTE_H

#include <cstdint>

#include "design/palette.h"
#include "qxrowd_fields.h"
#include "template/instance.h"

namespace qxrowd {

// The 13 colour groups of a row: the code's view field, then its red,
// green and blue fields.
inline constexpr int kColourGroups = 13;
struct RowColours {
  qxdesign::ColourFamily group[kColourGroups];
};
constexpr RowColours MakeRowColours() {
  RowColours out{};
  out.group[0] = {kBackgColor, kBgcRed, kBgcGreen, kBgcBlue};
  int i = 1;
  for (Section s : {kTxt, kCur, kPer, kNum}) {
    for (Member code : {kBdrColr, kBckgCol, kFntColr}) {
      const int32_t f = SectionField(s, code);
      out.group[i++] = {f, f + 1, f + 2, f + 3};
    }
  }
  return out;
}
inline constexpr RowColours kRowColours = MakeRowColours();

// True when view field n is one of the 39 colour components.
constexpr bool rowdIsColourComponent(int32_t n) {
  for (const qxdesign::ColourFamily& c : kRowColours.group)
    if (n == c.red || n == c.green || n == c.blue) return true;
  return false;
}

// The field check of view field n when it is a colour component (a
// component outside 0..255 is refused), else nullptr.
constexpr tmpl::FieldCheck rowdColourCheck(int32_t n) {
  return rowdIsColourComponent(n) ? qxdesign::CheckColourComponent : nullptr;
}

// The after-put effect for `field` (ColourFromIndex for a code,
// ColourIndex for a component), written straight into the record. True
// when `field` is a colour code or component.
bool rowdPalettePut(tmpl::ViewInstance* v, int32_t field);

}  // namespace qxrowd

#endif  // QXROWD_ROW_PALETTE_H
