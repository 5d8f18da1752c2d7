// The colour palette (palette.h).
#include "design/palette.h"

#include <cstring>

#include "host/message.h"
#include "host/text.h"

namespace qxdesign {
namespace {

// Indexed by palette index. Entries 14 and 15 hold the same white, so a search by colour can reach
// only one of them.
constexpr Rgb kColours[16] = {
    {0, 0, 0},     {128, 0, 0},     {0, 128, 0},     {128, 128, 0},   {0, 0, 128},   {128, 0, 128},
    {0, 128, 128}, {192, 192, 192}, {255, 0, 0},     {0, 255, 0},     {255, 255, 0}, {0, 0, 255},
    {255, 0, 255}, {0, 255, 255},   {255, 255, 255}, {255, 255, 255},
};
constexpr int kMatchable = 15;  // 15 is never produced from a colour
constexpr int kSeverityError = 3;

}  // namespace

bool PaletteColour(int16_t index, Rgb* out) {
  // Negative indexes, kCustomColour and larger values fail here before *out is touched, so the
  // caller's value stays as it was.
  if (index < 0 || index >= 16) return false;
  *out = kColours[index];
  return true;
}

int16_t PaletteIndex(Rgb c) {
  // Searches only the first kMatchable entries and returns the first match. Since entries 0 to 14
  // are distinct, each matches only itself: {255, 255, 255} gives 14, and {192, 192, 191} falls
  // through to kCustomColour.
  for (int i = 0; i < kMatchable; ++i)
    if (kColours[i] == c) return static_cast<int16_t>(i);
  return kCustomColour;
}

bool ApplyPaletteRule(tmpl::ViewInstance* v, int32_t field, const ColourFamily* families, int count,
                      int lines, CustomIndex custom) {
  for (int f = 0; f < count; ++f) {
    const ColourFamily& fam = families[f];
    if (field >= fam.index && field < fam.index + lines) {
      const int32_t line = field - fam.index;
      // Starts as black because PaletteColour leaves c untouched on failure, so kClearsComponents
      // writes 0, 0, 0. With kKeepsComponents nothing is written, yet the field still counts as
      // handled.
      Rgb c = {0, 0, 0};
      if (PaletteColour(RecordInt16(v, field), &c) || custom == CustomIndex::kClearsComponents) {
        SetRecordInt16(v, fam.red + line, c.red);
        SetRecordInt16(v, fam.green + line, c.green);
        SetRecordInt16(v, fam.blue + line, c.blue);
      }
      return true;
    }
    for (int32_t first : {fam.red, fam.green, fam.blue}) {
      if (field < first || field >= first + lines) continue;
      const int32_t line = field - first;
      // A put of any one component rebuilds the index from all three components of that line.
      const Rgb c = {RecordInt16(v, fam.red + line), RecordInt16(v, fam.green + line),
                     RecordInt16(v, fam.blue + line)};
      SetRecordInt16(v, fam.index + line, PaletteIndex(c));
      return true;
    }
  }
  // The field belongs to no family, and the record is left unchanged.
  return false;
}

host::Status CheckColourComponent(tmpl::ViewInstance* v, int32_t, const void* value) {
  int16_t c = 0;
  // Reading through memcpy makes no assumption about the alignment of `value`.
  std::memcpy(&c, value, sizeof c);
  if (c >= 0 && c <= 255) return host::VIEW_OK;
  host::msgPost(v->hpib, host::kAppQX, kMsgComponentRange, kSeverityError);
  return host::VIEW_CHECK_FAILED;
}

}  // namespace qxdesign
