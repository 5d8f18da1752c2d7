// Printed amounts: a stored amount (packed, 3 decimals) as the statement
// shows it, exactly, from the packed value (never through a double).
//
//   column type  0 currency: scaled by the report's rounding, the
//                column's decimals unless the rounding prints whole numbers
//                1 percentage: its own decimals and a "%" sign, never scaled
//                2 quantity: its own decimals, never scaled
//   rounding     0 cents and 1 whole units (not scaled), 2 and 3 thousands,
//                4 and 5 millions, 6 and 7 billions; the even codes keep the
//                column's decimals, the odd ones print whole numbers
//   negative     0 "-1234", 1 "(1234)", 2 "1234-", 3 "-1,234" (the only
//                style with thousands separators)
//   reverse      the sign is reversed before printing
//   blank zero   a value that prints as zero prints as a blank
//
// Scaling divides by a power of ten, rounded half away from zero to the
// printed decimals.
#ifndef HOST_REPORT_AMOUNT_H
#define HOST_REPORT_AMOUNT_H

#include <string>

#include "host/status.h"

namespace host::report {

inline constexpr int kStoredDecimals = 3;
inline constexpr int kStoredSize = 10;

struct AmountStyle {
  int columnType = 0;  // 0 currency, 1 percentage, 2 quantity
  int decimals = 2;    // the column's decimals (currency) or the group's (others)
  int rounding = 0;    // 0..7, currency only
  int negative = 0;    // 0..3
  bool reverse = false;
  bool blankZero = false;
};

struct PrintedAmount {
  std::string text;   // as printed ("(1,234.50)", "12.5%", "" for a blank zero)
  std::string value;  // the printed value as decimal text ("-1234.50"), scaled and signed
  int decimals = 0;   // decimals of `value`
  bool zero = false;  // the printed value is zero
};

// Formats the packed amount `packed` (kStoredSize bytes, kStoredDecimals
// decimals). 0; HOST_INVALID_NUMBER for bytes that are no packed value.
Status formatAmount(const void* packed, const AmountStyle& style, PrintedAmount* out);

// The same from the decimal text of the amount ("-1234567.890").
Status formatAmountText(const std::string& amount, const AmountStyle& style, PrintedAmount* out);

// The spreadsheet number format that shows a printed value as `text` shows
// it (sign style, separators, decimals, "%" and blank zero).
std::string spreadsheetFormat(const AmountStyle& style, int decimals);

}  // namespace host::report

#endif  // HOST_REPORT_AMOUNT_H
