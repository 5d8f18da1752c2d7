// Fiscal period arithmetic (host/fiscal_periods.h), a host service beside
// the fiscal calendar.
//
// Map: stepping back; period to quarter and half-year; first, last and
// same-position lookups; the period-code table; the amount kinds.
#include "host/fiscal_periods.h"

namespace host {

namespace {

bool twelve(const CalendarShape& c) { return c.periods == 12; }
bool q4Set(const CalendarShape& c) { return c.q4 >= 1 && c.q4 <= 4; }

}  // namespace

// --- stepping back -------------------------------------------------------

void stepBack(int* year, int* x, int n, int m) {
  if (m < 1 || n < 0) return;
  *x -= n % m;
  *year -= n / m;
  if (*x < 1) {
    *x += m;
    *year -= 1;
  }
}

// --- period to quarter and half-year -------------------------------------

int quarterOfPeriod(const CalendarShape& c, int p) {
  if (!twelve(c) || p == kNoPeriod) return kNoPeriod;
  if (p < 0 || p >= 10) return 4;
  if (p <= 3) return 1;
  return p <= 6 ? 2 : 3;
}

int halfOfPeriod(const CalendarShape& c, int p) {
  if (!twelve(c) || p == kNoPeriod) return kNoPeriod;
  return p < 0 || p >= 7 ? 2 : 1;
}

int positionInQuarter(const CalendarShape& c, int p) {
  if (!twelve(c) || p == kNoPeriod) return kNoPeriod;
  if (p < 0 || p >= 13) return 3;
  return p == 0 ? 1 : (p - 1) % 3 + 1;
}

int positionInHalf(const CalendarShape& c, int p) {
  if (!twelve(c) || p == kNoPeriod) return kNoPeriod;
  if (p < 0 || p >= 13) return 6;
  return p == 0 ? 1 : (p - 1) % 6 + 1;
}

// --- first, last, same position ------------------------------------------

void quarterFirst(const CalendarShape& c, int q, int* out) {
  if (q == kNoPeriod) {
    *out = kNoPeriod;
    return;
  }
  if (!twelve(c) && !q4Set(c)) return;
  *out = q >= 1 && q <= 4 ? 3 * (q - 1) + 1 : kNoPeriod;
}

void quarterLast(const CalendarShape& c, int q, int* out) {
  if (q == kNoPeriod) {
    *out = kNoPeriod;
    return;
  }
  if (!twelve(c) && !q4Set(c)) return;
  if (q < 1 || q > 4) {
    *out = kNoPeriod;
    return;
  }
  *out = q == 4 && !twelve(c) ? 13 : 3 * q;
}

void halfFirst(const CalendarShape& c, int h, int* out) {
  if (h == kNoPeriod) {
    *out = kNoPeriod;
    return;
  }
  if (!twelve(c) && !q4Set(c)) return;
  *out = h == 1 ? 1 : h == 2 ? 7 : kNoPeriod;
}

void halfLast(const CalendarShape& c, int h, int* out) {
  if (h == kNoPeriod) {
    *out = kNoPeriod;
    return;
  }
  if (!twelve(c) && !q4Set(c)) return;
  *out = h == 1 ? 6 : h == 2 ? (twelve(c) ? 12 : 13) : kNoPeriod;
}

void samePositionInQuarter(const CalendarShape& c, int q, int pos, int* out) {
  if (q == kNoPeriod || pos == kNoPeriod) {
    *out = kNoPeriod;
    return;
  }
  if (!twelve(c) && !q4Set(c)) return;
  int first = kNoPeriod;
  quarterFirst(c, q, &first);
  *out = first == kNoPeriod ? kNoPeriod : first + pos - 1;
}

void samePositionInHalf(const CalendarShape& c, int h, int pos, int* out) {
  if (h == kNoPeriod || pos == kNoPeriod) {
    *out = kNoPeriod;
    return;
  }
  if (!twelve(c) && !q4Set(c)) return;
  int first = kNoPeriod;
  halfFirst(c, h, &first);
  *out = first == kNoPeriod ? kNoPeriod : first + pos - 1;
}

// --- the period-code table -----------------------------------------------

namespace {

// The unit a period code picks (the report period's own, or one counted
// from it) and how it picks it.
enum class Unit : uint8_t { kPeriod, kQuarter, kHalf };
enum class Pick : uint8_t {
  kCurrent,  // the unit holding the report period
  kBack1,    // the unit before it (the year wraps)
  kNumber,   // unit number n of the year
  kBackN,    // the unit n before it (the year wraps)
};
// Where the range starts and ends.
enum class From : uint8_t {
  kReport,   // the report period p
  kOne,      // period 1
  kZero,     // period 0 (the opening balance)
  kPicked,   // the picked period (a period unit)
  kFirst,    // the first period of the picked quarter or half-year
  kAdjust,   // period 14
  kClosing,  // period 15
  kRolling,  // `span` periods before the end, over the year end
};
enum class To : uint8_t {
  kReport,   // p
  kPicked,   // the picked period
  kLast,     // the last period of the picked quarter or half-year
  kSamePos,  // the period at p's position in the picked quarter or half-year
  kYearEnd,  // period P
  kZero,     // 0
  kAdjust,   // 14
  kClosing,  // 15
};
// The span of a rolling range: 2, 5, or a year's worth (P - 1).
constexpr int kSpanYear = -1;

struct CodeRule {
  Unit unit;
  Pick pick;
  From from;
  To to;
  int span;  // kRolling only
};

constexpr CodeRule R(From f, To t, Unit u = Unit::kPeriod, Pick k = Pick::kCurrent, int span = 0) {
  return {u, k, f, t, span};
}
constexpr CodeRule Q(From f, To t, Pick k) { return R(f, t, Unit::kQuarter, k); }
constexpr CodeRule H(From f, To t, Pick k) { return R(f, t, Unit::kHalf, k); }
constexpr CodeRule P(From f, To t, Pick k) { return R(f, t, Unit::kPeriod, k); }
constexpr CodeRule Rolling(Pick k, int span) {
  return R(From::kRolling, To::kPicked, Unit::kPeriod, k, span);
}

constexpr CodeRule kReportPeriod = R(From::kReport, To::kReport);
constexpr CodeRule kToDate = R(From::kOne, To::kReport);

// Period codes 1 to 60, code c at kCodes[c - 1]. Every other code reads the
// report period alone, as 18 does.
constexpr CodeRule kCodes[60] = {
    kToDate,                                       // 1  year to date
    P(From::kOne, To::kPicked, Pick::kBack1),      // 2  to the period before
    P(From::kOne, To::kPicked, Pick::kNumber),     // 3  to period n
    P(From::kOne, To::kPicked, Pick::kBackN),      // 4  to n periods back
    Q(From::kOne, To::kLast, Pick::kCurrent),      // 5  to the end of the quarter
    Q(From::kOne, To::kLast, Pick::kBack1),        // 6  to the end of the quarter before
    Q(From::kOne, To::kLast, Pick::kNumber),       // 7  to the end of quarter n
    Q(From::kOne, To::kSamePos, Pick::kNumber),    // 8  to the same place in quarter n
    Q(From::kOne, To::kLast, Pick::kBackN),        // 9  to the end of n quarters back
    H(From::kOne, To::kLast, Pick::kCurrent),      // 10 to the end of the half-year
    H(From::kOne, To::kLast, Pick::kBack1),        // 11 to the end of the half-year before
    H(From::kOne, To::kLast, Pick::kNumber),       // 12 to the end of half-year n
    H(From::kOne, To::kSamePos, Pick::kNumber),    // 13 to the same place in half-year n
    H(From::kOne, To::kLast, Pick::kBackN),        // 14 to the end of n half-years back
    R(From::kOne, To::kYearEnd),                   // 15 the whole year
    kToDate,                                       // 16
    R(From::kZero, To::kZero),                     // 17 opening balance
    kReportPeriod,                                 // 18 the report period
    P(From::kPicked, To::kPicked, Pick::kBack1),   // 19 the period before
    P(From::kPicked, To::kPicked, Pick::kNumber),  // 20 period n
    P(From::kPicked, To::kPicked, Pick::kBackN),   // 21 n periods back
    Q(From::kFirst, To::kLast, Pick::kCurrent),    // 22 the quarter
    Q(From::kFirst, To::kLast, Pick::kBack1),      // 23 the quarter before
    Q(From::kFirst, To::kLast, Pick::kNumber),     // 24 quarter n
    Q(From::kFirst, To::kSamePos, Pick::kNumber),  // 25 quarter n to the same place
    Rolling(Pick::kCurrent, 2),                    // 26 the last three periods
    Rolling(Pick::kBackN, 2),                      // 27 three periods ending n back
    Q(From::kFirst, To::kLast, Pick::kBackN),      // 28 n quarters back
    H(From::kFirst, To::kLast, Pick::kCurrent),    // 29 the half-year
    H(From::kFirst, To::kLast, Pick::kBack1),      // 30 the half-year before
    H(From::kFirst, To::kLast, Pick::kNumber),     // 31 half-year n
    Rolling(Pick::kCurrent, 5),                    // 32 the last six periods
    H(From::kFirst, To::kSamePos, Pick::kNumber),  // 33 half-year n to the same place
    Rolling(Pick::kBackN, 5),                      // 34 six periods ending n back
    H(From::kFirst, To::kLast, Pick::kBackN),      // 35 n half-years back
    R(From::kOne, To::kYearEnd),                   // 36
    kToDate,                                       // 37
    Rolling(Pick::kCurrent, kSpanYear),            // 38 the last P periods
    Rolling(Pick::kBackN, kSpanYear),              // 39 P periods ending n back
    R(From::kAdjust, To::kAdjust),                 // 40 adjustment period
    R(From::kOne, To::kClosing),                   // 41 periods 1 to 15
    R(From::kClosing, To::kClosing),               // 42 closing period
    kToDate,                                       // 43
    Q(From::kOne, To::kSamePos, Pick::kBack1),     // 44 to the same place a quarter before
    Q(From::kOne, To::kSamePos, Pick::kBackN),     // 45 ... n quarters before
    kToDate,                                       // 46
    H(From::kOne, To::kSamePos, Pick::kBack1),     // 47 ... a half-year before
    H(From::kOne, To::kSamePos, Pick::kBackN),     // 48 ... n half-years before
    Q(From::kFirst, To::kReport, Pick::kCurrent),  // 49 quarter to date
    Q(From::kFirst, To::kSamePos, Pick::kBack1),   // 50 the quarter before to the same place
    Q(From::kFirst, To::kSamePos, Pick::kBackN),   // 51 n quarters back to the same place
    H(From::kFirst, To::kReport, Pick::kCurrent),  // 52 half-year to date
    H(From::kFirst, To::kSamePos, Pick::kBack1),   // 53 the half-year before to the same place
    H(From::kFirst, To::kSamePos, Pick::kBackN),   // 54 n half-years back to the same place
    kToDate,                                       // 55
    P(From::kOne, To::kPicked, Pick::kBackN),      // 56
    kToDate,                                       // 57
    P(From::kOne, To::kPicked, Pick::kBackN),      // 58
    kToDate,                                       // 59
    P(From::kOne, To::kPicked, Pick::kBackN),      // 60
};

}  // namespace

PeriodRange periodCodeRange(const CalendarShape& c, int code, int n, int p, int year) {
  const CodeRule& rule = code >= 1 && code <= 60 ? kCodes[code - 1] : kReportPeriod;
  const bool quarter = rule.unit == Unit::kQuarter;
  // The picked unit: a period, quarter or half-year number; stepping back
  // moves the year with it.
  int Y = year;
  int x = rule.unit == Unit::kPeriod ? p : quarter ? quarterOfPeriod(c, p) : halfOfPeriod(c, p);
  const int cycle = rule.unit == Unit::kPeriod ? c.periods : quarter ? 4 : 2;
  switch (rule.pick) {
    case Pick::kCurrent: break;
    case Pick::kBack1: stepBack(&Y, &x, 1, cycle); break;
    case Pick::kNumber: x = n; break;
    case Pick::kBackN: stepBack(&Y, &x, n, cycle); break;
  }
  auto first = [&](int* out) { quarter ? quarterFirst(c, x, out) : halfFirst(c, x, out); };
  auto last = [&](int* out) { quarter ? quarterLast(c, x, out) : halfLast(c, x, out); };
  auto samePos = [&](int* out) {
    quarter ? samePositionInQuarter(c, x, positionInQuarter(c, p), out)
            : samePositionInHalf(c, x, positionInHalf(c, p), out);
  };
  int S = p;
  int E = p;
  int Ye = Y;  // differs from Y only for a rolling range
  switch (rule.to) {
    case To::kReport: break;
    case To::kPicked: E = x; break;
    case To::kLast: last(&E); break;
    case To::kSamePos: samePos(&E); break;
    case To::kYearEnd: E = c.periods; break;
    case To::kZero: E = 0; break;
    case To::kAdjust: E = 14; break;
    case To::kClosing: E = 15; break;
  }
  switch (rule.from) {
    case From::kReport: break;
    case From::kOne: S = 1; break;
    case From::kZero: S = 0; break;
    case From::kPicked: S = x; break;
    case From::kFirst: first(&S); break;
    case From::kAdjust: S = 14; break;
    case From::kClosing: S = 15; break;
    case From::kRolling:
      // Counted back from the end: the start year may lie before the end's.
      S = E;
      stepBack(&Y, &S, rule.span == kSpanYear ? c.periods - 1 : rule.span, c.periods);
      break;
  }
  PeriodRange r;
  r.start = S;
  r.end = E;
  r.startYear = Y;
  r.endYear = Ye;
  r.quarter = quarterOfPeriod(c, E);
  r.half = halfOfPeriod(c, E);
  return r;
}

AmountKind periodCodeKind(int code) {
  if ((code >= 1 && code <= 15) || (code >= 43 && code <= 48)) return AmountKind::kBalance;
  if (code == 17) return AmountKind::kOpening;
  if (code == 55 || code == 56) return AmountKind::kAverageBalance;
  if (code == 57 || code == 58) return AmountKind::kAverageNet;
  return AmountKind::kNetChange;
}

}  // namespace host
