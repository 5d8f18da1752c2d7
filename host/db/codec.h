// Record image fields <-> SQL values.
//
// Each field type has one SQL form (see the storage table in DESIGN.md):
//   text        TEXT, bytes up to the first NUL, trailing blanks dropped,
//               Latin-1 bytes written as UTF-8 (code-point order = byte order);
//               read back, a text of more characters than the field holds,
//               or holding one it cannot hold (above U+00FF, NUL, no
//               UTF-8), does not fit it (HOST_OVERFLOW), as a number out
//               of range
//   bytes       size 1: INTEGER 0..255; longer: BLOB of exactly size bytes
//   date, time  INTEGER of the packed digits (yyyymmdd, hhmmsscc)
//   real        REAL
//   decimal     INTEGER, the unscaled value (decimals from the catalogue)
//   int16/32/64, boolean   INTEGER
//   other codes BLOB of exactly size bytes
// A secret text field (host::fieldIsSecret) is TEXT holding the field's
// text sealed under the installation's key ("" when blank): fieldToValue
// and bindField seal, columnToField opens (blanks when it does not open).
// Its order tells nothing; no key or filter may name it.
// Every conversion keeps order: comparing two SQL values of one field gives
// the same sign as the host filter's comparison of the two images.
#ifndef HOST_DB_CODEC_H
#define HOST_DB_CODEC_H

#include <sqlite3.h>

#include <cstdint>
#include <string>

#include "host/status.h"
#include "host/table.h"

namespace host::db {

// A SQL value held outside a statement (keyset positions, filter constants).
struct SqlValue {
  int kind = SQLITE_NULL;  // SQLITE_INTEGER, SQLITE_FLOAT, SQLITE_TEXT, SQLITE_BLOB, SQLITE_NULL
  int64_t i = 0;
  double d = 0;
  std::string s;  // TEXT (UTF-8) or BLOB bytes
  bool operator==(const SqlValue& o) const {
    return kind == o.kind && i == o.i && d == o.d && s == o.s;
  }
};

// The SQL column type and the literal of the empty value of a field type
// (used in CREATE TABLE and ALTER TABLE ... DEFAULT).
const char* sqlColumnType(const FieldEntry& f);
std::string sqlEmptyLiteral(const FieldEntry& f);

// Converts the field's bytes `p` (f.wLength of them) into its SQL value.
// HOST_INVALID_NUMBER for a packed value that is not valid, HOST_OVERFLOW
// for a packed value beyond 64 bits, HOST_SECRET_KEY for a secret that
// cannot be sealed because the installation's key does not load
// (secretKeyProblem says why). *out is unspecified on failure.
Status fieldToValue(const FieldEntry& f, const void* p, SqlValue* out);

// Why the installation's key last failed to load for a secret field: the
// key file's path, the cause and the remedy (host/crypto.h).
std::string secretKeyProblem();

// Writes a SQL value into the field's bytes `p`. NULL writes the empty
// value. HOST_OVERFLOW when the value does not fit the field (a number out
// of its range, a text longer than a text field: utf8FitsText), DB_BAD_RECORD
// for a value of the wrong kind; the bytes are unchanged on failure.
Status valueToField(const FieldEntry& f, const SqlValue& v, void* p);

// Reads column `col` of the current row of `st` into the field's bytes.
// Same statuses as valueToField.
Status columnToField(sqlite3_stmt* st, int col, const FieldEntry& f, void* p);

// Writes a secret field's stored (sealed) text into its bytes: the opened
// text, or blanks for "" or a text that does not open.
void secretToField(const FieldEntry& f, const std::string& stored, void* p);

// Reads column `col` into a SqlValue.
void columnToValue(sqlite3_stmt* st, int col, SqlValue* out);

// Binds the field's bytes `p` as parameter `idx` directly (no SqlValue);
// same statuses as fieldToValue. With `stable` the caller promises that
// the bytes stay as they are until the statement has been stepped and its
// bindings cleared: a plain text is then bound where it lies instead of
// being copied.
Status bindField(sqlite3_stmt* st, int idx, const FieldEntry& f, const void* p,
                 bool stable = false);

// Binds parameter `idx` (1-based). Returns the engine result code.
int bindValue(sqlite3_stmt* st, int idx, const SqlValue& v);

// The empty value of a field type written into `p` (blanks, zeros, packed
// zero). Codes outside 1..10 are left unchanged.
void emptyField(const FieldEntry& f, void* p);

// Latin-1 bytes (up to NUL, trailing blanks dropped) -> UTF-8, and back
// (code points above 0xFF become '?'). The second writes at most `size`
// bytes and blank-pads the rest: a longer text is cut, so a stored one is
// first held to its field by utf8FitsText.
std::string textToUtf8(const char* p, size_t size);
void utf8ToText(const char* s, size_t len, char* p, size_t size);

// Whether the UTF-8 text `s` (`len` bytes) fits a text field of `size`
// bytes: its characters without its trailing blanks (those a stored text
// loses, and the field's padding gives back) are at most `size`, each one
// byte of the field whatever its UTF-8 length ("é" is two bytes and one
// character), and each is one the field holds: a Latin-1 character other
// than NUL. A character above U+00FF ("€", an emoji, Arabic or Hebrew
// letters) or bytes that are no UTF-8 would be written '?', and a NUL would
// end the text where it stands: such a text does not fit the field either,
// and is never read as something else. An ASCII text is looked at eight
// bytes at a time; the characters are counted only past ASCII.
bool utf8FitsText(const char* s, size_t len, size_t size);

// Little-endian loads and stores for record images.
int64_t loadInt(const void* p, int size);
void storeInt(void* p, int size, int64_t v);

}  // namespace host::db

#endif  // HOST_DB_CODEC_H
