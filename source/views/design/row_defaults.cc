// The company-independent new-record defaults of a row (row_defaults.h).
#include "design/row_defaults.h"

#include <cstdint>
#include <cstring>

#include "design/rowd_fields.h"

namespace qxdesign::rowd {
namespace {

// Copies the int16 into the field's offset in native byte order, with no check against the entry's
// wLength.
void PutNumber(unsigned char* image, int32_t field, int16_t value) {
  std::memcpy(image + Entry(field).offset, &value, sizeof value);
}

// Blank-fills the whole field, then copies the value cut to wLength. No terminator is written.
void PutText(unsigned char* image, int32_t field, const char* value) {
  const host::FieldEntry& e = Entry(field);
  const size_t n = std::strlen(value) < e.wLength ? std::strlen(value) : e.wLength;
  std::memset(image + e.offset, ' ', e.wLength);
  std::memcpy(image + e.offset, value, n);
}

// The colour numbers are paired below with RGB components of 255.
constexpr int16_t kWhite = 15;
constexpr int16_t kBlack = 0;

}  // namespace

void ApplyRowDefaults(unsigned char* image) {
  PutNumber(image, kBackgColor, kWhite);
  for (int32_t f : {kBgcRed, kBgcGreen, kBgcBlue}) PutNumber(image, f, 255);
  for (Section s : {kTxt, kCur, kPer, kNum}) {
    PutNumber(image, SectionField(s, kCanGrow), 1);
    PutNumber(image, SectionField(s, kBdrColr), kBlack);
    PutNumber(image, SectionField(s, kFntColr), kBlack);
    PutNumber(image, SectionField(s, kBckgCol), kWhite);
    for (Member m : {kBckgRed, kBckgGrn, kBckgBlu}) PutNumber(image, SectionField(s, m), 255);
    PutNumber(image, SectionField(s, kFntSize), 8);
    PutText(image, SectionField(s, kFntName), kDefaultFontName);
    // The text section gets no negative-amount format; the other three get 3.
    if (s != kTxt) PutNumber(image, SectionField(s, kNegativ), 3);
  }
}

}  // namespace qxdesign::rowd
