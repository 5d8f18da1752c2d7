/*
 * Tests the field-type operations from field_types.h with tables of cases. Each case builds its
 * operands as raw record-image bytes through small helpers, and a loop calls the operation and
 * checks both the status and the bytes afterwards. Compare cases run in both operand orders, so
 * swapping the operands must negate the result exactly. Arithmetic cases check that the target is
 * unchanged on any failure. Packed values are built and judged by the host's own decimal, date and
 * time calls, which ties the template's packed handling to what the host writes and accepts.
 */
#include "template/field_types.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "host/date.h"
#include "host/decimal.h"

namespace {

using namespace std::string_literals;
using Bytes = std::vector<unsigned char>;
using tmpl::FieldShape;

// --- values as they sit in a record image ----------------------------------

Bytes txt(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Copies the object's bytes as they sit in memory, so integers and doubles come out in the
// machine's native byte order, the form in which the operations find them in a record image.
template <typename T>
Bytes raw(T v) {
  Bytes b(sizeof v);
  std::memcpy(b.data(), &v, sizeof v);
  return b;
}
Bytes i16(int16_t v) { return raw(v); }
Bytes i32(int32_t v) { return raw(v); }
Bytes dbl(double v) { return raw(v); }
Bytes u8(uint8_t v) { return raw(v); }

// A 64-bit integer field: the low 32-bit word, then the high word.
Bytes i64w(uint32_t lo, uint32_t hi) {
  // The low word goes first and the high word after it, each in native order, matching the
  // header's 64-bit layout; i64w(0, 1) is 2^32.
  Bytes b = raw(lo);
  Bytes h = raw(hi);
  b.insert(b.end(), h.begin(), h.end());
  return b;
}
// Splits the two's-complement bits into the two words: -1 gives lo 0xFFFFFFFF and hi 0xFFFFFFFF,
// and INT64_MIN gives lo 0 and hi 0x80000000.
Bytes i64(int64_t v) {
  const auto u = static_cast<uint64_t>(v);
  return i64w(static_cast<uint32_t>(u), static_cast<uint32_t>(u >> 32));
}

// EXPECT_EQ rather than ASSERT_EQ because gtest's ASSERT macros need a void function; a literal
// the host refuses is reported with its text and the test goes on.
Bytes pk(const char* text, int size, int dec) {
  Bytes b(size);
  EXPECT_EQ(host::decFromText(b.data(), size, dec, text), 0) << text;
  return b;
}
// Sized by the host's constant, not by the literal 5 of kDate; the size checks in each case loop
// catch any difference between the two.
Bytes date(int32_t yyyymmdd) {
  Bytes b(host::kDateSize);
  EXPECT_EQ(host::datePack(b.data(), yyyymmdd), 0) << yyyymmdd;
  return b;
}
Bytes time(int32_t hhmmsscc) {
  Bytes b(host::kTimeSize);
  EXPECT_EQ(host::timePack(b.data(), hhmmsscc), 0) << hhmmsscc;
  return b;
}

// dec defaults to 0, which fits every type in typeCheckShape.
constexpr FieldShape shape(uint16_t type, uint16_t size, int16_t dec = 0) {
  return FieldShape{type, size, dec};
}
// Shapes that typeCheckShape accepts. kAmount holds 2*10-1 = 19 digits with 2 after the point, so
// its largest value is 99999999999999999.99.
constexpr FieldShape kReal = shape(tmpl::kTypeReal, 8);
constexpr FieldShape kInt16 = shape(tmpl::kTypeInt16, 2);
constexpr FieldShape kInt32 = shape(tmpl::kTypeInt32, 4);
constexpr FieldShape kBool = shape(tmpl::kTypeBool, 2);
constexpr FieldShape kInt64 = shape(tmpl::kTypeInt64, 8);
constexpr FieldShape kAmount = shape(tmpl::kTypeDecimal, 10, 2);
constexpr FieldShape kDate = shape(tmpl::kTypeDate, 5);
constexpr FieldShape kTime = shape(tmpl::kTypeTime, 5);

// A packed value whose digit nibble 0xA makes it invalid.
Bytes badPacked() { return Bytes{0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xA1, 0x2C}; }

// --- compare -----------------------------------------------------------------

struct CompareCase {
  const char* what;
  FieldShape f;
  Bytes a, b;
  // The expected result of compare(a, b); the loop also requires compare(b, a) to give exactly its
  // negation, so byte differences must be symmetric.
  int expect;
};

TEST(FieldTypes, CompareOrdersEveryTypeAndIsAntisymmetric) {
  // A NaN must compare equal to 1.0 in both orders, as the header's rule says.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // "text lower vs upper" is 'a' (0x61) minus 'A' (0x41) = 32. In "A B" against "AB " the first
  // differing byte is at index 1: ' ' (32) minus 'B' (66) = -34, because an inner blank is an
  // ordinary byte and only trailing blanks equal the end.
  const CompareCase cases[] = {
      // text: trailing blanks equal the end, NUL ends early, byte difference
      {"text NUL end = blanks", shape(1, 5), txt("ABC\0\0"s), txt("ABC  "), 0},
      {"text NUL end < letter", shape(1, 4), txt("ABC\0"s), txt("ABCD"), -1},
      {"text letter > NUL end", shape(1, 4), txt("ABCD"), txt("ABC\0"s), 1},
      {"text NUL end < blank then letter", shape(1, 5), txt("AB\0\0\0"s), txt("AB Z\0"s), -1},
      {"text lower vs upper", shape(1, 1), txt("a"), txt("A"), 32},
      {"text inner blank vs trailing blank", shape(1, 3), txt("A B"), txt("AB "), ' ' - 'B'},
      {"text bytes compare unsigned", shape(1, 1), txt("\xE9"), txt("e"), 0xE9 - 'e'},
      {"text bytes after both NULs ignored", shape(1, 4), txt("AB\0X"s), txt("AB\0Y"s), 0},
      {"text full size equal", shape(1, 3), txt("XYZ"), txt("XYZ"), 0},
      // byte string: byte for byte, no blank rule
      {"bytes NUL < blank", shape(2, 3), txt("AB\0"s), txt("AB "), -1},
      {"bytes unsigned", shape(2, 1), u8(0xFF), u8(0x01), 1},
      {"bytes digits", shape(2, 4), txt("0100"), txt("0099"), 1},
      // packed types by value
      {"date", kDate, date(20241231), date(20250101), -1},
      {"date zero < any date", kDate, Bytes(5, 0), date(19000101), -1},
      {"time", kTime, time(23595999), time(1), 1},
      {"decimal negative", kAmount, pk("-5.00", 10, 2), pk("3.00", 10, 2), -1},
      {"decimal tiny negative", kAmount, pk("-0.01", 10, 2), Bytes(10, 0), -1},
      {"decimal 19 digits", kAmount, pk("99999999999999999.99", 10, 2),
       pk("99999999999999999.98", 10, 2), 1},
      {"decimal all-zero bytes = +0", kAmount, Bytes(10, 0), pk("0", 10, 2), 0},
      // doubles
      {"real NaN equals", kReal, dbl(1.0), dbl(nan), 0},
      {"real -0 = 0", kReal, dbl(-0.0), dbl(0.0), 0},
      {"real negative", kReal, dbl(-2.5), dbl(1.0), -1},
      // integers and booleans
      {"int16 0xFFFF is -1", kInt16, raw<uint16_t>(0xFFFF), i16(0), -1},
      {"int16 extremes", kInt16, i16(32767), i16(-32768), 1},
      {"int32 negative", kInt32, i32(-1), i32(1), -1},
      {"int32 extremes", kInt32, i32(INT32_MIN), i32(INT32_MAX), -1},
      {"boolean as int16", kBool, i16(0), i16(1), -1},
      {"boolean true values differ", kBool, i16(2), i16(1), 1},
      {"int64 negative", kInt64, i64(-1), i64(1), -1},
      {"int64 low word unsigned", kInt64, i64w(0x80000000u, 0), i64w(1, 0), 1},
      {"int64 high word first", kInt64, i64w(0, 1), i64w(0xFFFFFFFFu, 0), 1},
      {"int64 high word signed", kInt64, i64w(0, 0x80000000u), i64w(0, 0x7FFFFFFFu), -1},
      {"int64 equal", kInt64, i64(INT64_MIN), i64(INT64_MIN), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Both operands must be exactly the shape's size, so a mistyped helper or a host size other
    // than 5 fails the case rather than letting the operation read past the vector.
    ASSERT_EQ(c.a.size(), c.f.size);
    ASSERT_EQ(c.b.size(), c.f.size);
    // A sentinel that a real result of these cases never takes, so a call that succeeds without
    // writing is caught.
    int r = 99;
    ASSERT_EQ(tmpl::typeCompare(c.f, c.a.data(), c.b.data(), &r), 0);
    EXPECT_EQ(r, c.expect);
    // The swapped call covers the other half of every case and checks antisymmetry: "text lower vs
    // upper" must give -32 here.
    ASSERT_EQ(tmpl::typeCompare(c.f, c.b.data(), c.a.data(), &r), 0);
    EXPECT_EQ(r, -c.expect);
  }
}

// An invalid packed operand must be refused whether it comes first or second, and for every packed
// operation.
TEST(FieldTypes, PackedOperationsRefuseInvalidBytes) {
  const Bytes bad = badPacked();
  const Bytes zero(10, 0);
  int r = 99;
  bool z = false;
  EXPECT_EQ(tmpl::typeCompare(kAmount, bad.data(), zero.data(), &r), host::HOST_INVALID_NUMBER);
  EXPECT_EQ(tmpl::typeCompare(kAmount, zero.data(), bad.data(), &r), host::HOST_INVALID_NUMBER);
  // A failed compare must not write the result; the header promises a write only on success.
  EXPECT_EQ(r, 99);
  EXPECT_EQ(tmpl::typeIsZero(kAmount, bad.data(), &z), host::HOST_INVALID_NUMBER);
  Bytes t = pk("1.00", 10, 2);
  const Bytes before = t;
  EXPECT_EQ(tmpl::typeAdd(kAmount, t.data(), bad.data()), host::HOST_INVALID_NUMBER);
  EXPECT_EQ(tmpl::typeSub(kAmount, t.data(), bad.data()), host::HOST_INVALID_NUMBER);
  // Neither the refused add nor the refused subtract may have touched the target.
  EXPECT_EQ(t, before);
}

// --- add and subtract ----------------------------------------------------------

enum Op { kAdd, kSub };

// One row of the arithmetic table; status must match exactly, not merely be non-zero.
struct ArithCase {
  const char* what;
  FieldShape f;
  Bytes target;
  Op op;
  Bytes source;
  host::Status status;
  Bytes expect;  // the target afterwards; ignored (must be unchanged) on failure
};

TEST(FieldTypes, AddAndSubtractFitOrFailWithoutTouchingTheTarget) {
  // ok is 0, the success status every operation answers.
  const host::Status ok = 0, over = host::HOST_OVERFLOW, bad = host::HOST_INVALID_NUMBER;
  // The expected value of failing rows; the loop compares those against the untouched target
  // instead.
  const Bytes none;
  // "digits carry" works right to left: 3+9 = 12 writes 2 and carries 1, 2+7+1 = 10 writes 0 and
  // carries 1, 1+0+1 = 2, giving "202". "digits 999+001" would need a fourth digit, so the result
  // is HOST_OVERFLOW.
  const ArithCase cases[] = {
      // digit strings in text fields
      {"digits carry", shape(1, 3), txt("123"), kAdd, txt("079"), ok, txt("202")},
      {"digits 7+5 carries", shape(1, 2), txt("07"), kAdd, txt("05"), ok, txt("12")},
      {"digits borrow", shape(1, 3), txt("100"), kSub, txt("001"), ok, txt("099")},
      {"digits 999+001 overflows", shape(1, 3), txt("999"), kAdd, txt("001"), over, none},
      {"digits 000-001 below zero", shape(1, 3), txt("000"), kSub, txt("001"), over, none},
      {"digits blank refused", shape(1, 3), txt("12 "), kAdd, txt("001"), bad, none},
      {"digits NUL source refused", shape(1, 2), txt("12"), kSub, txt("\0\0"s), bad, none},
      // byte strings: one-byte number, digits from two bytes on
      {"byte add", shape(2, 1), u8(200), kAdd, u8(55), ok, u8(255)},
      {"byte 255+1 overflows", shape(2, 1), u8(255), kAdd, u8(1), over, none},
      {"byte 0-1 below zero", shape(2, 1), u8(0), kSub, u8(1), over, none},
      {"byte subtract", shape(2, 1), u8(10), kSub, u8(3), ok, u8(7)},
      {"byte digits 0099+0001", shape(2, 4), txt("0099"), kAdd, txt("0001"), ok, txt("0100")},
      {"byte digits 0100-0001", shape(2, 4), txt("0100"), kSub, txt("0001"), ok, txt("0099")},
      {"byte digits cleared refused", shape(2, 2), Bytes(2, 0), kAdd, txt("01"), bad, none},
      // packed decimals
      {"decimal add negative", kAmount, pk("12.34", 10, 2), kAdd, pk("-0.34", 10, 2), ok,
       pk("12.00", 10, 2)},
      {"decimal subtract to negative", kAmount, pk("-1.00", 10, 2), kSub, pk("1.00", 10, 2), ok,
       pk("-2.00", 10, 2)},
      {"decimal to zero is +0", kAmount, pk("-1.00", 10, 2), kAdd, pk("1.00", 10, 2), ok,
       pk("0", 10, 2)},
      {"decimal 19 digits overflow", kAmount, pk("99999999999999999.99", 10, 2), kAdd,
       pk("0.01", 10, 2), over, none},
      {"decimal one byte overflow", shape(6, 1), pk("5", 1, 0), kAdd, pk("5", 1, 0), over, none},
      {"decimal all-zero bytes as +0", kAmount, Bytes(10, 0), kSub, pk("0.50", 10, 2), ok,
       pk("-0.50", 10, 2)},
      // doubles
      {"real add", kReal, dbl(1.5), kAdd, dbl(2.25), ok, dbl(3.75)},
      {"real subtract", kReal, dbl(1.5), kSub, dbl(2.25), ok, dbl(-0.75)},
      {"real to infinity", kReal, dbl(1e308), kAdd, dbl(1e308), ok,
       dbl(std::numeric_limits<double>::infinity())},
      // integers: never wrap
      {"int16 add", kInt16, i16(100), kAdd, i16(-300), ok, i16(-200)},
      {"int16 max+1 overflows", kInt16, i16(32767), kAdd, i16(1), over, none},
      {"int16 min-1 overflows", kInt16, i16(-32768), kSub, i16(1), over, none},
      {"int32 sequence step", kInt32, i32(5), kAdd, i32(1000), ok, i32(1005)},
      {"int32 sequence step overflows", kInt32, i32(INT32_MAX - 999), kAdd, i32(1000), over, none},
      {"int32 min-1 overflows", kInt32, i32(INT32_MIN), kSub, i32(1), over, none},
      {"int64 carry into high word", kInt64, i64w(0xFFFFFFFFu, 0), kAdd, i64(1), ok, i64w(0, 1)},
      {"int64 borrow from high word", kInt64, i64w(0, 1), kSub, i64(1), ok, i64w(0xFFFFFFFFu, 0)},
      {"int64 negatives", kInt64, i64(-1), kAdd, i64(-1), ok, i64(-2)},
      {"int64 max+1 overflows", kInt64, i64(INT64_MAX), kAdd, i64(1), over, none},
      {"int64 min-1 overflows", kInt64, i64(INT64_MIN), kSub, i64(1), over, none},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(c.target.size(), c.f.size);
    ASSERT_EQ(c.source.size(), c.f.size);
    // Works on a copy so that c.target stays as the reference for the unchanged-on-failure check.
    Bytes t = c.target;
    const host::Status st = c.op == kAdd ? tmpl::typeAdd(c.f, t.data(), c.source.data())
                                         : tmpl::typeSub(c.f, t.data(), c.source.data());
    EXPECT_EQ(st, c.status);
    // On failure the target must hold its original bytes exactly, not just any value.
    EXPECT_EQ(t, c.status == ok ? c.expect : c.target);
  }
}

// The same buffer is passed as target and source, so the result must be target + target even
// though writing the target also changes the source: 0450 + 0450 = 0900 and -21 + -21 = -42.
TEST(FieldTypes, AddOfAFieldToItself) {
  Bytes digits = txt("0450");
  EXPECT_EQ(tmpl::typeAdd(shape(1, 4), digits.data(), digits.data()), 0);
  EXPECT_EQ(digits, txt("0900"));
  Bytes n = i32(-21);
  EXPECT_EQ(tmpl::typeAdd(kInt32, n.data(), n.data()), 0);
  EXPECT_EQ(n, i32(-42));
}

// --- is-zero -------------------------------------------------------------------

struct ZeroCase {
  const char* what;
  FieldShape f;
  Bytes v;
  bool zero;
};

TEST(FieldTypes, IsZero) {
  // A packed zero with a minus sign must still read as zero, like the all-zero bytes that read as
  // +0.
  Bytes minusZero = Bytes(10, 0);
  minusZero[9] = 0x0D;  // zero digits with a minus sign
  const ZeroCase cases[] = {
      {"digits all zero", shape(1, 4), txt("0000"), true},
      {"digits trailing blank", shape(1, 4), txt("000 "), false},
      {"digits blanks", shape(1, 4), txt("    "), false},
      {"digits one", shape(1, 4), txt("0001"), false},
      {"byte 0", shape(2, 1), u8(0), true},
      {"byte 1", shape(2, 1), u8(1), false},
      {"byte digits zero", shape(2, 3), txt("000"), true},
      {"byte digits cleared", shape(2, 3), Bytes(3, 0), false},
      {"decimal all-zero bytes", kAmount, Bytes(10, 0), true},
      {"decimal minus zero", kAmount, minusZero, true},
      {"decimal smallest", kAmount, pk("-0.01", 10, 2), false},
      {"real -0.0", kReal, dbl(-0.0), true},
      {"real tiny", kReal, dbl(1e-300), false},
      {"real NaN", kReal, dbl(std::numeric_limits<double>::quiet_NaN()), false},
      {"int16 0", kInt16, i16(0), true},
      {"int16 -1", kInt16, i16(-1), false},
      {"int32 0", kInt32, i32(0), true},
      {"int32 min", kInt32, i32(INT32_MIN), false},
      {"int64 0", kInt64, i64(0), true},
      {"int64 high word only", kInt64, i64w(0, 1), false},
      {"int64 low word only", kInt64, i64w(1, 0), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(c.v.size(), c.f.size);
    // Preset to the opposite of the expected answer, so a call that returns 0 without writing
    // *zero fails the check.
    bool z = !c.zero;
    EXPECT_EQ(tmpl::typeIsZero(c.f, c.v.data(), &z), 0);
    EXPECT_EQ(z, c.zero);
  }
}

// --- empty values ----------------------------------------------------------------

TEST(FieldTypes, ClearFieldWritesTheEmptyValueOfEachType) {
  struct Case {
    uint16_t type;
    size_t size;
  };
  // Includes shapes that do not fit their type: {7, 6} and {6, 12}. ClearField still fills exactly
  // `size` bytes of those, with zero bytes for the packed size above 10.
  const Case cases[] = {{1, 6}, {2, 1}, {2, 4}, {3, 5}, {4, 5},  {5, 8}, {6, 10},
                        {6, 8}, {7, 2}, {8, 4}, {9, 2}, {10, 8}, {7, 6}, {6, 12}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(tmpl::typeName(c.type)) + " size " + std::to_string(c.size));
    // Three 0xAB bytes behind the value must survive, showing that exactly `size` bytes were
    // written.
    Bytes buf(c.size + 3, 0xAB);  // three guard bytes behind the value
    ASSERT_EQ(tmpl::ClearField(buf.data(), c.type, c.size), 0);
    const Bytes value(buf.begin(), buf.begin() + c.size);
    EXPECT_EQ(Bytes(buf.begin() + c.size, buf.end()), Bytes(3, 0xAB)) << "wrote past the size";
    const bool packed = c.type == 3 || c.type == 4 || c.type == 6;
    if (c.type == 1) {
      EXPECT_EQ(value, Bytes(c.size, ' '));
    } else if (packed && c.size <= 10) {
      // Prefilled with 0xAB, so the expectation is exactly the bytes the host itself writes for
      // zero at this size and scale 0.
      Bytes zero(c.size, 0xAB);
      ASSERT_EQ(host::decFromInt64(zero.data(), static_cast<int>(c.size), 0, 0), 0);
      EXPECT_EQ(value, zero) << "the host's packed zero";
    } else {
      EXPECT_EQ(value, Bytes(c.size, 0));
    }
    const FieldShape f = shape(c.type, static_cast<uint16_t>(c.size));
    // Shapes that do not fit, such as {7, 6} and {6, 12}, and types without arithmetic are
    // skipped, because typeIsZero would refuse them.
    if (tmpl::typeCheckShape(f) == 0 && tmpl::typeHasArithmetic(c.type)) {
      bool z = false;
      EXPECT_EQ(tmpl::typeIsZero(f, value.data(), &z), 0);
      // Digit strings are the exception: their cleared form is not the digit zero.
      EXPECT_EQ(z, c.type != 1 && !(c.type == 2 && c.size > 1));
    }
  }
}

TEST(FieldTypes, ClearFieldLeavesUnknownTypesUntouched) {
  // Codes just outside 1..10 and the largest code must all be refused with the buffer left as it
  // was.
  for (uint16_t type : {0, 11, 0xFFFF}) {
    SCOPED_TRACE(type);
    Bytes buf(4, 0x5A);
    EXPECT_EQ(tmpl::ClearField(buf.data(), type, buf.size()), host::VIEW_NOT_SUPPORTED);
    EXPECT_EQ(buf, Bytes(4, 0x5A));
  }
  // A null buffer is accepted only when nothing is to be written.
  EXPECT_EQ(tmpl::ClearField(nullptr, tmpl::kTypeText, 0), 0);
  EXPECT_EQ(tmpl::ClearField(nullptr, tmpl::kTypeText, 1), host::HOST_BAD_ARGUMENT);
}

// --- shapes and bounds ------------------------------------------------------------

TEST(FieldTypes, ShapeCheck) {
  struct Case {
    FieldShape f;
    host::Status expect;
  };
  const host::Status ok = 0, size = host::VIEW_BAD_SIZE, arg = host::HOST_BAD_ARGUMENT;
  // The decimals bound is 2*size-1: size 10 allows 19 but not 20, size 1 allows 1 but not 2, and a
  // negative count is refused. A real with dec 3 passes because decimals count only for packed
  // types.
  const Case cases[] = {
      {shape(0, 4), arg},       {shape(11, 4), arg},  {shape(1, 0), size},
      {shape(1, 65535), ok},    {shape(2, 0), size},  {shape(2, 1), ok},
      {shape(3, 5), ok},        {shape(3, 11), size}, {shape(4, 0), size},
      {shape(5, 8), ok},        {shape(5, 4), size},  {shape(6, 10, 19), ok},
      {shape(6, 10, 20), size}, {shape(6, 1, 1), ok}, {shape(6, 1, 2), size},
      {shape(6, 8, -1), size},  {shape(6, 11), size}, {shape(7, 2), ok},
      {shape(7, 4), size},      {shape(8, 4), ok},    {shape(8, 2), size},
      {shape(9, 2), ok},        {shape(9, 1), size},  {shape(10, 8), ok},
      {shape(10, 4), size},     {shape(5, 8, 3), ok},  // decimals matter only for packed types
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.f.type) + "/" + std::to_string(c.f.size) + "/" +
                 std::to_string(c.f.dec));
    EXPECT_EQ(tmpl::typeCheckShape(c.f), c.expect);
  }
  // Exactly dates, times and booleans lack arithmetic among codes 1..10, and codes outside that
  // range have none.
  for (uint16_t t = 1; t <= tmpl::kFieldTypeCount; ++t) {
    const bool arith = !(t == tmpl::kTypeDate || t == tmpl::kTypeTime || t == tmpl::kTypeBool);
    EXPECT_EQ(tmpl::typeHasArithmetic(t), arith) << t;
  }
  EXPECT_FALSE(tmpl::typeHasArithmetic(0));
  EXPECT_FALSE(tmpl::typeHasArithmetic(11));
}

// Every operation refuses a size that does not fit its type before it reads
// or writes a byte. The operands are heap blocks of exactly that size, so a
// read past them shows under the address sanitizer.
TEST(FieldTypes, OperationsRefuseShapesThatDoNotFitWithoutTouchingMemory) {
  // shape(3, 4, 8) and shape(6, 3, 6) have sizes in range but too many decimals (8 > 7 and 6 > 5),
  // so the decimals bound is checked as strictly as the size.
  const FieldShape cases[] = {
      shape(1, 0), shape(2, 0),  shape(3, 4, 8), shape(3, 11),   shape(4, 0),
      shape(5, 4), shape(5, 16), shape(6, 11),   shape(6, 3, 6), shape(7, 1),
      shape(8, 2), shape(9, 1),  shape(10, 4),   shape(10, 7),
  };
  for (const FieldShape& f : cases) {
    SCOPED_TRACE(std::string(tmpl::typeName(f.type)) + " size " + std::to_string(f.size) + " dec " +
                 std::to_string(f.dec));
    const bool arith = tmpl::typeHasArithmetic(f.type);
    // For dates, times and booleans, is-zero, add and subtract answer VIEW_NOT_SUPPORTED even when
    // the size is bad, so the missing operation is reported before the shape; compare answers
    // VIEW_BAD_SIZE for every case.
    const host::Status arithStatus = arith ? host::VIEW_BAD_SIZE : host::VIEW_NOT_SUPPORTED;
    // A size of 0 still gets a one-byte block, while memset and the check loop touch only f.size
    // bytes.
    auto* a = new unsigned char[f.size + (f.size == 0)];
    auto* b = new unsigned char[f.size + (f.size == 0)];
    // Filled with the digit '1', so a digit-string path that ran by mistake would find valid input
    // and write, which the later check would catch.
    std::memset(a, '1', f.size);
    std::memset(b, '1', f.size);
    int r = 99;
    bool z = false;
    EXPECT_EQ(tmpl::typeCompare(f, a, b, &r), host::VIEW_BAD_SIZE);
    EXPECT_EQ(r, 99);
    EXPECT_EQ(tmpl::typeIsZero(f, a, &z), arithStatus);
    EXPECT_EQ(tmpl::typeAdd(f, a, b), arithStatus);
    EXPECT_EQ(tmpl::typeSub(f, a, b), arithStatus);
    for (size_t i = 0; i < f.size; ++i) ASSERT_EQ(a[i], '1') << i;
    delete[] a;
    delete[] b;
  }
}

TEST(FieldTypes, BadArgumentsAndMissingOperations) {
  Bytes v = i16(1);
  int r = 0;
  bool z = false;
  EXPECT_EQ(tmpl::typeCompare(kInt16, nullptr, v.data(), &r), host::HOST_BAD_ARGUMENT);
  EXPECT_EQ(tmpl::typeCompare(kInt16, v.data(), v.data(), nullptr), host::HOST_BAD_ARGUMENT);
  EXPECT_EQ(tmpl::typeIsZero(kInt16, v.data(), nullptr), host::HOST_BAD_ARGUMENT);
  EXPECT_EQ(tmpl::typeAdd(kInt16, nullptr, v.data()), host::HOST_BAD_ARGUMENT);
  EXPECT_EQ(tmpl::typeSub(kInt16, v.data(), nullptr), host::HOST_BAD_ARGUMENT);
  // A bad type code is a bad argument, answered before any size check.
  for (uint16_t type : {0, 11}) {
    EXPECT_EQ(tmpl::typeCompare(shape(type, 2), v.data(), v.data(), &r), host::HOST_BAD_ARGUMENT);
    EXPECT_EQ(tmpl::typeAdd(shape(type, 2), v.data(), v.data()), host::HOST_BAD_ARGUMENT);
  }
  // Dates, times and booleans compare but have no arithmetic.
  Bytes d = date(20240229);
  // A date is 5 bytes like kTime, so the same buffer serves for both refused calls.
  const Bytes before = d;
  EXPECT_EQ(tmpl::typeAdd(kDate, d.data(), d.data()), host::VIEW_NOT_SUPPORTED);
  EXPECT_EQ(tmpl::typeSub(kTime, d.data(), d.data()), host::VIEW_NOT_SUPPORTED);
  // v holds the 2 bytes of an int16, which is also the size of a boolean shape.
  EXPECT_EQ(tmpl::typeIsZero(kBool, v.data(), &z), host::VIEW_NOT_SUPPORTED);
  EXPECT_EQ(d, before);
}

}  // namespace

