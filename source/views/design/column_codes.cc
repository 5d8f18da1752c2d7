// Column letter codes (column_codes.h).
#include "design/column_codes.h"

namespace qxdesign {

std::string ColumnName(int n) {
  char letters[2] = {};
  // ColumnLetters writes at most two letters into the buffer and answers their count, so 28 gives
  // "AB", and any n outside 1..kMaxColumns gives count 0 and an empty string.
  return std::string(letters, static_cast<size_t>(ColumnLetters(n, letters)));
}

std::string ColumnCode(int n) {
  std::string code = ColumnName(n);
  code.resize(kCodeWidth, ' ');
  return code;
}

int ColumnNumber(std::string_view code) {
  size_t len = code.size();
  while (len > 0 && (code[len - 1] == ' ' || code[len - 1] == '\0')) --len;
  if (len == 0) return 0;
  // Only trailing blanks and NULs were stripped, so a leading or embedded blank stays and fails
  // the letter test below.
  if (len > static_cast<size_t>(kCodeWidth)) return kNotAColumn;
  int n = 0;
  for (size_t i = 0; i < len; ++i) {
    const char c = code[i];
    if (c < 'A' || c > 'Z') return kNotAColumn;
    // Spreadsheet numbering: "AB" is 1*26+2 = 28 and "CU" is 3*26+21 = 99. Three letters start at
    // 703, which is past kMaxColumns, so the check after the loop refuses them.
    n = n * 26 + (c - 'A' + 1);
  }
  return n <= kMaxColumns ? n : kNotAColumn;
}

}  // namespace qxdesign
