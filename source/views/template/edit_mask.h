// Edit masks: the format a text field's value must fit.
//
// A mask text is one conversion, optionally surrounded by blanks:
//
//   %[-]<width><class>
//
//   -       left-aligned: the value starts at the field's first character and
//           is blank-padded on the right; without it the value is
//           right-aligned within <width> characters
//   width   1..255: the most characters the value may have
//   class   N  upper-case letters and digits (lower-case letters are taken
//              and turned into capitals)
//           A  upper-case letters (lower-case letters turned into capitals)
//           D  digits
//           X  any printable character except the double quote
//
// So "%-12N" takes codes of up to 12 letters and digits such as "BS" or
// "INC2024", stores them in capitals from the first character, and refuses
// "A B", "AB-1" or a 13-character code. A blank value always fits (whether
// a field may be blank is for the field's own check). Blanks before the
// value are dropped; a blank or a NUL inside it ends it, so anything
// non-blank after such a gap does not fit.
#ifndef TEMPLATE_EDIT_MASK_H
#define TEMPLATE_EDIT_MASK_H

#include <cstddef>

namespace tmpl {

// Answer bits of EditMask.
inline constexpr int kMaskChanged = 0x1;  // the masked form differs from the value
inline constexpr int kMaskNoFit = 0x2;    // the value does not fit the mask
inline constexpr int kMaskBadText = 0x4;  // the mask text is not a mask (with kMaskNoFit)

// Applies `mask` (a NUL-terminated mask text) to the `size` characters of
// `value` and writes the masked form, `size` characters blank-padded, to
// `out` (which may not overlap `value`). Answers 0 when the value already
// is in its masked form, kMaskChanged when `out` differs from it, and
// kMaskNoFit (with kMaskBadText for a mask text that does not follow the
// grammar) when it does not fit; `out` then holds a copy of the value.
// An empty or all-blank mask text fits every value unchanged.
int EditMask(const char* mask, const unsigned char* value, unsigned char* out, size_t size);

}  // namespace tmpl

#endif  // TEMPLATE_EDIT_MASK_H