namespace {

// Packed bytes of `size` to check: every last byte (a digit and the sign)
// after every byte value repeated over the bytes before it.
std::vector<Bytes> PackedSamples(size_t size) {
  std::vector<Bytes> out;
  // A one-byte value has no bytes before its last, so the lead loop runs once for size 1; other
  // sizes give 256 * 256 = 65536 samples.
  for (int lead = 0; lead < 256; lead += size == 1 ? 256 : 1) {
    for (int last = 0; last < 256; ++last) {
      // Every byte is set to the lead value first, then the last byte, which holds a digit nibble
      // and the sign nibble, is replaced.
      Bytes b(size, static_cast<unsigned char>(lead));
      b[size - 1] = static_cast<unsigned char>(last);
      out.push_back(b);
    }
  }
  return out;
}

}  // namespace

// The template's packed checks answer what the host's own calls answer:
// well formed exactly when the host reads a value, canonical exactly when
// normalising would leave the bytes as they are.
TEST(FieldTypes, PackedChecksAgreeWithTheHost) {
  // Covers both ends of the 1..10 range and two sizes in between.
  for (size_t size : {size_t{1}, size_t{2}, size_t{5}, size_t{10}}) {
    SCOPED_TRACE(size);
    for (const Bytes& b : PackedSamples(size)) {
      const int n = static_cast<int>(size);
      // The host's own check is the reference for well formed.
      const bool valid = host::decValid(b.data(), n);
      EXPECT_EQ(tmpl::PackedWellFormed(b.data(), size), valid) << int(b[0]) << " " << int(b.back());
      Bytes normal = b;
      // Canonical is decided by the host: the bytes must be valid, normalising must succeed, and
      // it must leave the bytes as they were.
      const bool canonical = valid && host::decNormalize(normal.data(), n) == 0 && normal == b;
      EXPECT_EQ(tmpl::PackedCanonical(b.data(), size), canonical)
          << int(b[0]) << " " << int(b.back());
    }
  }
  // A two-byte zero, used here only to show that sizes 0 and 11, outside 1..10, are refused
  // whatever the bytes hold.
  const Bytes zero = {0x00, 0x0C};
  EXPECT_FALSE(tmpl::PackedWellFormed(nullptr, 2));
  EXPECT_FALSE(tmpl::PackedCanonical(nullptr, 2));
  EXPECT_FALSE(tmpl::PackedWellFormed(zero.data(), 0));
  EXPECT_FALSE(tmpl::PackedCanonical(zero.data(), 0));
  const Bytes eleven(11, 0x0C);
  EXPECT_FALSE(tmpl::PackedWellFormed(eleven.data(), 11));
  EXPECT_FALSE(tmpl::PackedCanonical(eleven.data(), 11));
}
