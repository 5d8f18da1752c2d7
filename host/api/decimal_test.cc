/*
 * Exercises the packed-decimal calls through their public interface. Each value lives in a Dec
 * that records its size and decimals, with a buffer filled with a guard byte so any write past the
 * value shows. make builds a Dec from text, and sevenUnits gives a known target so a failing call
 * can be seen to leave it alone. The tests go from digit counts and text round trips, through
 * validation of sizes, decimals and nibbles, to comparison, the four operations with their
 * rounding, resizing, and the scaled, whole-number and double conversions.
 */
#include "host/decimal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

using host::Rounding;

// A packed value with its size and decimals, in a buffer with room to spare
// so that writes past `size` would show.
struct Dec {
  int size;
  int dec;
  // Four bytes beyond kDecMaxSize, so expectGuard can catch an overrun even at the largest size.
  uint8_t b[host::kDecMaxSize + 4];
};

constexpr uint8_t kGuard = 0xEE;

Dec make(int size, int dec, const char* text) {
  Dec d{size, dec, {}};
  std::memset(d.b, kGuard, sizeof d.b);
  // EXPECT rather than ASSERT: a refused text still returns the Dec, whose bytes are then all
  // guard bytes, since a failing decFromText writes nothing.
  EXPECT_EQ(host::decFromText(d.b, size, dec, text), 0) << text;
  return d;
}

// A known value, 7 units of the last decimal, to see a target kept on failure.
Dec sevenUnits(int size, int dec) {
  Dec d{size, dec, {}};
  std::memset(d.b, kGuard, sizeof d.b);
  // decFromScaled takes the raw integer, so 7 reads as "7" at 0 decimals, "0.07" at 2 and
  // "0.0000000000000000007" at 19. A single digit fits every size.
  EXPECT_EQ(host::decFromScaled(d.b, size, 7), 0);
  return d;
}

std::string text(const Dec& d) { return host::decToText(d.b, d.size, d.dec); }
// The sign is the low nibble of the last byte; calls that write through encode always put 0xC or
// 0xD there.
unsigned signNibble(const Dec& d) { return d.b[d.size - 1] & 0xF; }

// The bytes past the value are untouched.
void expectGuard(const Dec& d) {
  for (size_t i = static_cast<size_t>(d.size); i < sizeof d.b; ++i) EXPECT_EQ(d.b[i], kGuard) << i;
}

std::string nines(int n) { return std::string(static_cast<size_t>(n), '9'); }

TEST(Decimal, DigitsPerSize) {
  // Each byte holds two digits except the last, which shares its byte with the sign, hence 2 *
  // size - 1. Sizes outside 1..10 answer 0.
  for (int size = 1; size <= host::kDecMaxSize; ++size)
    EXPECT_EQ(host::decDigits(size), 2 * size - 1);
  EXPECT_EQ(host::decDigits(0), 0);
  EXPECT_EQ(host::decDigits(11), 0);
  EXPECT_EQ(host::decDigits(-3), 0);
  EXPECT_EQ(host::decDigits(host::kDecMaxSize), host::kDecMaxDigits);
}

