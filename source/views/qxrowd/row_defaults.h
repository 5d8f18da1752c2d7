// The new-record defaults of a row set line that do not depend on the
// company: a white row background, and in each of the four format
// sections growing cells, black border and font, a white background, the
// default font at 8 points, and negative amounts in format 3. The account
// segment fields (SEG1..SEG10), which come from the company's segment
// structure, are not set here.
#ifndef QXROWD_ROW_DEFAULTS_H
#define QXROWD_ROW_DEFAULTS_H

namespace qxrowd {

// The font name of a new row's sections.
inline constexpr char kDefaultFontName[] = "<Default>";

// Writes the defaults into a QXROWD record image (kStoredRecordLength
// bytes); every other byte is left as it is.
void ApplyRowDefaults(unsigned char* image);

}  // namespace qxrowd

#endif  // QXROWD_ROW_DEFAULTS_H
