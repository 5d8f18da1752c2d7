// Packed decimals: the host's number format for amounts, rates, dates and
// times.
//
// A packed value of n bytes (1..10) holds 2n-1 decimal digits, two digits a
// byte, most significant first, and a sign in the low nibble of the last
// byte: 0xC, 0xF or 0x0 read as plus, 0xD or 0xB as minus; values written by
// these calls always carry 0xC or 0xD. All-zero bytes read as +0 (callers
// zero buffers freely). The number of decimals is never stored in the
// bytes: it travels beside the value. A 10-byte value holds 19 digits.
//
// Arithmetic runs on 128-bit integers. A result that does not fit its
// target answers HOST_OVERFLOW and leaves the target unchanged; nothing
// ever wraps. -0 is always written as +0.
#ifndef HOST_DECIMAL_H
#define HOST_DECIMAL_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "host/status.h"

namespace host {

inline constexpr int kDecMaxSize = 10;
inline constexpr int kDecMaxDigits = 19;

enum class Rounding { Truncate, HalfAwayFromZero };

// Digits held by a value of `size` bytes (2*size-1); 0 for a bad size.
int decDigits(int size);

// True when the bytes are a valid packed value of `size` (every digit
// nibble 0..9, a known sign nibble, or all zero).
bool decValid(const void* v, int size);

// Writes +0.
void decClear(void* v, int size);

// -1, 0 or +1 (an invalid value answers 0).
int decSign(const void* v, int size);

// Compares a (adec decimals) with b (bdec decimals) by value: <0, 0, >0.
int decCompare(const void* a, int asize, int adec, const void* b, int bsize, int bdec);

// target += source and target -= source, the source first brought to the
// target's decimals (extra decimals truncated toward zero).
Status decAdd(void* t, int tsize, int tdec, const void* s, int ssize, int sdec);
Status decSub(void* t, int tsize, int tdec, const void* s, int ssize, int sdec);

// r = a * b and r = a / b, rounded half away from zero to r's decimals.
// Division by zero answers HOST_DIVIDE_BY_ZERO and leaves r unchanged.
Status decMul(void* r, int rsize, int rdec, const void* a, int asize, int adec, const void* b,
              int bsize, int bdec);
Status decDiv(void* r, int rsize, int rdec, const void* a, int asize, int adec, const void* b,
              int bsize, int bdec);

// v = -v (-0 stays +0).
void decNegate(void* v, int size);

// Copies src into dst, changing size and decimals. Dropped decimals are cut
// toward zero or rounded half away from zero; a value whose integer digits
// do not fit answers HOST_OVERFLOW and leaves dst unchanged.
Status decResize(void* dst, int dsize, int ddec, const void* src, int ssize, int sdec,
                 Rounding rounding = Rounding::Truncate);

// Rewrites the value in canonical form (0xC/0xD, -0 as +0). Invalid bytes
// answer HOST_INVALID_NUMBER and are left as they are.
Status decNormalize(void* v, int size);

// The value as text with `dec` decimals: "-1234.50", "0.00", "42".
std::string decToText(const void* v, int size, int dec);

// Parses "[+-]digits[.digits]" (blanks around it allowed) into v with `dec`
// decimals. More decimals than `dec` are rounded half away from zero; bad
// text answers HOST_INVALID_NUMBER, too many digits HOST_OVERFLOW; v is
// unchanged on failure.
Status decFromText(void* v, int size, int dec, const char* text);

// The unscaled integer behind the bytes (123.45 with 2 decimals -> 12345),
// and back. These are the storage forms: the database keeps the unscaled
// value as a 64-bit INTEGER.
Status decToScaled(const void* v, int size, __int128* out);
Status decFromScaled(void* v, int size, __int128 scaled);
Status decToScaled64(const void* v, int size, int64_t* out);  // HOST_OVERFLOW beyond 64 bits

// Whole-number conversions: value -> integer part (truncated toward zero),
// integer -> value with `dec` decimals.
Status decToInt64(const void* v, int size, int dec, int64_t* out);
Status decFromInt64(void* v, int size, int dec, int64_t value);

// The value as a double (for display and exprtk), and back (rounded).
double decToDouble(const void* v, int size, int dec);
Status decFromDouble(void* v, int size, int dec, double value);

}  // namespace host

#endif  // HOST_DECIMAL_H
