// Record image fields <-> SQL values (see codec.h for the storage forms).
#include "codec.h"

#include <cstring>
#include <memory>
#include <mutex>

#include "host/crypto.h"
#include "host/decimal.h"
#include "host/link.h"

namespace host::db {

namespace {

bool isPacked(uint16_t type) {
  return type == kTypeDate || type == kTypeTime || type == kTypeDecimal;
}

// All `n` bytes at `t` below 0x80 (eight at a time).
bool isAscii(const char* t, size_t n) {
  uint64_t high = 0;
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t w;
    memcpy(&w, t + i, 8);
    high |= w;
  }
  for (; i < n; ++i) high |= static_cast<unsigned char>(t[i]);
  return (high & 0x8080808080808080ULL) == 0;
}

bool isInteger(uint16_t type) {
  return type == kTypeInt16 || type == kTypeInt32 || type == kTypeInt64 || type == kTypeBool;
}

// The range of an integer field of `size` bytes.
void intRange(int size, int64_t* lo, int64_t* hi) {
  if (size >= 8) {
    *lo = INT64_MIN;
    *hi = INT64_MAX;
  } else {
    *hi = (int64_t{1} << (size * 8 - 1)) - 1;
    *lo = -*hi - 1;
  }
}

// The character of the UTF-8 text `s` (`len` bytes) that starts at byte
// `i`: its code point into *cp ('?' for bytes that are no character, the
// rest of the text for a sequence cut short), its byte count answered.
size_t nextChar(const char* s, size_t len, size_t i, unsigned* cp) {
  const unsigned char c = static_cast<unsigned char>(s[i]);
  size_t n;
  if (c < 0x80) {
    *cp = c;
    return 1;
  } else if ((c & 0xE0) == 0xC0) {
    *cp = c & 0x1F;
    n = 2;
  } else if ((c & 0xF0) == 0xE0) {
    *cp = c & 0x0F;
    n = 3;
  } else if ((c & 0xF8) == 0xF0) {
    *cp = c & 0x07;
    n = 4;
  } else {
    *cp = '?';
    return 1;
  }
  if (i + n > len) {
    *cp = '?';
    return len - i;
  }
  for (size_t k = 1; k < n; ++k) *cp = (*cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
  return n;
}

// --- SQL values into fields (valueToField) -----------------------------------

// A text field's value: the text, or the digits of a number stored in a
// text column. HOST_OVERFLOW when it has more characters than the field.
Status textValueToField(const FieldEntry& f, const SqlValue& v, void* p) {
  std::string number;
  if (v.kind == SQLITE_INTEGER) number = std::to_string(v.i);
  else if (v.kind == SQLITE_FLOAT) number = std::to_string(v.d);
  const std::string& t = number.empty() ? v.s : number;
  if (!utf8FitsText(t.data(), t.size(), f.wLength)) return HOST_OVERFLOW;
  utf8ToText(t.data(), t.size(), static_cast<char*>(p), f.wLength);
  return 0;
}

// True for the fields stored as a whole number: packed, integer and
// one-byte fields (and a bytes field of no bytes, which takes none).
bool holdsWholeNumber(const FieldEntry& f) {
  return f.type != kTypeReal && !(f.type == kTypeBytes && f.wLength > 1) &&
         (isPacked(f.type) || isInteger(f.type) || f.type == kTypeBytes);
}

// The whole number of `v` into *out: an INTEGER, or a REAL that is integral
// and within the 64-bit range (stored where an INTEGER was). DB_BAD_RECORD
// for any other value.
Status wholeNumberOf(const SqlValue& v, int64_t* out) {
  if (v.kind == SQLITE_INTEGER) {
    *out = v.i;
    return 0;
  }
  if (v.kind != SQLITE_FLOAT) return DB_BAD_RECORD;
  if (!(v.d >= -9.2e18 && v.d <= 9.2e18) || static_cast<double>(static_cast<int64_t>(v.d)) != v.d)
    return DB_BAD_RECORD;
  *out = static_cast<int64_t>(v.d);
  return 0;
}

// Writes the whole number `iv` into a field that holdsWholeNumber: packed
// (its scaled digits), integer or one byte. HOST_OVERFLOW when it is out of
// the field's range; DB_BAD_RECORD for a packed field of an impossible
// size or a bytes field of no bytes.
Status wholeNumberToField(const FieldEntry& f, int64_t iv, void* p) {
  if (isPacked(f.type)) {
    uint8_t tmp[kDecMaxSize];
    if (f.wLength < 1 || f.wLength > kDecMaxSize) return DB_BAD_RECORD;
    Status st = decFromScaled(tmp, f.wLength, static_cast<__int128>(iv));
    if (st != 0) return st;
    memcpy(p, tmp, f.wLength);
    return 0;
  }
  if (isInteger(f.type)) {
    int size = f.wLength > 8 ? 8 : f.wLength;
    int64_t lo, hi;
    intRange(size, &lo, &hi);
    if (iv < lo || iv > hi) return HOST_OVERFLOW;
    storeInt(p, size, iv);
    return 0;
  }
  if (f.type == kTypeBytes && f.wLength == 1) {
    if (iv < 0 || iv > 255) return HOST_OVERFLOW;
    *static_cast<uint8_t*>(p) = static_cast<uint8_t>(iv);
    return 0;
  }
  return DB_BAD_RECORD;
}

// Writes `v` into an 8-byte real field: a REAL, or an INTEGER as a double.
// DB_BAD_RECORD for any other value.
Status realValueToField(const SqlValue& v, void* p) {
  double d;
  if (v.kind == SQLITE_FLOAT) d = v.d;
  else if (v.kind == SQLITE_INTEGER) d = static_cast<double>(v.i);
  else return DB_BAD_RECORD;
  memcpy(p, &d, 8);
  return 0;
}

// Writes the bytes of a BLOB or TEXT value into a field of any other type,
// zero-filled after them. HOST_OVERFLOW when they are more than the field
// holds; DB_BAD_RECORD for a value of another kind.
Status bytesValueToField(const FieldEntry& f, const SqlValue& v, void* p) {
  if (v.kind != SQLITE_BLOB && v.kind != SQLITE_TEXT) return DB_BAD_RECORD;
  if (v.s.size() > f.wLength) return HOST_OVERFLOW;
  memset(p, 0, f.wLength);
  memcpy(p, v.s.data(), v.s.size());
  return 0;
}

// --- secret fields -------------------------------------------------------

// The installation's key, loaded on first use from the data directory of
// the database layer and loaded again when that directory changes.
std::mutex g_keyMutex;
std::unique_ptr<SecretKey> g_key;
std::string g_keyDir;
std::string g_keyProblem;  // why the key last failed to load

// Every failure to load the key answers HOST_SECRET_KEY, its cause kept
// for secretKeyProblem.
Status withKey(const std::string& in, std::string* out, bool seal) {
  std::lock_guard<std::mutex> lock(g_keyMutex);
  const std::string dir = dbDirectory();
  if (g_key == nullptr || g_keyDir != dir) {
    auto key = std::make_unique<SecretKey>();
    std::string why;
    if (secretKeyLoad(dir, key.get(), &why) != 0) {
      g_keyProblem = why.empty() ? "the installation's key cannot be loaded" : why;
      return HOST_SECRET_KEY;
    }
    g_key = std::move(key);
    g_keyDir = dir;
  }
  return seal ? secretSeal(*g_key, in, out) : secretOpen(*g_key, in, out);
}

// The stored form of a secret field's bytes: "" for a blank value, else
// the sealed text. HOST_SECRET_KEY or HOST_CRYPTO_ERROR when it cannot be
// sealed (nothing is stored in the clear then).
Status sealField(const FieldEntry& f, const void* p, std::string* out) {
  std::string plain = textToUtf8(static_cast<const char*>(p), f.wLength);
  out->clear();
  Status st = plain.empty() ? 0 : withKey(plain, out, true);
  secretWipe(&plain);
  return st;
}

// Writes a stored secret into the field's bytes: the opened text, or
// blanks for an empty column or a text that does not open.
void openField(const FieldEntry& f, const std::string& stored, void* p) {
  std::string plain;
  if (stored.empty() || withKey(stored, &plain, false) != 0) {
    emptyField(f, p);
    return;
  }
  utf8ToText(plain.data(), plain.size(), static_cast<char*>(p), f.wLength);
  secretWipe(&plain);
}

}  // namespace

std::string secretKeyProblem() {
  std::lock_guard<std::mutex> lock(g_keyMutex);
  return g_keyProblem;
}

int64_t loadInt(const void* p, int size) {
  const uint8_t* b = static_cast<const uint8_t*>(p);
  uint64_t u = 0;
  for (int i = size - 1; i >= 0; --i) u = (u << 8) | b[i];
  if (size < 8 && (u >> (size * 8 - 1)) & 1) u |= ~uint64_t{0} << (size * 8);  // sign-extend
  return static_cast<int64_t>(u);
}

void storeInt(void* p, int size, int64_t v) {
  uint8_t* b = static_cast<uint8_t*>(p);
  uint64_t u = static_cast<uint64_t>(v);
  for (int i = 0; i < size; ++i) {
    b[i] = static_cast<uint8_t>(u & 0xFF);
    u >>= 8;
  }
}

std::string textToUtf8(const char* p, size_t size) {
  size_t n = 0;
  while (n < size && p[n] != '\0') ++n;
  while (n > 0 && p[n - 1] == ' ') --n;
  std::string out;
  out.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    unsigned char c = static_cast<unsigned char>(p[i]);
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

void utf8ToText(const char* s, size_t len, char* p, size_t size) {
  size_t o = 0;
  unsigned cp;
  for (size_t i = 0; i < len && o < size;) {
    i += nextChar(s, len, i, &cp);
    p[o++] = static_cast<char>(cp <= 0xFF ? cp : '?');
  }
  if (o < size) memset(p + o, ' ', size - o);
}

bool utf8FitsText(const char* s, size_t len, size_t size) {
  while (len > 0 && s[len - 1] == ' ') --len;
  if (isAscii(s, len)) return len <= size && memchr(s, '\0', len) == nullptr;
  // Past ASCII a Latin-1 character is two bytes, C2 or C3 and a
  // continuation byte; any other byte from 0x80 is a character above
  // U+00FF or no UTF-8 at all.
  size_t chars = 0;
  for (size_t i = 0; i < len; ++chars) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c == 0) return false;
    if (c < 0x80) {
      ++i;
      continue;
    }
    if ((c != 0xC2 && c != 0xC3) || i + 1 >= len ||
        (static_cast<unsigned char>(s[i + 1]) & 0xC0) != 0x80)
      return false;
    i += 2;
  }
  return chars <= size;
}

