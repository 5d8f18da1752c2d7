// Field types and the operations on their values.
//
// Every field of a view's table lives in a fixed-size slot of a record
// image. The template never converts a field value itself: it looks up the
// field's type code and calls the operation of that type here (compare for
// key order and the change test of a put, the empty value for record
// initialisation, add for the sequence key of a new detail line).
//
// Values as they sit in a record image (size and decimals from the field's
// definition):
//
//   code  kind            value                                    empty value
//   1     text            size characters, blank-padded; a NUL     all blanks
//                         ends the text early
//   2     byte string     size 1: one unsigned byte (a number);    all bytes 0
//                         size 2+: decimal digit characters
//   3     date            packed decimal, 0 decimals, yyyymmdd     packed +0
//   4     time            packed decimal, 0 decimals, hhmmsscc     packed +0
//   5     real            8-byte IEEE double                       0.0
//   6     decimal         packed decimal of size bytes, `dec`      packed +0
//                         digits after the point
//   7     16-bit integer  signed, 2 bytes                          0
//   8     32-bit integer  signed, 4 bytes                          0
//   9     boolean         2 bytes, 0 false, non-zero true          0
//   10    64-bit integer  8 bytes: low 32-bit word, then the       0
//                         signed high word
//
// Arithmetic (is-zero, add, subtract) exists for types 1, 2, 5, 6, 7, 8
// and 10; dates, times and booleans have none. Arithmetic on a text field
// (type 1) is digit-string arithmetic over the whole size. Every type has a
// compare.
//
// All operations take the field's shape (type, size, decimals) first; both
// operands of an arithmetic or compare operation have that shape. None
// allocates memory or posts a message. Every one checks the shape before it
// reads a byte, so a size that does not fit the type answers an error and
// never reads or writes past the value.
#ifndef TEMPLATE_FIELD_TYPES_H
#define TEMPLATE_FIELD_TYPES_H

#include <cstddef>
#include <cstdint>

#include "host/status.h"

namespace tmpl {

// Field type codes, the 16-bit `type` word of a field definition.
enum FieldType : uint16_t {
  kTypeText = 1,
  kTypeBytes = 2,
  kTypeDate = 3,
  kTypeTime = 4,
  kTypeReal = 5,
  kTypeDecimal = 6,
  kTypeInt16 = 7,
  kTypeInt32 = 8,
  kTypeBool = 9,
  kTypeInt64 = 10,
};
inline constexpr uint16_t kFieldTypeCount = 10;  // codes run 1..kFieldTypeCount

// What the operations need of a field definition.
struct FieldShape {
  uint16_t type;  // FieldType code
  uint16_t size;  // bytes of the value in the record image
  int16_t dec;    // digits after the point (packed types; ignored elsewhere)
};

// Checks that a field of this shape can be handled by the operations below.
// Sizes that fit: text and byte string 1..65535; date, time and decimal
// 1..10 bytes with 0 <= dec <= 2*size-1 digits; real 8; 16-bit integer and
// boolean 2; 32-bit integer 4; 64-bit integer 8.
// Returns 0; HOST_BAD_ARGUMENT for a type code outside 1..10; VIEW_BAD_SIZE
// for a size or decimals that do not fit the type.
host::Status typeCheckShape(const FieldShape& f);

// True when the type has is-zero, add and subtract (1, 2, 5, 6, 7, 8, 10).
bool typeHasArithmetic(uint16_t type);

// A short lower-case name of the type for traces ("text", "date" ...);
// "unknown" outside 1..10. The text is static.
const char* typeName(uint16_t type);

// Common statuses of the four operations below, answered before anything is
// read or written: HOST_BAD_ARGUMENT for a null pointer or a type code
// outside 1..10, VIEW_BAD_SIZE for a shape that typeCheckShape refuses,
// VIEW_NOT_SUPPORTED for arithmetic on a date, time or boolean.

// *zero = whether the value `v` is zero. Digit strings (text, and byte
// strings of 2 bytes or more) are zero only when every character is '0';
// a blank or any other character makes them non-zero. A size-1 byte string
// is zero when its byte is 0; a double -0.0 counts as zero; a packed value
// by its sign.
// Further statuses: HOST_INVALID_NUMBER for bytes that are not a valid
// packed value. *zero is written only on success.
host::Status typeIsZero(const FieldShape& f, const void* v, bool* zero);

// target = target + source, and target = target - source, in place.
// Integers, digit strings and one-byte numbers never wrap: a result that
// does not fit the field answers HOST_OVERFLOW. Digit strings have no sign,
// so a result below zero is an overflow too. Packed decimals follow the
// host's decimal arithmetic (HOST_OVERFLOW when the result does not fit).
// Doubles follow IEEE double arithmetic and never fail.
// Further statuses: HOST_INVALID_NUMBER when a digit string holds a
// character other than '0'..'9', or a packed operand is not valid.
// On any failure the target is left exactly as it was.
host::Status typeAdd(const FieldShape& f, void* target, const void* source);
host::Status typeSub(const FieldShape& f, void* target, const void* source);

// *result = negative when a < b, 0 when equal, positive when a > b.
//   text      first differing bytes, both taken unsigned: their difference
//             (so 'a' against 'A' gives +32); trailing blanks equal the end
//             of the text, a NUL ends it early
//   byte str  byte for byte over the whole size: -1, 0 or 1
//   packed    by value (dates and times too): -1, 0 or 1
//   integers, booleans, doubles: -1, 0 or 1; a NaN equals everything
// Further statuses: HOST_INVALID_NUMBER when a packed operand is not valid.
// *result is written only on success.
host::Status typeCompare(const FieldShape& f, const void* a, const void* b, int* result);

// Writes the empty value of `type` into the `size` bytes at `value`: blanks
// for text; the host's packed zero for a date, time or decimal of 1..10
// bytes (zero bytes, which read as +0, for any other size); zero bytes for
// the other types. `size` is the size of the buffer, which may differ from
// the field's own size (a get into a caller's buffer clears the buffer
// first); exactly `size` bytes are written.
// Returns 0; VIEW_NOT_SUPPORTED for a type code outside 1..10, whose bytes
// are left unchanged (record initialisation passes over such a field and
// goes on); HOST_BAD_ARGUMENT when value is null and size is not 0.
host::Status ClearField(void* value, uint16_t type, size_t size);

// Packed bytes of `size` (1..10) that the host reads as a value: every
// digit nibble 0..9 and a sign nibble it knows (host::decValid, worked out
// from the nibbles alone). False for a null pointer or another size.
bool PackedWellFormed(const void* value, size_t size);

// Packed bytes as the host writes them: well formed, the sign nibble 0xC,
// or 0xD on a value that is not zero. Normalising leaves such bytes as they
// are, and two of them of one size and scale hold the same value exactly
// when their bytes are the same. False for a null pointer or a size
// outside 1..10.
bool PackedCanonical(const void* value, size_t size);

}  // namespace tmpl

#endif  // TEMPLATE_FIELD_TYPES_H
