// Which fiscal-set amount a column reads, and which period numbers its
// period code takes.
//
// An amount column (FUNCTION 1 to 8) names its amount by a period code
// (FIELDNAME, 1 to 60) and the code's number (FIELDHASH). The fiscal-set
// view GL0031 answers that amount as its field 1000 + 100 x code + number
// (host/fiscal_periods.h periodAmountField); the column hands the field
// number to the generator as its calculated field IDXFRFISC. What the
// number counts comes from the shared period-code table
// (host::periodCodeNumber): a period of the year 1 to P, a quarter 1 to 4,
// a half-year 1 to 2, a count back 0 to 99, or nothing (0 only).
//
// Pure functions: no host calls.
#ifndef QXCOLD_COLUMN_AMOUNT_H
#define QXCOLD_COLUMN_AMOUNT_H

#include <cstdint>

#include "design/column_line.h"

namespace qxcold {

using qxdesign::cold::kFunctionCalc;
using qxdesign::cold::kFunctionEmpty;

// FUNCTION 1..8: a column of amounts read from the fiscal sets.
inline bool IsAmountFunction(int function) { return function >= 1 && function <= 8; }

// The most regular periods a fiscal year has.
inline constexpr int kMaxPeriods = 13;

// The GL0031 field number of the column's amount; 0 for a column that
// reads no amount (FUNCTION not 1..8), a period code outside 1..60 or a
// number the code cannot take in any calendar (the company's own number
// of periods is the field check's business).
int32_t coldAmountField(int function, int code, int number);

// The numbers period code `code` (1..60) takes in a year of `periods`
// regular periods, as [*low, *high]. False for a code outside 1..60.
bool coldPeriodNumberRange(int code, int periods, int* low, int* high);

}  // namespace qxcold

#endif  // QXCOLD_COLUMN_AMOUNT_H
