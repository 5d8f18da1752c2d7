// Where a calculation's formula ends among the fields that hold it.
//
// A formula is kept in text fields laid end to end: a calculation row's in
// FORMULA1 to FORMULA3 of QX0111 (250 characters each), a calculation
// column's in FORMULA1 to FORMULA4 (250 each) and FORMULA5 (24) of QX0121;
// the run joins them. A text longer than its field cannot be kept there:
// the console refuses it, but a client's put of a longer value and a value
// stored behind the view's back are cut at the field's end, and the cut
// formula no longer compiles (its brackets no longer match, a placeholder
// is broken off). A formula that does not compile and ends exactly at the
// end of one of its fields is told too long for that field, in words that
// name the field and the length it takes, instead of by the complaint the
// compiler makes about the place where it was cut.
#ifndef DESIGN_FORMULA_FIT_H
#define DESIGN_FORMULA_FIT_H

#include <cstddef>
#include <string>

namespace qxdesign {

// Whose formula: a row of a row set (QX0111) or a column of a column set
// (QX0121).
enum class FormulaOwner { kRow, kColumn };

// `length` is the length of the formula, its fields laid end to end and
// trailing blanks dropped. When it ends at the last character of one of
// the owner's formula fields, the words that say so:
//   "too long: it fills FORMULA1 to the last of its 250 characters, where
//    a longer formula is cut"
//   "too long: it fills FORMULA1 to FORMULA3 to the last of their 750
//    characters, where a longer formula is cut" (the last field)
// "" when it ends anywhere else (or is empty).
std::string FormulaFillsItsField(FormulaOwner owner, size_t length);

}  // namespace qxdesign

#endif  // DESIGN_FORMULA_FIT_H
