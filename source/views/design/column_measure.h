// Whether a column's measure can be laid out on a page.
//
// The measures of a column set (a line's COLWIDTH, COLEXTSPAC and COLXPOS,
// the description column's COLWIDTH and COLXPOS of the header) are packed
// decimals of 10 bytes with 3 decimals, in the options' measuring unit. The
// generator turns them into twips and adds them up across the page as
// 32-bit numbers; a measure that is no number, below 0 or past any paper
// cannot be placed, and would stop the run with no word of which column
// holds it. One rule serves the views that refuse it when typed (QX0121,
// QX0120) and the generator that meets it stored behind their backs.
//
// The bound is kMaxColumnMeasure in either unit: 5000 inches or 5000
// centimetres is wider than any paper, and a hundred columns of that width
// with as much space before each still fit 32-bit twips, so no sum of them
// overflows.
#ifndef QXDESIGN_COLUMN_MEASURE_H
#define QXDESIGN_COLUMN_MEASURE_H

#include <cstdint>
#include <string>
#include <string_view>

#include "host/decimal.h"
#include "host/status.h"
#include "template/instance.h"

namespace qxdesign {

inline constexpr int kMeasureBytes = 10;        // packed decimal of 10 bytes
inline constexpr int kMeasureDecimals = 3;      // its decimals
inline constexpr int kMaxColumnMeasure = 5000;  // in the options' measuring unit

// "" when the measure `packed` (kMeasureBytes bytes, kMeasureDecimals
// decimals) of field `field` lies between 0 and kMaxColumnMeasure; else
// one sentence naming where it is (`where`, "Column A of column set
// CYPYV"), the field, its value and the bound:
//   "Invalid input. Column A of column set CYPYV: COLWIDTH is
//    99999999.000; a column's width, extra space and position lie between
//    0 and 5000 (in the options' measuring unit, inches or centimetres)."
// Bytes that are no packed number say so ("...: COLWIDTH holds no
// number; ...").
inline std::string ColumnMeasureFault(std::string_view where, std::string_view field,
                                      const unsigned char* packed) {
  const std::string head = "Invalid input. " + std::string(where) + ": " + std::string(field);
  __int128 scaled = 0;
  if (!host::decValid(packed, kMeasureBytes) ||
      host::decToScaled(packed, kMeasureBytes, &scaled) != 0)
    return head + " holds no number; a column's width, extra space and position are numbers.";
  constexpr __int128 kMax = __int128{kMaxColumnMeasure} * 1000;
  if (scaled >= 0 && scaled <= kMax) return "";
  return head + " is " + host::decToText(packed, kMeasureBytes, kMeasureDecimals) +
         "; a column's width, extra space and position lie between 0 and " +
         std::to_string(kMaxColumnMeasure) +
         " (in the options' measuring unit, inches or centimetres).";
}

// "Column A of column set CYPYV", the place a line's measure is named by
// (trailing blanks of both codes dropped).
inline std::string ColumnPlace(std::string_view setId, std::string_view colId) {
  const auto trim = [](std::string_view s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.remove_suffix(1);
    return std::string(s);
  };
  return "Column " + trim(colId) + " of column set " + trim(setId);
}

// The field check of the column set header's (QX0120) COLWIDTH and
// COLXPOS, the description column's: ColumnMeasureFault on the value put,
// named "The description column of column set <COLSETID>". Posts the
// fault (severity 3) and answers VIEW_CHECK_FAILED; 0 when it holds.
host::Status CheckDescriptionMeasure(tmpl::ViewInstance* v, int32_t field, const void* value);

}  // namespace qxdesign

#endif  // QXDESIGN_COLUMN_MEASURE_H
