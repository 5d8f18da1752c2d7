// Field types and the operations on their values.
//
// Map of this file:
//   1. value access      unaligned loads and stores of record-image values
//   2. digit strings     add, subtract, is-zero over decimal digit characters
//   3. per-type slots    the is-zero, add, subtract and compare of each type
//   4. the table         TypeOps, indexed by type code, one slot per line
//   5. entry points      shape checks, then dispatch through the table
//
// Record images carry values at any byte offset, so every value is read
// and written with memcpy, never through a cast pointer.
#include "template/field_types.h"

#include <cstring>
#include <limits>

#include "host/decimal.h"
#include "host/text.h"

namespace tmpl {
namespace {

using host::Status;

// --- 1. value access ---------------------------------------------------------

template <typename T>
T load(const void* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

template <typename T>
void store(void* p, T v) {
  std::memcpy(p, &v, sizeof v);
}

// A 64-bit integer field holds its low 32-bit word first, then the high
// word, each in the machine's order.
int64_t loadInt64(const void* p) {
  const auto* b = static_cast<const unsigned char*>(p);
  const uint64_t lo = load<uint32_t>(b);
  const uint64_t hi = load<uint32_t>(b + 4);
  return static_cast<int64_t>((hi << 32) | lo);
}

void storeInt64(void* p, int64_t v) {
  auto* b = static_cast<unsigned char*>(p);
  const auto u = static_cast<uint64_t>(v);
  store<uint32_t>(b, static_cast<uint32_t>(u));
  store<uint32_t>(b + 4, static_cast<uint32_t>(u >> 32));
}

template <typename T>
int sign3(T a, T b) {
  if (a > b) return 1;
  if (a < b) return -1;
  return 0;  // equal, or a NaN on either side
}

// --- 2. digit strings --------------------------------------------------------
//
// A digit string is `n` decimal digit characters, most significant first.
// It has no sign: a result below zero, like a carry out of the first
// position, does not fit and answers HOST_OVERFLOW. Both operations find
// the final carry first and write only when the result fits, so a failure
// leaves the target unchanged.

bool allDigits(const unsigned char* p, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (p[i] < '0' || p[i] > '9') return false;
  return true;
}

// Adds (step +1) or subtracts (step -1) the digits of s into t.
Status digitsAddSub(void* target, const void* source, size_t n, int step) {
  auto* t = static_cast<unsigned char*>(target);
  const auto* s = static_cast<const unsigned char*>(source);
  if (!allDigits(t, n) || !allDigits(s, n)) return host::HOST_INVALID_NUMBER;
  int carry = 0;  // carry (add) or borrow (subtract) into the next position
  for (size_t i = n; i-- > 0;) {
    const int d = (t[i] - '0') + step * ((s[i] - '0') + carry);
    carry = (d < 0 || d > 9) ? 1 : 0;
  }
  if (carry) return host::HOST_OVERFLOW;
  carry = 0;
  for (size_t i = n; i-- > 0;) {
    int d = (t[i] - '0') + step * ((s[i] - '0') + carry);
    carry = 0;
    if (d > 9) d -= 10, carry = 1;
    if (d < 0) d += 10, carry = 1;
    t[i] = static_cast<unsigned char>('0' + d);
  }
  return host::VIEW_OK;
}

bool digitsAreZero(const void* v, size_t n) {
  const auto* p = static_cast<const unsigned char*>(v);
  for (size_t i = 0; i < n; ++i)
    if (p[i] != '0') return false;
  return true;
}

// --- 3. per-type slots ---------------------------------------------------------
//
// Each slot runs after the entry point has checked the pointers and the
// shape, so it may read and write exactly f.size bytes of each operand.

using IsZeroFn = Status (*)(const FieldShape& f, const void* v, bool* zero);
using ArithFn = Status (*)(const FieldShape& f, void* target, const void* source);
using CompareFn = Status (*)(const FieldShape& f, const void* a, const void* b, int* result);

// Text (type 1): digit arithmetic over the whole size.
Status typeIsZeroDigits(const FieldShape& f, const void* v, bool* zero) {
  *zero = digitsAreZero(v, f.size);
  return host::VIEW_OK;
}
Status typeAddDigits(const FieldShape& f, void* t, const void* s) {
  return digitsAddSub(t, s, f.size, +1);
}
Status typeSubDigits(const FieldShape& f, void* t, const void* s) {
  return digitsAddSub(t, s, f.size, -1);
}

// Text compare: trailing blanks equal the end of the text, a NUL ends the
// text early, and otherwise the first differing bytes decide by their
// (unsigned) difference.
Status typeCompareText(const FieldShape& f, const void* va, const void* vb, int* result) {
  const auto* a = static_cast<const unsigned char*>(va);
  const auto* b = static_cast<const unsigned char*>(vb);
  const size_t n = f.size;
  for (size_t i = 0; i < n; ++i) {
    if (a[i] == b[i]) {
      if (a[i] == 0) break;  // both texts end here
      continue;
    }
    if (a[i] != 0 && b[i] != 0) {
      *result = static_cast<int>(a[i]) - static_cast<int>(b[i]);
      return host::VIEW_OK;
    }
    // One text has ended: the other is equal when only blanks remain of it.
    const unsigned char* rest = a[i] == 0 ? b : a;
    for (size_t j = i; j < n && rest[j] != 0; ++j) {
      if (rest[j] != ' ') {
        *result = a[i] == 0 ? -1 : 1;
        return host::VIEW_OK;
      }
    }
    break;
  }
  *result = 0;
  return host::VIEW_OK;
}

// Byte string (type 2): a one-byte number at size 1, digits beyond.
Status typeIsZeroText(const FieldShape& f, const void* v, bool* zero) {
  if (f.size == 1) {
    *zero = load<uint8_t>(v) == 0;
    return host::VIEW_OK;
  }
  return typeIsZeroDigits(f, v, zero);
}
Status byteAddSub(void* t, const void* s, int step) {
  const int r = load<uint8_t>(t) + step * load<uint8_t>(s);
  if (r < 0 || r > 255) return host::HOST_OVERFLOW;
  store<uint8_t>(t, static_cast<uint8_t>(r));
  return host::VIEW_OK;
}
Status typeAddText(const FieldShape& f, void* t, const void* s) {
  return f.size == 1 ? byteAddSub(t, s, +1) : typeAddDigits(f, t, s);
}
Status typeSubText(const FieldShape& f, void* t, const void* s) {
  return f.size == 1 ? byteAddSub(t, s, -1) : typeSubDigits(f, t, s);
}
Status typeCompareBytes(const FieldShape& f, const void* a, const void* b, int* result) {
  *result = sign3(host::bytesCompare(a, b, f.size), 0);
  return host::VIEW_OK;
}

// Packed decimals, dates and times (types 3, 4, 6): the host's decimal calls
// with both operands at the field's size and decimals. Invalid bytes are
// refused before the host sees them.
Status typeIsZeroBcd(const FieldShape& f, const void* v, bool* zero) {
  if (!host::decValid(v, f.size)) return host::HOST_INVALID_NUMBER;
  *zero = host::decSign(v, f.size) == 0;
  return host::VIEW_OK;
}
Status typeAddBcd(const FieldShape& f, void* t, const void* s) {
  if (!host::decValid(t, f.size) || !host::decValid(s, f.size)) return host::HOST_INVALID_NUMBER;
  return host::decAdd(t, f.size, f.dec, s, f.size, f.dec);
}
Status typeSubBcd(const FieldShape& f, void* t, const void* s) {
  if (!host::decValid(t, f.size) || !host::decValid(s, f.size)) return host::HOST_INVALID_NUMBER;
  return host::decSub(t, f.size, f.dec, s, f.size, f.dec);
}
Status typeCompareBcd(const FieldShape& f, const void* a, const void* b, int* result) {
  if (!PackedWellFormed(a, f.size) || !PackedWellFormed(b, f.size))
    return host::HOST_INVALID_NUMBER;
  *result = sign3(host::decCompare(a, f.size, f.dec, b, f.size, f.dec), 0);
  return host::VIEW_OK;
}

// Real (type 5): IEEE double arithmetic; -0.0 is zero; NaN equals anything.
Status typeIsZeroReal(const FieldShape&, const void* v, bool* zero) {
  *zero = load<double>(v) == 0.0;
  return host::VIEW_OK;
}
Status typeAddReal(const FieldShape&, void* t, const void* s) {
  store<double>(t, load<double>(t) + load<double>(s));
  return host::VIEW_OK;
}
Status typeSubReal(const FieldShape&, void* t, const void* s) {
  store<double>(t, load<double>(t) - load<double>(s));
  return host::VIEW_OK;
}
Status typeCompareReal(const FieldShape&, const void* a, const void* b, int* result) {
  *result = sign3(load<double>(a), load<double>(b));
  return host::VIEW_OK;
}

// Signed integers of 16 and 32 bits (types 7, 8; booleans compare as 16-bit
// integers). A result outside the type's range is an overflow, not a wrap.
template <typename T>
Status intIsZero(const FieldShape&, const void* v, bool* zero) {
  *zero = load<T>(v) == 0;
  return host::VIEW_OK;
}
template <typename T>
Status intAdd(const FieldShape&, void* t, const void* s) {
  T r;
  if (__builtin_add_overflow(load<T>(t), load<T>(s), &r)) return host::HOST_OVERFLOW;
  store<T>(t, r);
  return host::VIEW_OK;
}
template <typename T>
Status intSub(const FieldShape&, void* t, const void* s) {
  T r;
  if (__builtin_sub_overflow(load<T>(t), load<T>(s), &r)) return host::HOST_OVERFLOW;
  store<T>(t, r);
  return host::VIEW_OK;
}
template <typename T>
Status intCompare(const FieldShape&, const void* a, const void* b, int* result) {
  *result = sign3(load<T>(a), load<T>(b));
  return host::VIEW_OK;
}
constexpr IsZeroFn typeIsZeroInt16 = intIsZero<int16_t>;
constexpr ArithFn typeAddInt16 = intAdd<int16_t>;
constexpr ArithFn typeSubInt16 = intSub<int16_t>;
constexpr CompareFn typeCompareInt16 = intCompare<int16_t>;
constexpr IsZeroFn typeIsZeroInt32 = intIsZero<int32_t>;
constexpr ArithFn typeAddInt32 = intAdd<int32_t>;
constexpr ArithFn typeSubInt32 = intSub<int32_t>;
constexpr CompareFn typeCompareInt32 = intCompare<int32_t>;

// 64-bit integer (type 10), stored low word first. Comparing the composed
// values is the signed compare of the high words and, on equal high words,
// the unsigned compare of the low words.
Status typeIsZeroInt64(const FieldShape&, const void* v, bool* zero) {
  *zero = loadInt64(v) == 0;
  return host::VIEW_OK;
}
Status typeAddInt64(const FieldShape&, void* t, const void* s) {
  int64_t r;
  if (__builtin_add_overflow(loadInt64(t), loadInt64(s), &r)) return host::HOST_OVERFLOW;
  storeInt64(t, r);
  return host::VIEW_OK;
}
Status typeSubInt64(const FieldShape&, void* t, const void* s) {
  int64_t r;
  if (__builtin_sub_overflow(loadInt64(t), loadInt64(s), &r)) return host::HOST_OVERFLOW;
  storeInt64(t, r);
  return host::VIEW_OK;
}
Status typeCompareInt64(const FieldShape&, const void* a, const void* b, int* result) {
  *result = sign3(loadInt64(a), loadInt64(b));
  return host::VIEW_OK;
}

// --- 4. the table ------------------------------------------------------------

struct TypeOps {
  const char* name;
  uint16_t minSize, maxSize;  // sizes a field of the type may have
  bool packed;                // decimals are checked against the digits
  IsZeroFn isZero;            // null: no arithmetic for the type
  ArithFn add;
  ArithFn sub;
  CompareFn compare;
};

constexpr uint16_t kAnySize = std::numeric_limits<uint16_t>::max();
constexpr uint16_t kDecSize = host::kDecMaxSize;

// Indexed by type code (row n is type n, as FieldType numbers them); row 0
// stands for "no such type".
static const TypeOps kTypeOps[kFieldTypeCount + 1] = {
    // name, sizes, packed, is-zero, add, subtract, compare
    {"unknown", 0, 0, false, nullptr, nullptr, nullptr, nullptr},  // 0
    {"text", 1, kAnySize, false, typeIsZeroDigits, typeAddDigits, typeSubDigits,
     typeCompareText},                                                                          // 1
    {"bytes", 1, kAnySize, false, typeIsZeroText, typeAddText, typeSubText, typeCompareBytes},  // 2
    {"date", 1, kDecSize, true, nullptr, nullptr, nullptr, typeCompareBcd},                     // 3
    {"time", 1, kDecSize, true, nullptr, nullptr, nullptr, typeCompareBcd},                     // 4
    {"real", 8, 8, false, typeIsZeroReal, typeAddReal, typeSubReal, typeCompareReal},           // 5
    {"decimal", 1, kDecSize, true, typeIsZeroBcd, typeAddBcd, typeSubBcd, typeCompareBcd},      // 6
    {"int16", 2, 2, false, typeIsZeroInt16, typeAddInt16, typeSubInt16, typeCompareInt16},      // 7
    {"int32", 4, 4, false, typeIsZeroInt32, typeAddInt32, typeSubInt32, typeCompareInt32},      // 8
    {"boolean", 2, 2, false, nullptr, nullptr, nullptr, typeCompareInt16},                      // 9
    {"int64", 8, 8, false, typeIsZeroInt64, typeAddInt64, typeSubInt64, typeCompareInt64},  // 10
};

// The type's entry, or null for a code outside 1..kFieldTypeCount.
const TypeOps* opsOf(uint16_t type) {
  if (type == 0 || type > kFieldTypeCount) return nullptr;
  return &kTypeOps[type];
}

Status shapeFits(const TypeOps& ops, const FieldShape& f) {
  if (f.size < ops.minSize || f.size > ops.maxSize) return host::VIEW_BAD_SIZE;
  if (ops.packed && (f.dec < 0 || f.dec > host::decDigits(f.size))) return host::VIEW_BAD_SIZE;
  return host::VIEW_OK;
}

// Checks what every arithmetic entry point needs; on success *ops is the
// type's entry, which has arithmetic.
Status arithReady(const FieldShape& f, const void* p1, const void* p2, const TypeOps** ops) {
  if (p1 == nullptr || p2 == nullptr) return host::HOST_BAD_ARGUMENT;
  *ops = opsOf(f.type);
  if (*ops == nullptr) return host::HOST_BAD_ARGUMENT;
  if ((*ops)->isZero == nullptr) return host::VIEW_NOT_SUPPORTED;
  return shapeFits(**ops, f);
}

}  // namespace

// --- 5. entry points -----------------------------------------------------------

Status typeCheckShape(const FieldShape& f) {
  const TypeOps* ops = opsOf(f.type);
  if (ops == nullptr) return host::HOST_BAD_ARGUMENT;
  return shapeFits(*ops, f);
}

bool typeHasArithmetic(uint16_t type) {
  const TypeOps* ops = opsOf(type);
  return ops != nullptr && ops->isZero != nullptr;
}

const char* typeName(uint16_t type) {
  const TypeOps* ops = opsOf(type);
  return ops != nullptr ? ops->name : kTypeOps[0].name;
}

Status typeIsZero(const FieldShape& f, const void* v, bool* zero) {
  const TypeOps* ops = nullptr;
  if (Status st = arithReady(f, v, zero, &ops); st != host::VIEW_OK) return st;
  return ops->isZero(f, v, zero);
}

Status typeAdd(const FieldShape& f, void* target, const void* source) {
  const TypeOps* ops = nullptr;
  if (Status st = arithReady(f, target, source, &ops); st != host::VIEW_OK) return st;
  return ops->add(f, target, source);
}

Status typeSub(const FieldShape& f, void* target, const void* source) {
  const TypeOps* ops = nullptr;
  if (Status st = arithReady(f, target, source, &ops); st != host::VIEW_OK) return st;
  return ops->sub(f, target, source);
}

Status typeCompare(const FieldShape& f, const void* a, const void* b, int* result) {
  if (a == nullptr || b == nullptr || result == nullptr) return host::HOST_BAD_ARGUMENT;
  const TypeOps* ops = opsOf(f.type);
  if (ops == nullptr) return host::HOST_BAD_ARGUMENT;
  if (Status st = shapeFits(*ops, f); st != host::VIEW_OK) return st;
  return ops->compare(f, a, b, result);
}

namespace {

// The packed bytes' digits all 0..9 (the sign nibble aside); *any is set
// when one of them is not zero. Size 1..10 checked by the caller.
bool PackedDigits(const uint8_t* p, size_t size, bool* any) {
  uint8_t seen = 0;
  for (size_t i = 0; i + 1 < size; ++i) {
    if ((p[i] >> 4) > 9 || (p[i] & 0xF) > 9) return false;
    seen |= p[i];
  }
  const uint8_t last = p[size - 1] >> 4;
  if (last > 9) return false;
  *any = (seen | last) != 0;
  return true;
}

bool PackedSizeOk(const void* value, size_t size) {
  return value != nullptr && size >= 1 && size <= static_cast<size_t>(host::kDecMaxSize);
}

}  // namespace

bool PackedWellFormed(const void* value, size_t size) {
  if (!PackedSizeOk(value, size)) return false;
  const auto* p = static_cast<const uint8_t*>(value);
  bool any = false;
  if (!PackedDigits(p, size, &any)) return false;
  switch (p[size - 1] & 0xF) {
    case 0x0:
    case 0xB:
    case 0xC:
    case 0xD:
    case 0xF: return true;
    default: return false;
  }
}

bool PackedCanonical(const void* value, size_t size) {
  if (!PackedSizeOk(value, size)) return false;
  const auto* p = static_cast<const uint8_t*>(value);
  bool any = false;
  if (!PackedDigits(p, size, &any)) return false;
  const uint8_t sign = p[size - 1] & 0xF;
  return sign == 0xC || (sign == 0xD && any);
}

Status ClearField(void* value, uint16_t type, size_t size) {
  if (opsOf(type) == nullptr) return host::VIEW_NOT_SUPPORTED;
  if (size == 0) return host::VIEW_OK;
  if (value == nullptr) return host::HOST_BAD_ARGUMENT;
  switch (type) {
    case kTypeText: std::memset(value, ' ', size); break;
    case kTypeDate:
    case kTypeTime:
    case kTypeDecimal:
      if (size <= static_cast<size_t>(host::kDecMaxSize)) {
        host::decClear(value, static_cast<int>(size));
      } else {
        std::memset(value, 0, size);  // all-zero bytes read as +0
      }
      break;
    default: std::memset(value, 0, size); break;
  }
  return host::VIEW_OK;
}

}  // namespace tmpl
