// The formatting families of a heading or page-header line.
//
// Column set headers (ten column-heading lines) and report specifications
// (ten page-header lines) format each line with the same 32 families of
// ten fields, from the background colour to the text interpretation, in
// the same order. The table below is that run of families; each view adds
// its own families before and after it and maps the list kinds to its own
// list texts.
#ifndef DESIGN_HEADING_FORMAT_H
#define DESIGN_HEADING_FORMAT_H

#include <cstdint>

#include "host/table.h"

namespace qxdesign {

// The kind of value list a family's fields carry.
enum class ListKind : uint8_t {
  kNone,        // free value
  kYesNo,       // 0 no, 1 yes
  kPalette,     // palette index 0 to 16
  kBorder,      // border style 0 to 4
  kFontStyle,   // font style 0 to 3
  kAlign,       // horizontal alignment 0 to 4
  kTextInterp,  // text interpretation 0 to 2
};

// One family: ten fields prefix1 .. prefix10 of one type and width.
struct LineFamily {
  const char* prefix;
  uint16_t type;
  uint16_t width;
  ListKind list;
  bool component = false;  // a red, green or blue colour component (0..255)
};

inline constexpr int kLinesPerFamily = 10;

// The shared run, SECBGCOL to TXTINTRP.
inline constexpr LineFamily kLineFormatFamilies[] = {
    {"SECBGCOL", host::kTypeInt16, 2, ListKind::kPalette},
    {"SECBGRED", host::kTypeInt16, 2, ListKind::kNone, true},
    {"SECBGGRN", host::kTypeInt16, 2, ListKind::kNone, true},
    {"SECBGBLU", host::kTypeInt16, 2, ListKind::kNone, true},
    {"TOOLTIP", host::kTypeText, 60, ListKind::kNone},
    {"CANGROW", host::kTypeInt16, 2, ListKind::kYesNo},
    {"HZALIGN", host::kTypeInt16, 2, ListKind::kAlign},
    {"CSSCLSS", host::kTypeText, 60, ListKind::kNone},
    {"LINETOP", host::kTypeInt16, 2, ListKind::kBorder},
    {"LINEBOT", host::kTypeInt16, 2, ListKind::kBorder},
    {"LINELFT", host::kTypeInt16, 2, ListKind::kBorder},
    {"LINERGT", host::kTypeInt16, 2, ListKind::kBorder},
    {"TIGHTHZ", host::kTypeInt16, 2, ListKind::kYesNo},
    {"DROPSHD", host::kTypeInt16, 2, ListKind::kYesNo},
    {"BRDRCOL", host::kTypeInt16, 2, ListKind::kPalette},
    {"BRDRRED", host::kTypeInt16, 2, ListKind::kNone, true},
    {"BRDRGRN", host::kTypeInt16, 2, ListKind::kNone, true},
    {"BRDRBLU", host::kTypeInt16, 2, ListKind::kNone, true},
    {"BDRBGCOL", host::kTypeInt16, 2, ListKind::kPalette},
    {"BDRBGRED", host::kTypeInt16, 2, ListKind::kNone, true},
    {"BDRBGGRN", host::kTypeInt16, 2, ListKind::kNone, true},
    {"BDRBGBLU", host::kTypeInt16, 2, ListKind::kNone, true},
    {"FNTNAME", host::kTypeText, 60, ListKind::kNone},
    {"FNTSTYL", host::kTypeInt16, 2, ListKind::kFontStyle},
    {"FNTSIZE", host::kTypeInt16, 2, ListKind::kNone},
    {"FONTCOL", host::kTypeInt16, 2, ListKind::kPalette},
    {"FONTRED", host::kTypeInt16, 2, ListKind::kNone, true},
    {"FONTGRN", host::kTypeInt16, 2, ListKind::kNone, true},
    {"FONTBLU", host::kTypeInt16, 2, ListKind::kNone, true},
    {"FNTUNDR", host::kTypeInt16, 2, ListKind::kYesNo},
    {"FNTSTRK", host::kTypeInt16, 2, ListKind::kYesNo},
    {"TXTINTRP", host::kTypeInt16, 2, ListKind::kTextInterp},
};
inline constexpr int kLineFormatFamilyCount =
    static_cast<int>(sizeof kLineFormatFamilies / sizeof kLineFormatFamilies[0]);
static_assert(kLineFormatFamilyCount == 32, "32 shared formatting families");

}  // namespace qxdesign

#endif  // DESIGN_HEADING_FORMAT_H
