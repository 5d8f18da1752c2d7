// The rows of a row set as the whole-set algorithms see them (renumbering,
// calculation order, range checks): each row's line number, ID, type and
// the fields that name other rows. IDs are held without trailing blanks;
// two IDs are the same row ID when they are equal so (the 12-character,
// blank-padded comparison of the stored fields).
#ifndef DESIGN_ROW_REFS_H
#define DESIGN_ROW_REFS_H

#include <cstdint>
#include <string>
#include <vector>

namespace qxdesign::rowd {

inline constexpr int kRowRefCount = 10;
inline constexpr size_t kRowIdSize = 12;
inline constexpr size_t kFormulaSize = 750;
inline constexpr size_t kFormulaPieceSize = 250;  // FORMULA1..FORMULA3
inline constexpr int kFormulaPieces = 3;

// Row types that matter here.
inline constexpr int16_t kTypeFiscal = 0;
inline constexpr int16_t kTypeCalc = 1;
inline constexpr int16_t kTypeBase = 6;

// Calculation kinds of a TYPE 1 row.
inline constexpr int16_t kCalcList = 0;
inline constexpr int16_t kCalcRange = 1;
inline constexpr int16_t kCalcFormula = 2;

struct RowRefs {
  int32_t seqNo = 0;
  std::string rowId;
  int16_t type = 0;
  int16_t calcType = 0;
  std::string rows[kRowRefCount];  // ROW1..ROW10
  std::string rowFrom, rowTo;      // ROWFROM, ROWTO
  std::string baseRow;             // BASEROW
  std::string formula;             // FORMULA (the three pieces joined)
};

// A refusal: the text number of its message (application QX) and the
// message's arguments.
struct RowProblem {
  uint16_t text = 0;
  std::vector<std::string> args;
};

// Message texts of the row set commands and checks (application QX).
inline constexpr uint16_t kTextCircular = 2120;
inline constexpr uint16_t kTextStartNegative = 2121;
inline constexpr uint16_t kTextIncrementZero = 2122;
inline constexpr uint16_t kTextIncrementNegative = 2123;
inline constexpr uint16_t kTextRangeFromBlank = 2124;
inline constexpr uint16_t kTextRangeToBlank = 2125;
inline constexpr uint16_t kTextRangeEndMissing = 2126;
inline constexpr uint16_t kTextRangeEndType = 2127;
inline constexpr uint16_t kTextRenumberDangling = 2128;
inline constexpr uint16_t kTextRenumberFormulaLong = 2129;
inline constexpr uint16_t kTextRangeReversed = 2130;
inline constexpr uint16_t kTextRenumberIdLong = 2132;

// `s` without trailing blanks and NULs.
inline std::string TrimId(const std::string& s) {
  size_t n = s.size();
  while (n > 0 && (s[n - 1] == ' ' || s[n - 1] == '\0')) --n;
  return s.substr(0, n);
}

}  // namespace qxdesign::rowd

#endif  // DESIGN_ROW_REFS_H
