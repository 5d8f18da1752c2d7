// Packed decimals. See host/decimal.h.
//
// Map of this file:
//   1. helpers: argument checks, powers of ten, decode/encode, rescaling
//   2. inspection: decDigits, decValid, decClear, decSign, decCompare
//   3. arithmetic: decAdd, decSub, decMul, decDiv, decNegate
//   4. conversion: decResize, decNormalize, text, scaled and whole numbers,
//      doubles
//
// Every call decodes its operands completely before it writes anything, so
// a target may be the same bytes as a source, and a failing call leaves its
// target as it was. A value's magnitude has at most 19 digits, so it fits an
// unsigned 64-bit integer; products and rescaled values fit 128 bits (10^38
// is below 2^127), and every step that could go beyond that is checked.
//
// Rules common to all calls, beyond the contracts in the header:
//   - a size outside 1..10, decimals outside 0..digits, or a null pointer
//     answer HOST_BAD_ARGUMENT from calls with a status; calls without a
//     status do nothing (decClear, decNegate) or answer a neutral result
//     (decValid false, decSign 0, decCompare 0, decToText "", decToDouble 0);
//   - operands that are not valid packed bytes answer HOST_INVALID_NUMBER;
//     decSign, decCompare and decToDouble read them as zero, decToText
//     answers "".
#include "host/decimal.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace host {
namespace {

using u128 = unsigned __int128;
using i128 = __int128;

constexpr uint8_t kPlus = 0xC;
constexpr uint8_t kMinus = 0xD;
constexpr int kMaxPow = 38;  // 10^38 is the largest power of ten in 128 bits

constexpr u128 pow10(int n) {
  u128 p = 1;
  while (n-- > 0) p *= 10;
  return p;
}

struct PowerTable {
  u128 v[kMaxPow + 1];
  constexpr PowerTable() : v() {
    for (int i = 0; i <= kMaxPow; ++i) v[i] = pow10(i);
  }
};
constexpr PowerTable kPow;

constexpr i128 kI128Max = static_cast<i128>(~static_cast<u128>(0) >> 1);

bool sizeOk(int size) { return size >= 1 && size <= kDecMaxSize; }

bool argsOk(const void* v, int size, int dec) {
  return v != nullptr && sizeOk(size) && dec >= 0 && dec <= 2 * size - 1;
}

u128 magnitude(i128 x) { return x < 0 ? -static_cast<u128>(x) : static_cast<u128>(x); }

// True when x has at most the digits a value of `size` bytes holds.
bool fits(i128 x, int size) { return magnitude(x) < kPow.v[2 * size - 1]; }

// Reads valid packed bytes into *out; false (out untouched) when a digit
// nibble is above 9 or the sign nibble is unknown. The caller checks size.
bool decode(const void* v, int size, i128* out) {
  const auto* p = static_cast<const uint8_t*>(v);
  uint64_t mag = 0;
  for (int i = 0; i < size - 1; ++i) {
    const unsigned hi = p[i] >> 4, lo = p[i] & 0xF;
    if (hi > 9 || lo > 9) return false;
    mag = mag * 100 + hi * 10 + lo;
  }
  const unsigned hi = p[size - 1] >> 4, sign = p[size - 1] & 0xF;
  if (hi > 9) return false;
  mag = mag * 10 + hi;
  bool negative;
  switch (sign) {
    case 0xC:
    case 0xF:
    case 0x0: negative = false; break;
    case 0xD:
    case 0xB: negative = true; break;
    default: return false;
  }
  *out = negative ? -static_cast<i128>(mag) : static_cast<i128>(mag);
  return true;
}

// Writes x in canonical form (0xC/0xD, zero as +0). The caller has checked
// fits(x, size).
void encode(void* v, int size, i128 x) {
  auto* p = static_cast<uint8_t*>(v);
  const bool negative = x < 0;
  uint64_t mag = static_cast<uint64_t>(magnitude(x));
  p[size - 1] = static_cast<uint8_t>(((mag % 10) << 4) | (negative ? kMinus : kPlus));
  mag /= 10;
  for (int i = size - 2; i >= 0; --i) {
    p[i] = static_cast<uint8_t>((mag % 10) | ((mag / 10 % 10) << 4));
    mag /= 100;
  }
}

// Quotient of magnitudes num / den, rounded as asked.
u128 divideRounded(u128 num, u128 den, Rounding rounding) {
  u128 q = num / den;
  const u128 r = num % den;
  if (rounding == Rounding::HalfAwayFromZero && r >= den - r) ++q;  // r/den >= 1/2
  return q;
}

i128 withSign(u128 mag, bool negative) {
  return negative ? -static_cast<i128>(mag) : static_cast<i128>(mag);
}

// Brings x from `from` decimals to `to` decimals. Dropped digits are cut or
// rounded (symmetrically, on the magnitude). False when scaling up leaves
// the 128-bit range; such a value fits no target.
bool rescale(i128 x, int from, int to, Rounding rounding, i128* out) {
  if (to >= from) {
    u128 mag = magnitude(x);
    for (int i = from; i < to; ++i) {
      if (mag > static_cast<u128>(kI128Max) / 10) return false;
      mag *= 10;
    }
    *out = withSign(mag, x < 0);
    return true;
  }
  // from - to <= 2 * kMaxDigits, but a quotient by more than 10^38 is 0.
  const int drop = from - to;
  if (drop > kMaxPow) {
    *out = 0;
    return true;
  }
  *out = withSign(divideRounded(magnitude(x), kPow.v[drop], rounding), x < 0);
  return true;
}

// Writes x into v when it fits; HOST_OVERFLOW (v untouched) otherwise.
Status store(void* v, int size, i128 x) {
  if (!fits(x, size)) return HOST_OVERFLOW;
  encode(v, size, x);
  return 0;
}

Status addOrSub(void* t, int tsize, int tdec, const void* s, int ssize, int sdec, bool subtract) {
  if (!argsOk(t, tsize, tdec) || !argsOk(s, ssize, sdec)) return HOST_BAD_ARGUMENT;
  i128 a, b;
  if (!decode(t, tsize, &a) || !decode(s, ssize, &b)) return HOST_INVALID_NUMBER;
  if (!rescale(b, sdec, tdec, Rounding::Truncate, &b)) return HOST_OVERFLOW;
  // |a| < 10^19 and |b| < 2^127 / 10 here, so the sum cannot leave 128 bits.
  return store(t, tsize, subtract ? a - b : a + b);
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

// ---------------------------------------------------------------------------
// Inspection

int decDigits(int size) { return sizeOk(size) ? 2 * size - 1 : 0; }

bool decValid(const void* v, int size) {
  i128 x = 0;
  return v != nullptr && sizeOk(size) && decode(v, size, &x);
}

void decClear(void* v, int size) {
  if (v == nullptr || !sizeOk(size)) return;
  encode(v, size, 0);
}

int decSign(const void* v, int size) {
  i128 x = 0;
  if (v == nullptr || !sizeOk(size) || !decode(v, size, &x)) return 0;
  return x < 0 ? -1 : (x > 0 ? 1 : 0);
}

int decCompare(const void* a, int asize, int adec, const void* b, int bsize, int bdec) {
  if (!argsOk(a, asize, adec) || !argsOk(b, bsize, bdec)) return 0;
  i128 x, y;
  if (!decode(a, asize, &x)) x = 0;
  if (!decode(b, bsize, &y)) y = 0;
  // Both shifts are at most 19 digits on values below 10^19: no overflow.
  const int dec = adec > bdec ? adec : bdec;
  rescale(x, adec, dec, Rounding::Truncate, &x);
  rescale(y, bdec, dec, Rounding::Truncate, &y);
  return x < y ? -1 : (x > y ? 1 : 0);
}

// ---------------------------------------------------------------------------
// Arithmetic

Status decAdd(void* t, int tsize, int tdec, const void* s, int ssize, int sdec) {
  return addOrSub(t, tsize, tdec, s, ssize, sdec, false);
}

Status decSub(void* t, int tsize, int tdec, const void* s, int ssize, int sdec) {
  return addOrSub(t, tsize, tdec, s, ssize, sdec, true);
}

Status decMul(void* r, int rsize, int rdec, const void* a, int asize, int adec, const void* b,
              int bsize, int bdec) {
  if (!argsOk(r, rsize, rdec) || !argsOk(a, asize, adec) || !argsOk(b, bsize, bdec)) {
    return HOST_BAD_ARGUMENT;
  }
  i128 x, y;
  if (!decode(a, asize, &x) || !decode(b, bsize, &y)) return HOST_INVALID_NUMBER;
  // Both factors are below 10^19, so the product is below 10^38.
  i128 product = 0;
  if (!rescale(x * y, adec + bdec, rdec, Rounding::HalfAwayFromZero, &product)) {
    return HOST_OVERFLOW;
  }
  return store(r, rsize, product);
}

Status decDiv(void* r, int rsize, int rdec, const void* a, int asize, int adec, const void* b,
              int bsize, int bdec) {
  if (!argsOk(r, rsize, rdec) || !argsOk(a, asize, adec) || !argsOk(b, bsize, bdec)) {
    return HOST_BAD_ARGUMENT;
  }
  i128 x, y;
  if (!decode(a, asize, &x) || !decode(b, bsize, &y)) return HOST_INVALID_NUMBER;
  if (y == 0) return HOST_DIVIDE_BY_ZERO;
  // r = (x / 10^adec) / (y / 10^bdec) * 10^rdec = x * 10^k / y.
  const int k = rdec + bdec - adec;
  const u128 num = magnitude(x), den = magnitude(y);
  u128 q;
  if (k >= 0) {
    // Long division one digit at a time: x * 10^k may not fit 128 bits,
    // but the remainder stays below den < 10^19. A quotient past 10^19
    // already fits no target, so the loop stops there.
    q = num / den;
    u128 rem = num % den;
    for (int i = 0; i < k; ++i) {
      if (q >= kPow.v[kDecMaxDigits]) return HOST_OVERFLOW;
      rem *= 10;
      q = q * 10 + rem / den;
      rem %= den;
    }
    if (rem >= den - rem) ++q;
  } else {
    // -k <= adec <= 19 and den < 10^19: the divisor fits 128 bits.
    q = divideRounded(num, den * kPow.v[-k], Rounding::HalfAwayFromZero);
  }
  if (q >= kPow.v[kDecMaxDigits]) return HOST_OVERFLOW;
  return store(r, rsize, withSign(q, (x < 0) != (y < 0)));
}

void decNegate(void* v, int size) {
  i128 x = 0;
  if (v == nullptr || !sizeOk(size) || !decode(v, size, &x)) return;
  encode(v, size, -x);
}

// ---------------------------------------------------------------------------
// Conversion

Status decResize(void* dst, int dsize, int ddec, const void* src, int ssize, int sdec,
                 Rounding rounding) {
  if (!argsOk(dst, dsize, ddec) || !argsOk(src, ssize, sdec)) return HOST_BAD_ARGUMENT;
  i128 x = 0;
  if (!decode(src, ssize, &x)) return HOST_INVALID_NUMBER;
  if (!rescale(x, sdec, ddec, rounding, &x)) return HOST_OVERFLOW;
  return store(dst, dsize, x);
}

Status decNormalize(void* v, int size) {
  if (v == nullptr || !sizeOk(size)) return HOST_BAD_ARGUMENT;
  i128 x = 0;
  if (!decode(v, size, &x)) return HOST_INVALID_NUMBER;
  encode(v, size, x);
  return 0;
}

std::string decToText(const void* v, int size, int dec) {
  i128 x = 0;
  if (!argsOk(v, size, dec) || !decode(v, size, &x)) return std::string();
  // At most 19 digits, a sign, a point and a leading zero.
  char digits[kDecMaxDigits + 1];
  int n = 0;
  uint64_t mag = static_cast<uint64_t>(magnitude(x));
  do {
    digits[n++] = static_cast<char>('0' + mag % 10);
    mag /= 10;
  } while (mag != 0);
  while (n <= dec) digits[n++] = '0';  // at least one digit before the point
  std::string out;
  out.reserve(static_cast<size_t>(n) + 2);
  if (x < 0) out.push_back('-');
  for (int i = n - 1; i >= 0; --i) {
    out.push_back(digits[i]);
    if (i == dec && dec > 0) out.push_back('.');
  }
  return out;
}

Status decFromText(void* v, int size, int dec, const char* text) {
  if (!argsOk(v, size, dec) || text == nullptr) return HOST_BAD_ARGUMENT;
  const char* p = text;
  while (isBlank(*p)) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = (*p++ == '-');

  // The value is gathered as an integer with `dec` decimals. Once it passes
  // 10^20 it fits no target; the rest of the text is still checked.
  const u128 kTooBig = kPow.v[kDecMaxDigits + 1];
  u128 mag = 0;
  bool tooBig = false;
  int ndigits = 0;
  auto push = [&](int d) {
    if (tooBig) return;
    mag = mag * 10 + static_cast<unsigned>(d);
    if (mag >= kTooBig) tooBig = true;
  };
  for (; *p >= '0' && *p <= '9'; ++p, ++ndigits) push(*p - '0');
  int fraction = 0;
  bool roundUp = false;
  if (*p == '.') {
    for (++p; *p >= '0' && *p <= '9'; ++p, ++ndigits, ++fraction) {
      if (fraction < dec) {
        push(*p - '0');
      } else if (fraction == dec) {
        roundUp = *p >= '5';  // half away from zero: the first dropped digit decides
      }
    }
  }
  while (isBlank(*p)) ++p;
  if (*p != '\0' || ndigits == 0) return HOST_INVALID_NUMBER;
  for (; fraction < dec; ++fraction) push(0);
  if (tooBig) return HOST_OVERFLOW;
  if (roundUp) ++mag;
  return store(v, size, withSign(mag, negative));
}

Status decToScaled(const void* v, int size, __int128* out) {
  if (v == nullptr || out == nullptr || !sizeOk(size)) return HOST_BAD_ARGUMENT;
  if (!decode(v, size, out)) return HOST_INVALID_NUMBER;
  return 0;
}

Status decFromScaled(void* v, int size, __int128 scaled) {
  if (v == nullptr || !sizeOk(size)) return HOST_BAD_ARGUMENT;
  return store(v, size, scaled);
}

Status decToScaled64(const void* v, int size, int64_t* out) {
  if (v == nullptr || out == nullptr || !sizeOk(size)) return HOST_BAD_ARGUMENT;
  i128 x = 0;
  if (!decode(v, size, &x)) return HOST_INVALID_NUMBER;
  if (x > INT64_MAX || x < INT64_MIN) return HOST_OVERFLOW;
  *out = static_cast<int64_t>(x);
  return 0;
}

Status decToInt64(const void* v, int size, int dec, int64_t* out) {
  if (!argsOk(v, size, dec) || out == nullptr) return HOST_BAD_ARGUMENT;
  i128 x = 0;
  if (!decode(v, size, &x)) return HOST_INVALID_NUMBER;
  rescale(x, dec, 0, Rounding::Truncate, &x);
  if (x > INT64_MAX || x < INT64_MIN) return HOST_OVERFLOW;
  *out = static_cast<int64_t>(x);
  return 0;
}

Status decFromInt64(void* v, int size, int dec, int64_t value) {
  if (!argsOk(v, size, dec)) return HOST_BAD_ARGUMENT;
  i128 x = 0;
  // |value| < 2^63 and dec <= 19: the product stays below 10^38.
  if (!rescale(value, 0, dec, Rounding::Truncate, &x)) return HOST_OVERFLOW;
  return store(v, size, x);
}

double decToDouble(const void* v, int size, int dec) {
  i128 x = 0;
  if (!argsOk(v, size, dec) || !decode(v, size, &x)) return 0.0;
  // Powers of ten up to 10^19 are exact doubles, so values below 2^53 come
  // out correctly rounded.
  return static_cast<double>(x) / static_cast<double>(kPow.v[dec]);
}

Status decFromDouble(void* v, int size, int dec, double value) {
  if (!argsOk(v, size, dec)) return HOST_BAD_ARGUMENT;
  if (!std::isfinite(value)) return HOST_INVALID_NUMBER;
  if (std::fabs(value) >= 1e19) return HOST_OVERFLOW;
  // The shortest text that reads back as the same double is what the user
  // saw (2.675, not 2.67499999...), so rounding it gives the decimal answer
  // people expect. Below 1e19 a fixed rendering takes at most 19 integer
  // digits plus the point and up to 17 significant digits behind 308 zeros.
  char buf[400];
  const auto res = std::to_chars(buf, buf + sizeof buf - 1, value, std::chars_format::fixed);
  if (res.ec != std::errc()) return HOST_INVALID_NUMBER;
  *res.ptr = '\0';
  return decFromText(v, size, dec, buf);
}

}  // namespace host
