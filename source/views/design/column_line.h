// One column line of a column set, as the header's commands see it.
//
// The insert, delete and calculation-order commands work on the lines of
// the set in memory: the column's code, its function and calculation type,
// the 28 column reference fields (read and written as one field block, in
// this order), the joined formula text and whether its headings are blank. Codes are the
// three-character fields of column_codes.h.
#ifndef DESIGN_COLUMN_LINE_H
#define DESIGN_COLUMN_LINE_H

#include <array>
#include <string>

namespace qxdesign::cold {

// Positions in ColumnLine::refs, in the order of the detail's view fields.
inline constexpr int kRefHdrTo1 = 0;  // HDRTO1..HDRTO10: 0..9
inline constexpr int kRefCol1 = 10;   // COL1..COL14: 10..23
inline constexpr int kRefColFrom = 24;
inline constexpr int kRefColTo = 25;
inline constexpr int kRefColPer1 = 26;
inline constexpr int kRefColPer2 = 27;
inline constexpr int kRefCount = 28;
inline constexpr int kOperandCount = 14;
inline constexpr int kHeadingLines = 10;

// FUNCTION of a calculation column, and the calculation types.
inline constexpr int kFunctionEmpty = 0;
inline constexpr int kFunctionCalc = 9;
inline constexpr int kCalcColumns = 0;   // sum of COL1..COL14
inline constexpr int kCalcRange = 1;     // COLFROM..COLTO
inline constexpr int kCalcPercent2 = 2;  // COLPER1 as a percentage of COLPER2
inline constexpr int kCalcPercent1 = 3;  // percentage of COLPER1
inline constexpr int kCalcFormula = 4;   // FORMULA with "{COLx}" placeholders

// The joined formula text holds at most this many characters.
inline constexpr size_t kFormulaWidth = 1024;

struct ColumnLine {
  std::string colId;              // COLID
  int function = kFunctionEmpty;  // FUNCTION
  int calcType = kCalcColumns;    // CALCTYPE
  std::array<std::string, kRefCount>
      refs;                   // HDRTO1..10, COL1..14, COLFROM, COLTO, COLPER1, COLPER2
  std::string formula;        // FORMULA (joined)
  bool headingsBlank = true;  // HEADER1..HEADER10 all blank
};

}  // namespace qxdesign::cold

#endif  // DESIGN_COLUMN_LINE_H
