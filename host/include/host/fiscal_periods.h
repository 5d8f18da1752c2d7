// Fiscal period arithmetic: stepping periods, quarters and half-years back
// with a year wrap, the quarter and half-year of a period and their first
// and last periods, and the range of fiscal periods a column's period code
// names. One implementation shared by the fiscal-set view (the amounts a
// column reads) and the report generator (the years and periods its
// headings name). Pure arithmetic: no calls, no state, nothing fails.
//
// The calendar shape is P regular periods per year (12 or 13) and, for a
// thirteen-period year, the quarter Q4 that holds four periods (1..4, 0
// when not set). Periods 1..13 are regular, 0 stands before period 1, 14
// (adjustment) and 15 (closing) after the last. 99 means "none": a result
// that does not exist and an input that carries nothing.
#ifndef HOST_FISCAL_PERIODS_H
#define HOST_FISCAL_PERIODS_H

#include <cstdint>

namespace host {

inline constexpr int kNoPeriod = 99;

struct CalendarShape {
  int periods = 12;  // P
  int q4 = 0;        // Q4
};

// Moves (year, x) back n steps in a cycle of m (periods: m = P, quarters:
// m = 4, half-years: m = 2): x - (n mod m), the year back by n div m and by
// one more when x falls below 1. A cycle below 1 leaves both unchanged.
void stepBack(int* year, int* x, int n, int m);

// Quarter and half-year of period p, and its position in them (1..3,
// 1..6); 99 when P is not 12 or p is 99.
int quarterOfPeriod(const CalendarShape& c, int p);
int halfOfPeriod(const CalendarShape& c, int p);
int positionInQuarter(const CalendarShape& c, int p);
int positionInHalf(const CalendarShape& c, int p);

// First and last period of quarter q / half-year h written to *out: 99 for
// 99 or a number out of range; a thirteen-period year without Q4 leaves
// *out unchanged (the last quarter and half-year end at 13 otherwise).
void quarterFirst(const CalendarShape& c, int q, int* out);
void quarterLast(const CalendarShape& c, int q, int* out);
void halfFirst(const CalendarShape& c, int h, int* out);
void halfLast(const CalendarShape& c, int h, int* out);

// The period at position `pos` of quarter q (half-year h): its first
// period + pos - 1; 99 when q or pos is 99 or the quarter has no first
// period; unchanged when the first-period lookup leaves it unchanged.
void samePositionInQuarter(const CalendarShape& c, int q, int pos, int* out);
void samePositionInHalf(const CalendarShape& c, int h, int pos, int* out);

// The range of a period code (a column's FIELDNAME, 1..60) with its number
// n (FIELDHASH), for report period p of fiscal year `year`.
struct PeriodRange {
  int start = 0;      // S, 0..15 or 99
  int end = 0;        // E, 0..15 or 99
  int startYear = 0;  // year of S
  int endYear = 0;    // year of E (startYear + 1 for a range counted back over a year end)
  int quarter = 0;    // quarter of E (99 when P is not 12)
  int half = 0;       // half-year of E
};
PeriodRange periodCodeRange(const CalendarShape& c, int code, int n, int p, int year);

// What amount a period code reads from the fiscal sets.
enum class AmountKind : uint8_t {
  kBalance,         // opening balance of the end year + net changes of periods 1..E
  kOpening,         // opening balance of the start year
  kNetChange,       // net change over the range (walking years when it wraps)
  kAverageBalance,  // average of the period-end balances over the range
  kAverageNet,      // average net change per period over the range
};
// Codes 1..15, 43..48 balance; 17 opening; 55, 56 average balance; 57, 58
// average net change; every other code net change.
AmountKind periodCodeKind(int code);

// What the number n (a column's FIELDHASH) of a period code counts, from
// the period-code table above: a period of the year (codes 3, 20), a
// quarter (7, 8, 24, 25), a half-year (12, 13, 31, 33), periods counted
// back from the report period (4, 21, 27, 34, 39, 56, 58, 60), quarters
// counted back (9, 28, 45, 51) or half-years counted back (14, 35, 48,
// 54); every other code ignores it.
enum class PeriodNumber : uint8_t {
  kNone,
  kPeriod,
  kQuarter,
  kHalf,
  kPeriodsBack,
  kQuartersBack,
  kHalvesBack,
};
inline PeriodNumber periodCodeNumber(int code) {
  switch (code) {
    case 3:
    case 20: return PeriodNumber::kPeriod;
    case 7:
    case 8:
    case 24:
    case 25: return PeriodNumber::kQuarter;
    case 12:
    case 13:
    case 31:
    case 33: return PeriodNumber::kHalf;
    case 4:
    case 21:
    case 27:
    case 34:
    case 39:
    case 56:
    case 58:
    case 60: return PeriodNumber::kPeriodsBack;
    case 9:
    case 28:
    case 45:
    case 51: return PeriodNumber::kQuartersBack;
    case 14:
    case 35:
    case 48:
    case 54: return PeriodNumber::kHalvesBack;
    default: return PeriodNumber::kNone;
  }
}

// Period codes run from 1 to kPeriodCodeMax; a number is at most
// kPeriodNumberMax. The fiscal-set view answers the amount of code c with
// number n as its field periodAmountField(c, n) (1100 .. 7099).
inline constexpr int kPeriodCodeMax = 60;
inline constexpr int kPeriodNumberMax = 99;
inline constexpr int32_t periodAmountField(int code, int n) { return 1000 + 100 * code + n; }

}  // namespace host

#endif  // HOST_FISCAL_PERIODS_H