const char* sqlColumnType(const FieldEntry& f) {
  switch (f.type) {
    case kTypeText: return "TEXT";
    case kTypeBytes: return f.wLength == 1 ? "INTEGER" : "BLOB";
    case kTypeReal: return "REAL";
    case kTypeDate:
    case kTypeTime:
    case kTypeDecimal:
    case kTypeInt16:
    case kTypeInt32:
    case kTypeInt64:
    case kTypeBool: return "INTEGER";
    default: return "BLOB";
  }
}

std::string sqlEmptyLiteral(const FieldEntry& f) {
  const char* t = sqlColumnType(f);
  if (strcmp(t, "TEXT") == 0) return "''";
  if (strcmp(t, "REAL") == 0) return "0.0";
  if (strcmp(t, "INTEGER") == 0) return "0";
  if (f.type != kTypeBytes) return "NULL";  // unknown codes: no empty value
  std::string s = "X'";
  s.append(static_cast<size_t>(f.wLength) * 2, '0');
  return s + "'";
}

void emptyField(const FieldEntry& f, void* p) {
  switch (f.type) {
    case kTypeText: memset(p, ' ', f.wLength); break;
    case kTypeDate:
    case kTypeTime:
    case kTypeDecimal: decClear(p, f.wLength); break;
    case kTypeBytes:
    case kTypeReal:
    case kTypeInt16:
    case kTypeInt32:
    case kTypeInt64:
    case kTypeBool: memset(p, 0, f.wLength); break;
    default: break;
  }
}