TEST(Decimal, TextRoundTrips) {
  struct Case {
    int size, dec;
    const char* in;
    const char* out;
  };
  // Only the first digit past the target's decimals decides rounding (1.0049999 gives 1.00,
  // -2.4999... gives -2), and rounding goes away from zero on the magnitude. A negative that
  // rounds to zero, or any -0, is written as +0, so both the text and the sign nibble are
  // positive. Leading zeros add nothing to the magnitude, so the long "000...12.5" cannot
  // overflow.
  const Case cases[] = {
      {1, 0, "0", "0"},
      {1, 0, "7", "7"},
      {1, 0, "-9", "-9"},
      {1, 1, "0.5", "0.5"},
      {1, 1, "-.5", "-0.5"},
      {2, 0, "999", "999"},
      {2, 2, "9.99", "9.99"},
      {3, 2, "-123.45", "-123.45"},
      {5, 0, "20240229", "20240229"},
      {8, 6, "1.234567", "1.234567"},
      {8, 6, "-0.000001", "-0.000001"},
      {10, 0, "9999999999999999999", "9999999999999999999"},
      {10, 0, "-9999999999999999999", "-9999999999999999999"},
      {10, 19, "0.9999999999999999999", "0.9999999999999999999"},
      {10, 19, "-0.0000000000000000001", "-0.0000000000000000001"},
      {10, 2, "-0", "0.00"},
      {10, 2, "-0.00", "0.00"},
      {10, 2, "  +42\t ", "42.00"},
      {10, 2, "42.", "42.00"},
      {10, 2, ".5", "0.50"},
      {10, 2, "000000000000000000000000012.5", "12.50"},
      // More decimals than the target keeps: rounded half away from zero.
      {10, 2, "1.005", "1.01"},
      {10, 2, "-1.005", "-1.01"},
      {10, 2, "1.0049999", "1.00"},
      {4, 2, "-0.125", "-0.13"},
      {10, 0, "2.5", "3"},
      {10, 0, "-2.5", "-3"},
      {10, 0, "-2.4999999999999999999999999", "-2"},
      {10, 3, "-0.0004", "0.000"},  // rounds to -0, which is +0
      {2, 1, "99.94", "99.9"},
      {10, 18, "9.9999999999999999994", "9.999999999999999999"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    Dec d = make(c.size, c.dec, c.in);
    EXPECT_TRUE(host::decValid(d.b, d.size));
    EXPECT_EQ(text(d), c.out);
    const unsigned sign = signNibble(d);
    // The expected sign nibble follows the text: a leading minus means 0xD, anything else means
    // 0xC.
    EXPECT_EQ(sign, c.out[0] == '-' ? 0xDu : 0xCu);
    expectGuard(d);
    // And back: the text of the value parses to the same bytes.
    Dec again = make(c.size, c.dec, text(d).c_str());
    EXPECT_EQ(std::memcmp(again.b, d.b, static_cast<size_t>(d.size)), 0);
  }
}

// For every size: the largest value fits, one more overflows and leaves the
// target as it was, also when rounding is what carries it over.
TEST(Decimal, OverflowAtTheBoundaryOfEverySize) {
  for (int size = 1; size <= host::kDecMaxSize; ++size) {
    const int digits = host::decDigits(size);
    // Decimals of 0, about half the digits, and all of them. With dec equal to digits there are no
    // integer digits, and the maximum is written "0.999...".
    for (int dec : {0, digits / 2, digits}) {
      SCOPED_TRACE("size " + std::to_string(size) + " dec " + std::to_string(dec));
      const std::string ints = nines(digits - dec), frac = nines(dec);
      const std::string max = (ints.empty() ? "0" : ints) + (dec ? "." + frac : "");
      for (const std::string& value : {max, "-" + max}) {
        Dec d = make(size, dec, value.c_str());
        EXPECT_EQ(text(d), value);
      }
      Dec d = make(size, dec, "0");
      // over needs one more integer digit than the size allows. For example, size 1 at 0 decimals
      // gives max "9" and over "10", and size 1 at 1 decimal gives max "0.9" and over "1".
      const std::string over = "1" + std::string(static_cast<size_t>(digits - dec), '0');
      const std::string roundsOver = max + "5";
      // A trailing 5 as the first dropped digit rounds max up by one unit, past the largest value.
      // At 0 decimals the 5 has to follow a point.
      const std::string roundsOverWithPoint = dec ? roundsOver : max + ".5";
      for (const std::string& bad :
           {over, "-" + over, roundsOverWithPoint, "-" + roundsOverWithPoint}) {
        EXPECT_EQ(host::decFromText(d.b, size, dec, bad.c_str()), host::HOST_OVERFLOW) << bad;
        // Every refused value leaves the zero made above, written with dec zeros after the point.
        EXPECT_EQ(text(d), dec ? "0." + std::string(static_cast<size_t>(dec), '0') : "0");
      }
      // Truncated digits do not round over.
      const std::string cut = (dec ? max + "4" : max + ".4");
      // A first dropped digit of 4 cuts instead of rounding, so the result is exactly max.
      EXPECT_EQ(host::decFromText(d.b, size, dec, cut.c_str()), 0);
      EXPECT_EQ(text(d), max);
      expectGuard(d);
    }
  }
}

TEST(Decimal, BadTextIsRejectedAndLeavesTheTarget) {
  // The text is checked in full before its size. The last entry has far too many digits but ends
  // in x, so it answers HOST_INVALID_NUMBER rather than HOST_OVERFLOW. Exponents, hex, commas and
  // inner blanks are all refused.
  const char* bad[] = {"",    "   ", "-",   "+",   ".",    "-.",  "1.2.3",
                       "12a", "+-1", "1 2", "1e5", "0x10", "1,5", "99999999999999999999999999x"};
  Dec d = make(10, 2, "12.34");
  for (const char* t : bad) {
    EXPECT_EQ(host::decFromText(d.b, d.size, d.dec, t), host::HOST_INVALID_NUMBER)
        << '"' << t << '"';
    EXPECT_EQ(text(d), "12.34");
  }
  EXPECT_EQ(host::decFromText(d.b, d.size, d.dec, nullptr), host::HOST_BAD_ARGUMENT);
  // Twenty nines, plus the two zero decimals appended, pass 10^20 and set tooBig. That answers
  // HOST_OVERFLOW once the text is known to be well formed.
  EXPECT_EQ(host::decFromText(d.b, d.size, d.dec, "99999999999999999999"), host::HOST_OVERFLOW);
  EXPECT_EQ(text(d), "12.34");
}

// Sizes outside 1..10 and decimals outside 0..digits are refused without a
// byte being read or written.
TEST(Decimal, BadSizesAndDecimalsAreRefused) {
  uint8_t buf[16];
  std::memset(buf, kGuard, sizeof buf);
  uint8_t one[1] = {0x5C};
  struct Arg {
    int size, dec;
  };
  // {1, 2} fails because one byte holds one digit, so 2 decimals exceed 2 * size - 1. {10, 20}
  // exceeds 19 the same way.
  const Arg bad[] = {{0, 0}, {11, 0}, {-1, 0}, {1, 2}, {10, 20}, {5, -1}};
  for (const Arg& a : bad) {
    SCOPED_TRACE(std::to_string(a.size) + "/" + std::to_string(a.dec));
    EXPECT_EQ(host::decFromText(buf, a.size, a.dec, "1"), host::HOST_BAD_ARGUMENT);
    EXPECT_EQ(host::decAdd(buf, a.size, a.dec, one, 1, 0), host::HOST_BAD_ARGUMENT);
    // The same bad size and decimals on the source side must be refused too. The target here is a
    // valid one-byte value that must stay as it was, which is checked after the loops.
    EXPECT_EQ(host::decAdd(one, 1, 0, buf, a.size, a.dec), host::HOST_BAD_ARGUMENT);
    EXPECT_EQ(host::decSub(buf, a.size, a.dec, one, 1, 0), host::HOST_BAD_ARGUMENT);
    EXPECT_EQ(host::decMul(buf, a.size, a.dec, one, 1, 0, one, 1, 0), host::HOST_BAD_ARGUMENT);
    EXPECT_EQ(host::decDiv(buf, a.size, a.dec, one, 1, 0, one, 1, 0), host::HOST_BAD_ARGUMENT);
    EXPECT_EQ(host::decResize(buf, a.size, a.dec, one, 1, 0), host::HOST_BAD_ARGUMENT);
    EXPECT_EQ(host::decResize(one, 1, 0, buf, a.size, a.dec), host::HOST_BAD_ARGUMENT);
    EXPECT_EQ(host::decFromInt64(buf, a.size, a.dec, 1), host::HOST_BAD_ARGUMENT);
    EXPECT_EQ(host::decFromDouble(buf, a.size, a.dec, 1.0), host::HOST_BAD_ARGUMENT);
    int64_t out = 77;
    EXPECT_EQ(host::decToInt64(buf, a.size, a.dec, &out), host::HOST_BAD_ARGUMENT);
    // decToInt64 leaves its output untouched on a bad argument.
    EXPECT_EQ(out, 77);
    EXPECT_EQ(host::decToText(buf, a.size, a.dec), "");
    EXPECT_EQ(host::decCompare(buf, a.size, a.dec, one, 1, 0), 0);
  }
  // These calls take no decimals, so only the size is varied. decClear and decNegate return
  // silently, and the rest answer false, 0 or HOST_BAD_ARGUMENT.
  for (int size : {0, 11, -1}) {
    host::decClear(buf, size);
    host::decNegate(buf, size);
    EXPECT_FALSE(host::decValid(buf, size));
    EXPECT_EQ(host::decSign(one, size), 0);
    EXPECT_EQ(host::decNormalize(buf, size), host::HOST_BAD_ARGUMENT);
    EXPECT_EQ(host::decFromScaled(buf, size, 1), host::HOST_BAD_ARGUMENT);
    __int128 s = 0;
    int64_t s64 = 0;
    EXPECT_EQ(host::decToScaled(buf, size, &s), host::HOST_BAD_ARGUMENT);
    EXPECT_EQ(host::decToScaled64(buf, size, &s64), host::HOST_BAD_ARGUMENT);
  }
  // No call above wrote a byte of buf, and one is unchanged.
  for (uint8_t byte : buf) EXPECT_EQ(byte, kGuard);
  EXPECT_EQ(one[0], 0x5C);
  EXPECT_FALSE(host::decValid(nullptr, 5));
  EXPECT_EQ(host::decFromText(nullptr, 5, 0, "1"), host::HOST_BAD_ARGUMENT);
}

TEST(Decimal, ValidityOfNibbles) {
  struct Case {
    uint8_t b0, b1;
    bool valid;
    int sign;
    const char* text;
  };
  // Sign nibbles 0xC, 0xF and 0x0 read as plus, and 0xD and 0xB as minus. Any other sign nibble is
  // invalid, as is any digit nibble above 9, including the digit beside the sign. The -0 case
  // reads with sign 0.
  const Case cases[] = {
      {0x12, 0x3C, true, 1, "123"},   {0x12, 0x3F, true, 1, "123"},   {0x12, 0x30, true, 1, "123"},
      {0x12, 0x3D, true, -1, "-123"}, {0x12, 0x3B, true, -1, "-123"}, {0x00, 0x00, true, 0, "0"},
      {0x00, 0x0D, true, 0, "0"},                                  // -0
      {0x00, 0x0F, true, 0, "0"},     {0x1A, 0x3C, false, 0, ""},  // digit nibble above 9
      {0xA2, 0x3C, false, 0, ""},     {0x12, 0xAC, false, 0, ""},  // the digit beside the sign
      {0x12, 0x3A, false, 0, ""},                                  // unknown signs
      {0x12, 0x3E, false, 0, ""},     {0x12, 0x31, false, 0, ""},     {0x12, 0x39, false, 0, ""},
      {0xFF, 0xFF, false, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << int(c.b0) << " " << int(c.b1));
    uint8_t b[2] = {c.b0, c.b1};
    EXPECT_EQ(host::decValid(b, 2), c.valid);
    EXPECT_EQ(host::decSign(b, 2), c.sign);
    EXPECT_EQ(host::decToText(b, 2, 0), c.text);
    // decNormalize rewrites a valid value with the canonical 0xC or 0xD sign, and writes -0 as
    // plus zero. An invalid value is refused and its bytes stay as they were.
    const host::Status st = host::decNormalize(b, 2);
    if (c.valid) {
      EXPECT_EQ(st, 0);
      EXPECT_EQ(b[1] & 0xF, c.sign < 0 ? 0xD : 0xC);
      EXPECT_EQ(host::decToText(b, 2, 0), c.text);
    } else {
      EXPECT_EQ(st, host::HOST_INVALID_NUMBER);
      EXPECT_EQ(b[0], c.b0);
      EXPECT_EQ(b[1], c.b1);
    }
    // Invalid operands are refused by the arithmetic, not read as numbers.
    uint8_t t[2] = {0x00, 0x1C};
    // The addition target holds a valid value, so the status depends only on whether b is valid.
    EXPECT_EQ(host::decAdd(t, 2, 0, b, 2, 0), c.valid ? 0 : host::HOST_INVALID_NUMBER);
  }
  // r starts all zero and must still be all zero after the refused multiply, divide and resize.
  uint8_t r[10] = {}, ok[2] = {0x00, 0x1C}, bad[2] = {0x12, 0x3E};
  EXPECT_EQ(host::decMul(r, 10, 0, ok, 2, 0, bad, 2, 0), host::HOST_INVALID_NUMBER);
  EXPECT_EQ(host::decDiv(r, 10, 0, bad, 2, 0, ok, 2, 0), host::HOST_INVALID_NUMBER);
  EXPECT_EQ(host::decResize(r, 10, 0, bad, 2, 0), host::HOST_INVALID_NUMBER);
  int64_t i = 5;
  EXPECT_EQ(host::decToInt64(bad, 2, 0, &i), host::HOST_INVALID_NUMBER);
  EXPECT_EQ(i, 5);
  for (uint8_t byte : r) EXPECT_EQ(byte, 0);
}

// Because sign nibble 0 reads as plus, zero-filled memory of any size is already a valid +0.
// decClear writes the canonical form instead (zero digits and 0x0C) and touches nothing past size.
TEST(Decimal, AllZeroBytesArePlusZero) {
  for (int size = 1; size <= host::kDecMaxSize; ++size) {
    SCOPED_TRACE(size);
    uint8_t z[host::kDecMaxSize] = {};
    EXPECT_TRUE(host::decValid(z, size));
    EXPECT_EQ(host::decSign(z, size), 0);
    EXPECT_EQ(host::decToText(z, size, 1), "0.0");
    uint8_t c[host::kDecMaxSize + 1];
    std::memset(c, kGuard, sizeof c);
    host::decClear(c, size);
    EXPECT_EQ(host::decCompare(z, size, 0, c, size, 0), 0);
    for (int i = 0; i < size - 1; ++i) EXPECT_EQ(c[i], 0);
    EXPECT_EQ(c[size - 1], 0x0C);
    EXPECT_EQ(c[size], kGuard);
    // Zeroed bytes take part in arithmetic like any zero.
    uint8_t one[1] = {0x1D};
    // A zeroed target takes part in decAdd like any other value; adding the one-byte source gives
    // "-1".
    EXPECT_EQ(host::decAdd(z, size, 0, one, 1, 0), 0);
    EXPECT_EQ(host::decToText(z, size, 0), "-1");
  }
}

TEST(Decimal, CompareByValueAcrossSizesAndDecimals) {
  struct Case {
    int as, ad;
    const char* a;
    int bs, bd;
    const char* b;
    int want;
  };
  // decCompare brings both values to the larger number of decimals before comparing, so 1.5 equals
  // 1.50 and -0 equals 0. Nineteen nines at 0 decimals, scaled by 10^19 to meet the other side,
  // still fit 128 bits.
  const Case cases[] = {
      {10, 1, "1.5", 3, 2, "1.50", 0},
      {10, 1, "1.5", 3, 2, "1.51", -1},
      {2, 0, "-1", 10, 5, "0", -1},
      {10, 2, "-0", 1, 0, "0", 0},
      {10, 0, "9999999999999999999", 10, 19, "0.9999999999999999999", 1},
      {10, 0, "-9999999999999999999", 10, 19, "-0.9999999999999999999", -1},
      {10, 19, "0.0000000000000000001", 1, 0, "0", 1},
      {5, 2, "-10.00", 5, 0, "-9", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
    Dec a = make(c.as, c.ad, c.a), b = make(c.bs, c.bd, c.b);
    EXPECT_EQ(host::decCompare(a.b, a.size, a.dec, b.b, b.size, b.dec), c.want);
    EXPECT_EQ(host::decCompare(b.b, b.size, b.dec, a.b, a.size, a.dec), -c.want);
  }
}

TEST(Decimal, AddAndSubtract) {
  struct Case {
    int ts, td;
    const char* t;
    int ss, sd;
    const char* s;
    bool sub;
    host::Status st;
    const char* want;
  };
  const std::string max = nines(19);
  // The source is cut, not rounded, to the target's decimals before adding: 1.239 becomes 1.23 and
  // -1.239 becomes -1.23, so 1.00 + -1.239 gives -0.23. At 4 decimals a 10-byte target holds 15
  // integer digits, so 999999999999999 fits and 10^15 overflows.
  const Case cases[] = {
      // The source is brought to the target's decimals by cutting.
      {10, 2, "100.00", 5, 3, "1.239", false, 0, "101.23"},
      {10, 2, "100.00", 5, 3, "1.239", true, 0, "98.77"},
      {10, 2, "-1.00", 5, 3, "-1.239", false, 0, "-2.23"},
      {10, 2, "1.00", 5, 3, "-1.239", false, 0, "-0.23"},
      {10, 2, "-1.00", 3, 2, "1.00", false, 0, "0.00"},
      {2, 0, "5", 10, 0, "7", false, 0, "12"},
      {10, 4, "0", 10, 0, "999999999999999", false, 0, "999999999999999.0000"},
      // Results that do not fit leave the target.
      {2, 0, "999", 1, 0, "1", false, host::HOST_OVERFLOW, "999"},
      {2, 0, "-999", 1, 0, "1", true, host::HOST_OVERFLOW, "-999"},
      {2, 0, "999", 1, 0, "-1", false, 0, "998"},
      {10, 0, max.c_str(), 1, 0, "1", false, host::HOST_OVERFLOW, max.c_str()},
      {10, 0, max.c_str(), 10, 0, max.c_str(), true, 0, "0"},
      {10, 4, "0", 10, 0, "1000000000000000", false, host::HOST_OVERFLOW, "0.0000"},
      // A source scaled up by 19 digits: beyond 64 bits, still no wrap.
      {10, 19, "0.5", 10, 0, max.c_str(), false, host::HOST_OVERFLOW, "0.5000000000000000000"},
      {10, 19, "0.5", 10, 0, max.c_str(), true, host::HOST_OVERFLOW, "0.5000000000000000000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.t) + (c.sub ? " - " : " + ") + c.s);
    Dec t = make(c.ts, c.td, c.t), s = make(c.ss, c.sd, c.s);
    const host::Status st = c.sub ? host::decSub(t.b, t.size, t.dec, s.b, s.size, s.dec)
                                  : host::decAdd(t.b, t.size, t.dec, s.b, s.size, s.dec);
    EXPECT_EQ(st, c.st);
    EXPECT_EQ(text(t), c.want);
    EXPECT_EQ(signNibble(t), c.want[0] == '-' ? 0xDu : 0xCu);
    expectGuard(t);
  }
}

TEST(Decimal, AddToItself) {
  Dec d = make(4, 2, "-1234.56");
  // Target and source are the same bytes, which works because both operands are decoded before the
  // result is written. Subtracting the value from itself gives +0 with sign nibble 0xC.
  EXPECT_EQ(host::decAdd(d.b, d.size, d.dec, d.b, d.size, d.dec), 0);
  EXPECT_EQ(text(d), "-2469.12");
  EXPECT_EQ(host::decSub(d.b, d.size, d.dec, d.b, d.size, d.dec), 0);
  EXPECT_EQ(text(d), "0.00");
  EXPECT_EQ(signNibble(d), 0xCu);
}

struct BinCase {
  int rs, rd;
  int as, ad;
  const char* a;
  int bs, bd;
  const char* b;
  host::Status st;
  const char* want;  // the target's text afterwards
};

void runBinary(const BinCase& c, bool divide) {
  SCOPED_TRACE(std::string(c.a) + (divide ? " / " : " * ") + c.b);
  // The target starts at seven units, so every failing case expects "7" at its decimals, which
  // shows the target was left as it was.
  Dec r = sevenUnits(c.rs, c.rd);
  Dec a = make(c.as, c.ad, c.a), b = make(c.bs, c.bd, c.b);
  const host::Status st =
      divide ? host::decDiv(r.b, r.size, r.dec, a.b, a.size, a.dec, b.b, b.size, b.dec)
             : host::decMul(r.b, r.size, r.dec, a.b, a.size, a.dec, b.b, b.size, b.dec);
  EXPECT_EQ(st, c.st);
  EXPECT_EQ(text(r), c.want);
  EXPECT_EQ(signNibble(r), c.want[0] == '-' ? 0xDu : 0xCu);
  expectGuard(r);
}

TEST(Decimal, MultiplyRoundsHalfAwayFromZero) {
  const std::string max = nines(19);
  // The product has adec + bdec decimals and is rescaled to rdec, rounding half away from zero.
  // For 1.25 * 0.5: 125 * 5 = 625 at 3 decimals; dropping one digit gives 62 remainder 5, and 5 >=
  // 10 - 5 rounds up to 63, so the result is 0.63. Nineteen nines squared fits 128 bits but not 19
  // digits, so it overflows. 100 * 10 needs 4 digits, where 2 bytes hold 3.
  const BinCase cases[] = {
      {10, 2, 10, 2, "1.25", 10, 1, "0.5", 0, "0.63"},
      {10, 2, 10, 2, "-1.25", 10, 1, "0.5", 0, "-0.63"},
      {10, 2, 10, 2, "1.25", 10, 1, "-0.5", 0, "-0.63"},
      {10, 2, 10, 2, "1.24", 10, 1, "0.5", 0, "0.62"},
      {10, 0, 10, 1, "2.5", 1, 0, "1", 0, "3"},
      {10, 0, 10, 1, "-2.5", 1, 0, "1", 0, "-3"},
      {10, 4, 10, 1, "1.5", 1, 0, "2", 0, "3.0000"},
      {10, 2, 10, 3, "-0.001", 10, 1, "0.1", 0, "0.00"},  // -0 written as +0
      {10, 0, 10, 0, "3037000499", 10, 0, "3037000499", 0, "9223372030926249001"},
      // A 38-digit product brought back to 19 decimals.
      {10, 19, 10, 19, "0.9999999999999999999", 10, 19, "0.9999999999999999999", 0,
       "0.9999999999999999998"},
      {10, 0, 10, 0, max.c_str(), 10, 0, max.c_str(), host::HOST_OVERFLOW, "7"},
      {10, 19, 10, 0, max.c_str(), 10, 0, max.c_str(), host::HOST_OVERFLOW,
       "0.0000000000000000007"},
      {2, 0, 2, 0, "100", 2, 0, "10", host::HOST_OVERFLOW, "7"},
      {2, 0, 2, 0, "-111", 1, 0, "9", 0, "-999"},
  };
  for (const BinCase& c : cases) runBinary(c, false);
}

TEST(Decimal, DivideRoundsHalfAwayFromZero) {
  const std::string max = nines(19);
  // Division computes x * 10^k / y with k = rdec + bdec - adec. For 20 / 3 at 2 decimals, k = 2
  // and long division gives 666 remainder 2; 2 >= 3 - 2 rounds up to 667, so 6.67. For 1 / 8, long
  // division gives 12 remainder 4, and 4 >= 4 rounds up to 0.13. For 1.000000 / 3 at 2 decimals, k
  // is -4, so the divisor becomes 3 * 10^4, and 1000000 / 30000 is 33 remainder 10000, which is
  // under half. A quotient below one unit, as in -1 / 1000, is written as +0.
  const BinCase cases[] = {
      {10, 2, 10, 0, "10", 10, 0, "3", 0, "3.33"},
      {10, 2, 10, 0, "20", 10, 0, "3", 0, "6.67"},
      {10, 2, 10, 0, "-20", 10, 0, "3", 0, "-6.67"},
      {10, 2, 10, 0, "20", 10, 0, "-3", 0, "-6.67"},
      {10, 2, 10, 0, "-20", 10, 0, "-3", 0, "6.67"},
      {10, 2, 10, 0, "1", 10, 0, "8", 0, "0.13"},
      {10, 2, 10, 0, "-1", 10, 0, "8", 0, "-0.13"},
      {10, 2, 10, 0, "-1", 10, 0, "1000", 0, "0.00"},
      {10, 2, 10, 6, "1.000000", 10, 0, "3", 0, "0.33"},  // more decimals in than out
      {10, 0, 10, 6, "2.500000", 10, 0, "1", 0, "3"},
      {10, 19, 1, 0, "1", 1, 0, "3", 0, "0.3333333333333333333"},
      {10, 19, 1, 0, "2", 1, 0, "3", 0, "0.6666666666666666667"},
      {10, 0, 1, 0, "1", 10, 19, "0.0000000000000000003", 0, "3333333333333333333"},
      {10, 0, 10, 0, max.c_str(), 1, 1, "0.1", host::HOST_OVERFLOW, "7"},
      {10, 0, 10, 0, max.c_str(), 1, 0, "1", 0, max.c_str()},
      {2, 0, 2, 0, "999", 1, 1, "0.5", host::HOST_OVERFLOW, "7"},
      {10, 19, 10, 0, max.c_str(), 10, 19, "0.0000000000000000001", host::HOST_OVERFLOW,
       "0.0000000000000000007"},
      {10, 2, 10, 0, "1", 10, 0, "0", host::HOST_DIVIDE_BY_ZERO, "0.07"},
      {10, 2, 10, 0, "0", 10, 2, "-0", host::HOST_DIVIDE_BY_ZERO, "0.07"},
  };
  for (const BinCase& c : cases) runBinary(c, true);
  // A zeroed divisor is zero too.
  Dec r = make(10, 2, "1"), a = make(10, 2, "5");
  // Zero-filled bytes decode as zero, so dividing by them is a division by zero too, and the
  // target keeps 1.00.
  uint8_t z[10] = {};
  EXPECT_EQ(host::decDiv(r.b, 10, 2, a.b, 10, 2, z, 10, 2), host::HOST_DIVIDE_BY_ZERO);
  EXPECT_EQ(text(r), "1.00");
}

TEST(Decimal, NegateKeepsZeroPositive) {
  struct Case {
    const char* in;
    const char* out;
  };
  // Negating zero or -0 stores plus zero, because the encoder sets the minus sign only for a value
  // below zero.
  const Case cases[] = {{"1.5", "-1.5"}, {"-1.5", "1.5"}, {"0", "0.0"}, {"-0", "0.0"}};
  for (const Case& c : cases) {
    Dec d = make(3, 1, c.in);
    host::decNegate(d.b, d.size);
    EXPECT_EQ(text(d), c.out) << c.in;
    EXPECT_EQ(signNibble(d), c.out[0] == '-' ? 0xDu : 0xCu);
  }
  uint8_t negZero[2] = {0x00, 0x0D}, zero[2] = {0, 0}, bad[2] = {0x1A, 0x1C};
  host::decNegate(negZero, 2);
  host::decNegate(zero, 2);
  // Invalid bytes are left exactly as they were, since decNegate has no status to report them.
  host::decNegate(bad, 2);
  EXPECT_EQ(negZero[1], 0x0C);
  EXPECT_EQ(zero[1], 0x0C);
  EXPECT_EQ(bad[0], 0x1A);
  EXPECT_EQ(bad[1], 0x1C);
}

TEST(Decimal, ResizeCutsOrRounds) {
  struct Case {
    int ss, sd;
    const char* s;
    int ds, dd;
    Rounding r;
    host::Status st;
    const char* want;
  };
  const Rounding T = Rounding::Truncate, H = Rounding::HalfAwayFromZero;
  // 12.3450 to 2 decimals, half away from zero: 123450 / 100 is 1234 remainder 50, and 50 >= 100 -
  // 50 rounds up to 1235. -0.004 rounds to 0 and -0.009 cuts to 0, and both come out as +0. 999
  // with 16 decimals is exactly 19 digits and fits; 17 decimals need 20 digits and overflow.
  const Case cases[] = {
      {10, 4, "12.3456", 10, 2, T, 0, "12.34"},
      {10, 4, "12.3456", 10, 2, H, 0, "12.35"},
      {10, 4, "-12.3456", 10, 2, T, 0, "-12.34"},
      {10, 4, "-12.3456", 10, 2, H, 0, "-12.35"},
      {10, 4, "12.3450", 10, 2, H, 0, "12.35"},
      {10, 4, "-12.3450", 10, 2, H, 0, "-12.35"},
      {10, 4, "12.3449", 10, 2, H, 0, "12.34"},
      {10, 3, "-0.004", 10, 2, H, 0, "0.00"},
      {10, 3, "-0.009", 10, 2, T, 0, "0.00"},
      {10, 2, "999.99", 2, 0, T, 0, "999"},
      {10, 2, "999.99", 2, 0, H, host::HOST_OVERFLOW, "7"},
      {10, 0, "1000", 2, 0, T, host::HOST_OVERFLOW, "7"},
      {10, 0, "-1000", 2, 0, T, host::HOST_OVERFLOW, "7"},
      {2, 0, "999", 10, 16, T, 0, "999.0000000000000000"},
      {2, 0, "999", 10, 17, T, host::HOST_OVERFLOW, "0.00000000000000007"},
      {10, 0, "9999999999999999999", 10, 19, T, host::HOST_OVERFLOW, "0.0000000000000000007"},
      {10, 19, "0.9999999999999999999", 1, 0, H, 0, "1"},
      {10, 19, "-0.9999999999999999999", 1, 0, T, 0, "0"},
      {1, 0, "0", 10, 19, T, 0, "0.0000000000000000000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.s) + " -> " + std::to_string(c.ds) + "/" + std::to_string(c.dd));
    Dec s = make(c.ss, c.sd, c.s);
    Dec d = sevenUnits(c.ds, c.dd);
    EXPECT_EQ(host::decResize(d.b, d.size, d.dec, s.b, s.size, s.dec, c.r), c.st);
    EXPECT_EQ(text(d), c.want);
    EXPECT_EQ(signNibble(d), c.want[0] == '-' ? 0xDu : 0xCu);
    expectGuard(d);
  }
  // The default drops decimals by cutting.
  Dec s = make(5, 2, "-1.99"), d = make(3, 0, "0");
  // With no rounding argument decResize cuts, so -1.99 at 0 decimals gives -1.
  EXPECT_EQ(host::decResize(d.b, 3, 0, s.b, 5, 2), 0);
  EXPECT_EQ(text(d), "-1");
}

// Widening in place: the destination overlaps the source.
TEST(Decimal, ResizeInPlace) {
  Dec d = make(5, 2, "-1234.56");
  // This widens the value over its own source. The Dec buffer has room for 10 bytes, and the
  // source is decoded before the wider value is written over it.
  EXPECT_EQ(host::decResize(d.b, 10, 4, d.b, 5, 2), 0);
  EXPECT_EQ(host::decToText(d.b, 10, 4), "-1234.5600");
  EXPECT_EQ(host::decResize(d.b, 4, 1, d.b, 10, 4, Rounding::HalfAwayFromZero), 0);
  EXPECT_EQ(host::decToText(d.b, 4, 1), "-1234.6");
}

TEST(Decimal, ScaledValues) {
  // Every size's largest value survives the trip through the scaled form.
  for (int size = 1; size <= host::kDecMaxSize; ++size) {
    // For each size this covers the largest value and its negative. Adding one unit to the scaled
    // value must then fail and leave back untouched.
    for (const std::string& t : {nines(2 * size - 1), "-" + nines(2 * size - 1)}) {
      Dec d = make(size, 0, t.c_str());
      __int128 s = 0;
      ASSERT_EQ(host::decToScaled(d.b, size, &s), 0);
      Dec back{size, 0, {}};
      std::memset(back.b, kGuard, sizeof back.b);
      ASSERT_EQ(host::decFromScaled(back.b, size, s), 0);
      EXPECT_EQ(text(back), t);
      // One more no longer fits.
      EXPECT_EQ(host::decFromScaled(back.b, size, s < 0 ? s - 1 : s + 1), host::HOST_OVERFLOW);
      EXPECT_EQ(text(back), t);
    }
  }
  Dec d = make(10, 2, "123.45");
  __int128 s = 0;
  ASSERT_EQ(host::decToScaled(d.b, 10, &s), 0);
  EXPECT_TRUE(s == 12345);
  // 2^126 lies far above 19 digits but inside __int128, so store refuses it without wrapping.
  const __int128 huge = static_cast<__int128>(1) << 126;
  EXPECT_EQ(host::decFromScaled(d.b, 10, huge), host::HOST_OVERFLOW);
  EXPECT_EQ(host::decFromScaled(d.b, 10, -huge), host::HOST_OVERFLOW);
  EXPECT_EQ(text(d), "123.45");
}

TEST(Decimal, Scaled64OverflowsPastInt64) {
  struct Case {
    const char* t;
    host::Status st;
    int64_t want;
  };
  // decToScaled64 returns the raw integer and ignores decimals. Its limits are exactly those of
  // int64_t, and on overflow out keeps its 0.
  const Case cases[] = {
      {"9223372036854775807", 0, std::numeric_limits<int64_t>::max()},
      {"-9223372036854775808", 0, std::numeric_limits<int64_t>::min()},
      {"9223372036854775808", host::HOST_OVERFLOW, 0},
      {"-9223372036854775809", host::HOST_OVERFLOW, 0},
      {"9999999999999999999", host::HOST_OVERFLOW, 0},
      {"-42", 0, -42},
  };
  for (const Case& c : cases) {
    Dec d = make(10, 0, c.t);
    int64_t out = 0;
    EXPECT_EQ(host::decToScaled64(d.b, 10, &out), c.st) << c.t;
    EXPECT_EQ(out, c.want) << c.t;
  }
}

TEST(Decimal, WholeNumbers) {
  struct ToCase {
    int dec;
    const char* t;
    host::Status st;
    int64_t want;
  };
  // decToInt64 drops decimals by cutting toward zero, so -12.99 gives -12 and -0.99 gives 0.
  const ToCase to[] = {
      {2, "-12.99", 0, -12},
      {2, "12.99", 0, 12},
      {2, "-0.99", 0, 0},
      {19, "0.9999999999999999999", 0, 0},
      {0, "9999999999999999999", host::HOST_OVERFLOW, 0},
      {1, "922337203685477580.7", 0, 922337203685477580},
  };
  for (const ToCase& c : to) {
    Dec d = make(10, c.dec, c.t);
    int64_t out = 0;
    EXPECT_EQ(host::decToInt64(d.b, 10, c.dec, &out), c.st) << c.t;
    EXPECT_EQ(out, c.want) << c.t;
  }
  struct FromCase {
    int size, dec;
    int64_t v;
    host::Status st;
    const char* want;
  };
  // decFromInt64 scales by 10^dec before storing. INT64_MIN at 2 decimals needs 21 digits, 1 at 19
  // decimals needs 20, and 5 bytes hold only 9 digits.
  const FromCase from[] = {
      {10, 0, std::numeric_limits<int64_t>::min(), 0, "-9223372036854775808"},
      {10, 0, std::numeric_limits<int64_t>::max(), 0, "9223372036854775807"},
      {10, 2, std::numeric_limits<int64_t>::min(), host::HOST_OVERFLOW, "0.07"},
      {10, 19, 1, host::HOST_OVERFLOW, "0.0000000000000000007"},
      {10, 18, -9, 0, "-9.000000000000000000"},
      {5, 0, 123456789, 0, "123456789"},
      {5, 0, -1234567890, host::HOST_OVERFLOW, "7"},
      {1, 0, 0, 0, "0"},
  };
  for (const FromCase& c : from) {
    Dec d = sevenUnits(c.size, c.dec);
    EXPECT_EQ(host::decFromInt64(d.b, c.size, c.dec, c.v), c.st) << c.v;
    EXPECT_EQ(text(d), c.want) << c.v;
    expectGuard(d);
  }
}

TEST(Decimal, Doubles) {
  Dec d = make(10, 2, "123.45");
  EXPECT_EQ(host::decToDouble(d.b, 10, 2), 123.45);
  d = make(10, 19, "-0.0000000000000000001");
  EXPECT_EQ(host::decToDouble(d.b, 10, 19), -1e-19);
  uint8_t bad[2] = {0x1A, 0x1C};
  EXPECT_EQ(host::decToDouble(bad, 2, 0), 0.0);

  struct Case {
    int dec;
    double v;
    host::Status st;
    const char* want;
  };
  const double inf = std::numeric_limits<double>::infinity();
  // decFromDouble formats the shortest text that reads back as the same double and then parses it,
  // so 2.675 rounds as the written decimal to 2.68, and 0.1 + 0.2 becomes 0.30. Magnitudes of 1e19
  // or more are refused before formatting. 1e17 passes that check but needs 20 digits at 2
  // decimals, so store overflows. Tiny negatives round to zero and are written as +0.
  const Case cases[] = {
      {2, 2.675, 0, "2.68"},  // the double just below 2.675 rounds as the decimal people wrote
      {2, -2.675, 0, "-2.68"},
      {2, 0.1 + 0.2, 0, "0.30"},
      {0, 123456.5, 0, "123457"},
      {0, -123456.5, 0, "-123457"},
      {2, 1e-300, 0, "0.00"},
      {2, -1e-300, 0, "0.00"},
      {2, -0.0, 0, "0.00"},
      {0, 1e18, 0, "1000000000000000000"},
      {0, 1e19, host::HOST_OVERFLOW, "7"},
      {0, -1e300, host::HOST_OVERFLOW, "7"},
      {2, 1e17, host::HOST_OVERFLOW, "0.07"},
      {2, std::nan(""), host::HOST_INVALID_NUMBER, "0.07"},
      {2, inf, host::HOST_INVALID_NUMBER, "0.07"},
      {2, -inf, host::HOST_INVALID_NUMBER, "0.07"},
  };
  for (const Case& c : cases) {
    Dec r = sevenUnits(10, c.dec);
    EXPECT_EQ(host::decFromDouble(r.b, 10, c.dec, c.v), c.st) << c.v;
    EXPECT_EQ(text(r), c.want) << c.v;
    EXPECT_EQ(signNibble(r), c.want[0] == '-' ? 0xDu : 0xCu);
  }
}

}  // namespace
