// The colour palette of heading and page-header lines is the design views'
// shared palette (template/palette.h: the palette, the rule that keeps an
// index and its components in step, the component check), known here by
// the names the column set and report specification code uses.
#ifndef QXCOLH_PALETTE_H
#define QXCOLH_PALETTE_H

#include "template/palette.h"

namespace qxdesign {

using tmpl::ApplyPaletteRule;
using tmpl::CheckColourComponent;
using tmpl::ColourFamily;
using tmpl::kCustomColour;
using tmpl::kDefaultColour;
using tmpl::kMsgComponentRange;
using tmpl::PaletteColour;
using tmpl::PaletteIndex;
using tmpl::Rgb;

}  // namespace qxdesign

#endif  // QXCOLH_PALETTE_H