Status fieldToValue(const FieldEntry& f, const void* p, SqlValue* out) {
  out->s.clear();
  out->i = 0;
  out->d = 0;
  if (fieldIsSecret(f)) {
    out->kind = SQLITE_TEXT;
    return sealField(f, p, &out->s);
  }
  if (f.type == kTypeText) {
    out->kind = SQLITE_TEXT;
    out->s = textToUtf8(static_cast<const char*>(p), f.wLength);
    return 0;
  }
  if (isPacked(f.type)) {
    out->kind = SQLITE_INTEGER;
    return decToScaled64(p, f.wLength, &out->i);
  }
  if (isInteger(f.type)) {
    out->kind = SQLITE_INTEGER;
    out->i = loadInt(p, f.wLength > 8 ? 8 : f.wLength);
    return 0;
  }
  if (f.type == kTypeReal && f.wLength == 8) {
    out->kind = SQLITE_FLOAT;
    memcpy(&out->d, p, 8);
    return 0;
  }
  if (f.type == kTypeBytes && f.wLength == 1) {
    out->kind = SQLITE_INTEGER;
    out->i = *static_cast<const uint8_t*>(p);
    return 0;
  }
  out->kind = SQLITE_BLOB;
  out->s.assign(static_cast<const char*>(p), f.wLength);
  return 0;
}

