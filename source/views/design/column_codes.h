// Column letter codes of a column set.
//
// A column is named by one to three capital letters, left-aligned and
// blank-padded in a three-character field, numbered as spreadsheet columns
// are: A = 1 ... Z = 26, AA = 27 ... CU = 99. A blank code is number 0
// ("no column"). Anything else - lower-case letters, digits, embedded
// blanks, codes past CU - is not a column code at all and must never be
// used as an index.
#ifndef DESIGN_COLUMN_CODES_H
#define DESIGN_COLUMN_CODES_H

#include <string>
#include <string_view>

namespace qxdesign {

inline constexpr int kMaxColumns = 99;  // CU
inline constexpr int kCodeWidth = 3;    // characters of a code field
inline constexpr int kNotAColumn = -1;  // ColumnNumber of a malformed code

// The letters of column n (1..kMaxColumns) written to out[0..1], e.g.
// 'A','B' for 28; answers their count (1 or 2), or 0 for any other n (out
// untouched). Usable at compile time, for field tables lettered by column.
constexpr int ColumnLetters(int n, char* out) {
  if (n < 1 || n > kMaxColumns) return 0;
  if (n <= 26) {
    out[0] = static_cast<char>('A' + n - 1);
    return 1;
  }
  out[0] = static_cast<char>('A' + (n - 27) / 26);
  out[1] = static_cast<char>('A' + (n - 27) % 26);
  return 2;
}

// The letters of column n (1..kMaxColumns) without padding, e.g. "AB";
// an empty string for any other n.
std::string ColumnName(int n);

// The code field of column n: ColumnName(n) blank-padded to three
// characters; three blanks for any n outside 1..kMaxColumns.
std::string ColumnCode(int n);

// The number of a code: trailing blanks and NULs are ignored; blank gives
// 0; capital letters naming column 1..kMaxColumns give that number;
// anything else gives kNotAColumn.
int ColumnNumber(std::string_view code);

}  // namespace qxdesign

#endif  // DESIGN_COLUMN_CODES_H
