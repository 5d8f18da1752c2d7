// Fiscal period arithmetic (host/fiscal_periods.h).
//
// Map: stepping back; period to quarter and half-year; first, last and
// same-position lookups; the period-code table; the amount kinds.
#include "host/fiscal_periods.h"

namespace host {

namespace {

// Quarters and half-years are worked out from period numbers only for twelve-period shapes.
bool twelve(const CalendarShape& c) { return c.periods == 12; }
bool q4Set(const CalendarShape& c) { return c.q4 >= 1 && c.q4 <= 4; }

}  // namespace

// --- stepping back -------------------------------------------------------

void stepBack(int* year, int* x, int n, int m) {
  // Expects `*x` in 1..m and leaves it there. Period 2 back 3 with m=12: x becomes -1, the year is
  // unchanged since 3/12 is 0, then the wrap gives 11 of the year before. Period 3 back 27: x 0,
  // year minus 2, then 12 of 2021 from 2024. A cycle below 1 or a negative n changes nothing.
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
  // Period 0 counts as quarter 1. Negative periods and periods 10 and up, 13 to 15 included, fall
  // into quarter 4.
  if (!twelve(c) || p == kNoPeriod) return kNoPeriod;
  if (p < 0 || p >= 10) return 4;
  if (p <= 3) return 1;
  return p <= 6 ? 2 : 3;
}

int halfOfPeriod(const CalendarShape& c, int p) {
  if (!twelve(c) || p == kNoPeriod) return kNoPeriod;
  // Periods 7 and up, and negative ones, are in half 2; 0 to 6 are in half 1.
  return p < 0 || p >= 7 ? 2 : 1;
}

int positionInQuarter(const CalendarShape& c, int p) {
  if (!twelve(c) || p == kNoPeriod) return kNoPeriod;
  if (p < 0 || p >= 13) return 3;
  // Period 8 gives (7 % 3) + 1 = 2. Period 0 is the first position, and periods past 12 or below 0
  // the last.
  return p == 0 ? 1 : (p - 1) % 3 + 1;
}

int positionInHalf(const CalendarShape& c, int p) {
  if (!twelve(c) || p == kNoPeriod) return kNoPeriod;
  if (p < 0 || p >= 13) return 6;
  // Period 9 gives (8 % 6) + 1 = 3, its place in half-year 2.
  return p == 0 ? 1 : (p - 1) % 6 + 1;
}

// --- first, last, same position ------------------------------------------

void quarterFirst(const CalendarShape& c, int q, int* out) {
  if (q == kNoPeriod) {
    *out = kNoPeriod;
    return;
  }
  // A shape with neither twelve periods nor a set q4 leaves `*out` as the caller had it;
  // periodCodeRange relies on this to keep p. The same holds for the other lookups below.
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
  // Quarter 2, position 2: first is 4, so `*out` is 5. For a shape without quarters,
  // positionInQuarter already returns kNoPeriod, which the first check catches.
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

PeriodRange periodCodeRange(const CalendarShape& c, int code, int n, int p, int year) {
  // S and E start at p and Y at `year`, so the default codes and any lookup that leaves its output
  // alone report period p alone.
  const int P = c.periods;
  int S = p;
  int E = p;
  int Y = year;
  int Ye = year;  // differs from Y only for the ranges counted back from p
  // For shapes other than twelve periods, q and h are kNoPeriod, and so are the quarter and half
  // lookups built on them.
  const int q = quarterOfPeriod(c, p);
  const int h = halfOfPeriod(c, p);
  // The quarter (half-year) k back from q (h); Y follows the wrap.
  auto qBack = [&](int k) {
    int x = q;
    stepBack(&Y, &x, k, 4);
    return x;
  };
  auto hBack = [&](int k) {
    int x = h;
    stepBack(&Y, &x, k, 2);
    return x;
  };
  auto pBack = [&](int k) {
    int x = p;
    stepBack(&Y, &x, k, P);
    return x;
  };
  // A range counted back from an end: S is the end stepped back k more.
  auto rolling = [&](int end, int k) {
    E = end;
    Ye = Y;
    S = end;
    stepBack(&Y, &S, k, P);
  };
  switch (code) {
    case 1:
    case 16:
    case 37:
    case 43:
    case 46:
    case 55:
    case 57:
    // All of these give the range 1..p; periodCodeKind tells them apart.
    case 59: S = 1; break;
    case 2:
      S = 1;
      E = pBack(1);
      break;
    case 3:
      S = 1;
      // Here n is a period number, not a count back.
      E = n;
      break;
    case 4:
    case 56:
    case 58:
    case 60:
      S = 1;
      E = pBack(n);
      break;
    case 5:
      S = 1;
      // Period 5 is in quarter 2, so the range is 1..6.
      quarterLast(c, q, &E);
      break;
    case 6: {
      S = 1;
      int x = qBack(1);
      quarterLast(c, x, &E);
      break;
    }
    case 7:
      S = 1;
      quarterLast(c, n, &E);
      break;
    case 8:
      S = 1;
      // Period 5 is position 2 of its quarter; with n = 2 the end is 4 + 2 - 1 = 5.
      samePositionInQuarter(c, n, positionInQuarter(c, p), &E);
      break;
    case 9: {
      S = 1;
      int x = qBack(n);
      quarterLast(c, x, &E);
      break;
    }
    case 10:
      S = 1;
      halfLast(c, h, &E);
      break;
    case 11: {
      S = 1;
      int x = hBack(1);
      halfLast(c, x, &E);
      break;
    }
    case 12:
      S = 1;
      halfLast(c, n, &E);
      break;
    case 13:
      S = 1;
      samePositionInHalf(c, n, positionInHalf(c, p), &E);
      break;
    case 14: {
      S = 1;
      int x = hBack(n);
      halfLast(c, x, &E);
      break;
    }
    case 15:
    case 36:
      S = 1;
      E = P;
      break;
    case 17:
      // Period 0 is the opening balance.
      S = 0;
      E = 0;
      break;
    // In period 1 this gives period 12 of the year before.
    case 19: S = E = pBack(1); break;
    case 20: S = E = n; break;
    case 21: S = E = pBack(n); break;
    case 22:
      quarterFirst(c, q, &S);
      quarterLast(c, q, &E);
      break;
    case 23: {
      int x = qBack(1);
      quarterFirst(c, x, &S);
      quarterLast(c, x, &E);
      break;
    }
    case 24:
      quarterFirst(c, n, &S);
      quarterLast(c, n, &E);
      break;
    case 25:
      quarterFirst(c, n, &S);
      samePositionInQuarter(c, n, positionInQuarter(c, p), &E);
      break;
    case 26: rolling(p, 2); break;
    case 27: rolling(pBack(n), 2); break;
    case 28: {
      int x = qBack(n);
      quarterFirst(c, x, &S);
      quarterLast(c, x, &E);
      break;
    }
    case 29:
      halfFirst(c, h, &S);
      halfLast(c, h, &E);
      break;
    case 30: {
      int x = hBack(1);
      halfFirst(c, x, &S);
      halfLast(c, x, &E);
      break;
    }
    case 31:
      halfFirst(c, n, &S);
      halfLast(c, n, &E);
      break;
    case 32: rolling(p, 5); break;
    case 33:
      halfFirst(c, n, &S);
      samePositionInHalf(c, n, positionInHalf(c, p), &E);
      break;
    case 34: rolling(pBack(n), 5); break;
    case 35: {
      int x = hBack(n);
      halfFirst(c, x, &S);
      halfLast(c, x, &E);
      break;
    }
    // P - 1 back from p spans P periods. In period 4 with P = 12, the range is 5 of the year
    // before through 4.
    case 38: rolling(p, P - 1); break;
    case 39: rolling(pBack(n), P - 1); break;
    // Fixed periods 14 and 15, whatever the shape.
    case 40: S = E = 14; break;
    case 41:
      S = 1;
      E = 15;
      break;
    case 42: S = E = 15; break;
    case 44: {
      S = 1;
      int x = qBack(1);
      samePositionInQuarter(c, x, positionInQuarter(c, p), &E);
      break;
    }
    case 45: {
      S = 1;
      int x = qBack(n);
      samePositionInQuarter(c, x, positionInQuarter(c, p), &E);
      break;
    }
    case 47: {
      S = 1;
      int x = hBack(1);
      samePositionInHalf(c, x, positionInHalf(c, p), &E);
      break;
    }
    case 48: {
      S = 1;
      int x = hBack(n);
      samePositionInHalf(c, x, positionInHalf(c, p), &E);
      break;
    }
    case 49: quarterFirst(c, q, &S); break;
    case 50: {
      int x = qBack(1);
      quarterFirst(c, x, &S);
      samePositionInQuarter(c, x, positionInQuarter(c, p), &E);
      break;
    }
    case 51: {
      int x = qBack(n);
      quarterFirst(c, x, &S);
      samePositionInQuarter(c, x, positionInQuarter(c, p), &E);
      break;
    }
    case 52: halfFirst(c, h, &S); break;
    case 53: {
      int x = hBack(1);
      halfFirst(c, x, &S);
      samePositionInHalf(c, x, positionInHalf(c, p), &E);
      break;
    }
    case 54: {
      int x = hBack(n);
      halfFirst(c, x, &S);
      samePositionInHalf(c, x, positionInHalf(c, p), &E);
      break;
    }
    default:  // 18 and every code outside 1..60: the report period
      break;
  }
  // Only the rolling codes report a separate end year. Every other code gives both ends Y, even
  // after a back-step: code 28 with n = 1 in period 3 gives 10..12, both of the year before.
  const bool rollingCode =
      code == 26 || code == 27 || code == 32 || code == 34 || code == 38 || code == 39;
  PeriodRange r;
  r.start = S;
  r.end = E;
  r.startYear = Y;
  r.endYear = rollingCode ? Ye : Y;
  // Quarter and half are those of the end period, and kNoPeriod for shapes that are not twelve
  // periods.
  r.quarter = quarterOfPeriod(c, E);
  r.half = halfOfPeriod(c, E);
  return r;
}

AmountKind periodCodeKind(int code) {
  // Codes 1..15 and 43..48 are balances, 17 opening, 55/56 average balance, and 57/58 average net
  // change; every other code, unknown ones included, is a net change.
  if ((code >= 1 && code <= 15) || (code >= 43 && code <= 48)) return AmountKind::kBalance;
  if (code == 17) return AmountKind::kOpening;
  if (code == 55 || code == 56) return AmountKind::kAverageBalance;
  if (code == 57 || code == 58) return AmountKind::kAverageNet;
  return AmountKind::kNetChange;
}

}  // namespace host