Status valueToField(const FieldEntry& f, const SqlValue& v, void* p) {
  if (v.kind == SQLITE_NULL) {
    emptyField(f, p);
    return 0;
  }
  if (f.type == kTypeText) return textValueToField(f, v, p);
  if (holdsWholeNumber(f)) {
    int64_t iv = 0;
    if (Status st = wholeNumberOf(v, &iv)) return st;
    return wholeNumberToField(f, iv, p);
  }
  if (f.type == kTypeReal && f.wLength == 8) return realValueToField(v, p);
  return bytesValueToField(f, v, p);
}

void secretToField(const FieldEntry& f, const std::string& stored, void* p) {
  openField(f, stored, p);
}

void columnToValue(sqlite3_stmt* st, int col, SqlValue* out) {
  out->kind = sqlite3_column_type(st, col);
  out->i = 0;
  out->d = 0;
  out->s.clear();
  switch (out->kind) {
    case SQLITE_INTEGER: out->i = sqlite3_column_int64(st, col); break;
    case SQLITE_FLOAT: out->d = sqlite3_column_double(st, col); break;
    case SQLITE_TEXT: {
      const unsigned char* t = sqlite3_column_text(st, col);
      out->s.assign(reinterpret_cast<const char*>(t), sqlite3_column_bytes(st, col));
      break;
    }
    case SQLITE_BLOB: {
      const void* b = sqlite3_column_blob(st, col);
      int n = sqlite3_column_bytes(st, col);
      if (n > 0) out->s.assign(static_cast<const char*>(b), n);
      break;
    }
    default: break;
  }
}

Status columnToField(sqlite3_stmt* st, int col, const FieldEntry& f, void* p) {
  int kind = sqlite3_column_type(st, col);
  if (fieldIsSecret(f)) {
    std::string stored;
    if (kind == SQLITE_TEXT)
      stored.assign(reinterpret_cast<const char*>(sqlite3_column_text(st, col)),
                    sqlite3_column_bytes(st, col));
    openField(f, stored, p);
    return 0;
  }
  // Fast paths for the common forms; everything else goes through SqlValue.
  if (f.type == kTypeText && kind == SQLITE_TEXT) {
    const char* t = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
    const auto n = static_cast<size_t>(sqlite3_column_bytes(st, col));
    if (!utf8FitsText(t, n, f.wLength)) return HOST_OVERFLOW;
    utf8ToText(t, n, static_cast<char*>(p), f.wLength);
    return 0;
  }
  if (kind == SQLITE_INTEGER && (isInteger(f.type) || isPacked(f.type))) {
    SqlValue v;
    v.kind = SQLITE_INTEGER;
    v.i = sqlite3_column_int64(st, col);
    return valueToField(f, v, p);
  }
  SqlValue v;
  columnToValue(st, col, &v);
  return valueToField(f, v, p);
}

Status bindField(sqlite3_stmt* st, int idx, const FieldEntry& f, const void* p, bool stable) {
  if (f.type == kTypeText && !fieldIsSecret(f)) {
    // The text up to its first NUL without its trailing blanks; bound as
    // it is when all of it is ASCII (blanks are).
    const char* t = static_cast<const char*>(p);
    const void* nul = memchr(t, '\0', f.wLength);
    size_t n = nul != nullptr ? static_cast<size_t>(static_cast<const char*>(nul) - t) : f.wLength;
    while (n > 0 && t[n - 1] == ' ') --n;
    if (isAscii(t, n)) {
      sqlite3_bind_text(st, idx, t, static_cast<int>(n), stable ? SQLITE_STATIC : SQLITE_TRANSIENT);
      return 0;
    }
  } else if (isInteger(f.type)) {
    sqlite3_bind_int64(st, idx, loadInt(p, f.wLength > 8 ? 8 : f.wLength));
    return 0;
  } else if (isPacked(f.type)) {
    int64_t v;
    Status s = decToScaled64(p, f.wLength, &v);
    if (s == 0) sqlite3_bind_int64(st, idx, v);
    return s;
  }
  SqlValue v;
  Status s = fieldToValue(f, p, &v);
  if (s == 0) bindValue(st, idx, v);
  return s;
}

int bindValue(sqlite3_stmt* st, int idx, const SqlValue& v) {
  switch (v.kind) {
    case SQLITE_INTEGER: return sqlite3_bind_int64(st, idx, v.i);
    case SQLITE_FLOAT: return sqlite3_bind_double(st, idx, v.d);
    case SQLITE_TEXT:
      return sqlite3_bind_text(st, idx, v.s.data(), static_cast<int>(v.s.size()), SQLITE_TRANSIENT);
    case SQLITE_BLOB:
      return sqlite3_bind_blob(st, idx, v.s.data(), static_cast<int>(v.s.size()), SQLITE_TRANSIENT);
    default: return sqlite3_bind_null(st, idx);
  }
}

}  // namespace host::db
