// The company-independent new-record defaults of a row set line (QXROWD):
// a white row background, and in each of the four format sections growing
// cells, black border and font, a white background, the default font at 8
// points, and negative amounts in format 3. QX0111 applies them to a new
// record, the row set header to the predefined lines it writes.
#ifndef DESIGN_ROW_DEFAULTS_H
#define DESIGN_ROW_DEFAULTS_H

namespace qxdesign::rowd {

// The font name of a new row's sections.
inline constexpr char kDefaultFontName[] = "<Default>";

// Writes the defaults into a QXROWD record image (kStoredRecordLength
// bytes, design/rowd_fields.h); every other byte is left as it is.
void ApplyRowDefaults(unsigned char* image);

}  // namespace qxdesign::rowd

#endif  // DESIGN_ROW_DEFAULTS_H
