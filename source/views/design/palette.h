// The colour palette of the design views' formatting fields.
//
// Each colour of a formatted line or section (background, border, border
// background, font) is held twice: as a palette index (0 to 15 the colours
// below, 16 "any other colour") and as its red, green and blue components.
// A put of either side brings the other in step:
// - an index 0 to 15 sets the components to the palette's colour (15, the
//   value new records carry, is white like 14);
// - index 16 ("custom colour"), and any index outside 0 to 15, does what
//   the view asks (CustomIndex): the column set header and the report
//   specification start a custom colour from black (components 0, 0, 0),
//   to be set through the components; a row keeps its components, so that
//   marking a row's colour custom does not wipe the colour it holds;
// - a component put sets the index to the palette entry 0 to 14 with
//   exactly those components, or 16.
// Components must lie in 0 to 255: a colour with a component outside is no
// colour at all, and the field check refuses it.
//
// Used by the column set header, the report specification and the row set
// details, each with its own families of fields.
#ifndef DESIGN_PALETTE_H
#define DESIGN_PALETTE_H

#include <cstdint>

#include "host/status.h"
#include "template/instance.h"

namespace qxdesign {

inline constexpr int16_t kCustomColour = 16;
inline constexpr int16_t kDefaultColour = 15;

struct Rgb {
  int16_t red, green, blue;
  bool operator==(const Rgb&) const = default;
};

// The colour of index 0..15 into *out; false (and *out untouched) for 16
// and any other value.
bool PaletteColour(int16_t index, Rgb* out);

// The index whose colour is exactly `c` (0..14), else kCustomColour.
int16_t PaletteIndex(Rgb c);

// What an index put of 16 (or any value outside 0 to 15) does to the
// components.
enum class CustomIndex {
  kClearsComponents,  // red, green and blue become 0
  kKeepsComponents,   // red, green and blue stay as they are
};

// One colour family of a view: the view field numbers (16-bit integer
// fields) of the index and of the red, green and blue components of line
// 1; line n is n - 1 further on.
struct ColourFamily {
  int32_t index, red, green, blue;
};

// The after-put rule: when `field` is an index or component of one of the
// `count` families (each of `lines` lines), brings the other side of that
// line in step in the current record (written directly: no puts, no hooks,
// no checks); `custom` says what an index outside the palette does.
// Returns true when `field` belongs to a family.
bool ApplyPaletteRule(tmpl::ViewInstance* v, int32_t field, const ColourFamily* families, int count,
                      int lines, CustomIndex custom);

// The field check of a colour component (FieldCheck): 0 for 0..255, else
// posts text kMsgComponentRange ("Invalid Input. A colour component must be
// from 0 to 255.", severity 3) and answers VIEW_CHECK_FAILED.
host::Status CheckColourComponent(tmpl::ViewInstance* v, int32_t field, const void* value);

// Text number of the refusal message (application QX).
inline constexpr int32_t kMsgComponentRange = 4575;

}  // namespace qxdesign

#endif  // DESIGN_PALETTE_H
