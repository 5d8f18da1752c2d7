// The record hooks of QX0120 (colh_hooks.h).
#include "colh_hooks.h"

#include <cstring>

#include "design/palette.h"
#include "qxcolh_fields.h"
#include "template/stamps.h"

namespace qxcolh {
namespace {

constexpr int kLines = 10;

// View fields of line 1 of the families used here (line n is n - 1 on).
constexpr int32_t kHzAlign1 = 108;
constexpr int32_t kSupBlnk1 = 38;
constexpr int32_t kCanGrow1 = 98;
constexpr int32_t kFntName1 = 268;
constexpr int32_t kFntSize1 = 288;

constexpr qxdesign::ColourFamily kFamilies[] = {
    {48, 58, 68, 78},      // SECBG: background
    {188, 198, 208, 218},  // BRDR: border
    {228, 238, 248, 258},  // BDRBG: border background
    {298, 308, 318, 328},  // FONT
};
constexpr int kFamilyCount = sizeof kFamilies / sizeof kFamilies[0];
constexpr int kBackground = 0;
constexpr int kBorderBackground = 2;

void SetInt(tmpl::ViewInstance* v, int32_t n, int16_t value) {
  std::memcpy(tmpl::FieldData(v, n, v->images), &value, sizeof value);
}

void SetLines(tmpl::ViewInstance* v, int32_t first, int16_t value) {
  for (int i = 0; i < kLines; ++i) SetInt(v, first + i, value);
}

// A colour family set to white as new records carry it: index 15 with
// components 255.
void SetWhite(tmpl::ViewInstance* v, const qxdesign::ColourFamily& f) {
  SetLines(v, f.index, qxdesign::kDefaultColour);
  SetLines(v, f.red, 255);
  SetLines(v, f.green, 255);
  SetLines(v, f.blue, 255);
}

}  // namespace

host::Status ColhInitNonBlankFields(tmpl::ViewInstance* v) {
  tmpl::StampNewRecord(v);
  SetInt(v, kNoHeaders, 4);
  SetLines(v, kHzAlign1, 2);
  SetLines(v, kSupBlnk1, 1);
  SetLines(v, kCanGrow1, 1);
  SetLines(v, kFntSize1, 8);
  static constexpr char kDefaultFont[] = "<Default>";
  for (int i = 0; i < kLines; ++i)
    std::memcpy(tmpl::FieldData(v, kFntName1 + i, v->images), kDefaultFont,
                sizeof kDefaultFont - 1);
  SetWhite(v, kFamilies[kBackground]);
  SetWhite(v, kFamilies[kBorderBackground]);
  return host::VIEW_OK;
}

host::Status ColhPutEtc(tmpl::ViewInstance* v, int32_t field, const void* value, uint16_t size) {
  if (!v->call.valueChanged) return host::VIEW_OK;
  qxdesign::ApplyPaletteRule(v, field, kFamilies, kFamilyCount, kLines,
                             qxdesign::CustomIndex::kClearsComponents);
  return tmpl::StampAfterPut(v, field, value, size);
}

}  // namespace qxcolh
