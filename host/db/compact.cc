// The encoded column of a compact table (compact.h).
#include "compact.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>

#include "host/decimal.h"
#include "host/value_text.h"

namespace host::db {

namespace {

bool isIntegerType(uint16_t type) {
  return type == kTypeInt16 || type == kTypeInt32 || type == kTypeInt64 || type == kTypeBool;
}

bool isPackedType(uint16_t type) {
  return type == kTypeDate || type == kTypeTime || type == kTypeDecimal;
}

// A field whose SQL form is a BLOB (written as hex digits).
bool isBlobForm(const FieldEntry& f) {
  return !fieldIsSecret(f) && strcmp(sqlColumnType(f), "BLOB") == 0;
}

void appendName(std::string* out, const std::string& name) {
  if (out->size() > 1) out->push_back(',');  // after the opening brace
  out->push_back('"');
  out->append(name);
  out->append("\":", 2);
}

void appendInt(std::string* out, int64_t v) {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  out->append(buf, static_cast<size_t>(r.ptr - buf));
}

// The JSON string of Latin-1 bytes `p` (n of them): bytes from 0x80 as
// UTF-8, quote, backslash and control characters escaped.
void appendLatin1(std::string* out, const char* p, size_t n) {
  static const char kHex[] = "0123456789abcdef";
  out->push_back('"');
  for (size_t i = 0; i < n; ++i) {
    const unsigned char c = static_cast<unsigned char>(p[i]);
    if (c >= 0x80) {
      out->push_back(static_cast<char>(0xC0 | (c >> 6)));
      out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c == '"' || c == '\\') {
      out->push_back('\\');
      out->push_back(static_cast<char>(c));
    } else if (c < 0x20) {
      const char esc[6] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 15]};
      out->append(esc, 6);
    } else {
      out->push_back(static_cast<char>(c));
    }
  }
  out->push_back('"');
}

// The JSON string of UTF-8 text `s` (a sealed secret): escaped as above,
// bytes from 0x80 kept.
void appendUtf8(std::string* out, const std::string& s) {
  static const char kHex[] = "0123456789abcdef";
  out->push_back('"');
  for (const char ch : s) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      out->push_back('\\');
      out->push_back(ch);
    } else if (c < 0x20) {
      const char esc[6] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 15]};
      out->append(esc, 6);
    } else {
      out->push_back(ch);
    }
  }
  out->push_back('"');
}

// Appends field `f` at `p` unless it holds its empty value.
Status appendField(std::string* out, const std::string& name, const FieldEntry& f, const char* p,
                   SqlValue* v) {
  if (f.type == kTypeText && !fieldIsSecret(f)) {
    // The text up to its first NUL without trailing blanks; the blanks are
    // dropped first, so that a blank field costs one backward scan.
    size_t n = f.wLength;
    while (n > 0 && p[n - 1] == ' ') --n;
    if (const void* nul = memchr(p, '\0', n)) {
      n = static_cast<size_t>(static_cast<const char*>(nul) - p);
      while (n > 0 && p[n - 1] == ' ') --n;
    }
    if (n == 0) return 0;
    appendName(out, name);
    appendLatin1(out, p, n);
    return 0;
  }
  if (isIntegerType(f.type)) {
    const int64_t i = loadInt(p, f.wLength > 8 ? 8 : f.wLength);
    if (i == 0) return 0;
    appendName(out, name);
    appendInt(out, i);
    return 0;
  }
  if (isPackedType(f.type)) {
    int64_t i = 0;
    if (Status s = decToScaled64(p, f.wLength, &i)) return s;
    if (i == 0) return 0;
    appendName(out, name);
    appendInt(out, i);
    return 0;
  }
  if (Status s = fieldToValue(f, p, v)) return s;
  switch (v->kind) {
    case SQLITE_TEXT:
      if (v->s.empty()) return 0;
      appendName(out, name);
      appendUtf8(out, v->s);
      return 0;
    case SQLITE_INTEGER:
      if (v->i == 0) return 0;
      appendName(out, name);
      appendInt(out, v->i);
      return 0;
    case SQLITE_FLOAT: {
      // A NaN is stored as NULL in a column, which reads as zero: so here.
      if (v->d == 0 || std::isnan(v->d)) return 0;
      appendName(out, name);
      if (std::isinf(v->d)) {
        out->append(v->d > 0 ? "1e999" : "-1e999");
      } else {
        // The shortest text that reads back as the same double, in any
        // locale.
        char buf[32];
        const auto r = std::to_chars(buf, buf + sizeof buf, v->d);
        out->append(buf, static_cast<size_t>(r.ptr - buf));
      }
      return 0;
    }
    default: {
      // BLOB: a type with an empty value of zero bytes keeps its zeros out.
      bool zero = f.type == kTypeBytes || f.type == kTypeReal;
      for (size_t i = 0; zero && i < v->s.size(); ++i) zero = v->s[i] == '\0';
      if (zero) return 0;
      static const char kHex[] = "0123456789abcdef";
      appendName(out, name);
      out->push_back('"');
      for (const char ch : v->s) {
        const unsigned char c = static_cast<unsigned char>(ch);
        out->push_back(kHex[c >> 4]);
        out->push_back(kHex[c & 15]);
      }
      out->push_back('"');
      return 0;
    }
  }
}

// --- decoding ----------------------------------------------------------------

struct Reader {
  const char* p;
  const char* end;

  void skipBlanks() {
    while (p < end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r')) ++p;
  }
  bool take(char c) {
    skipBlanks();
    if (p < end && *p == c) {
      ++p;
      return true;
    }
    return false;
  }
};

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

void appendUtf8Code(std::string* out, unsigned cp) {
  if (cp < 0x80) {
    out->push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// Reads a JSON string (the opening quote already taken) into *out, escapes
// undone. False when it is not one.
bool readString(Reader* r, std::string* out) {
  out->clear();
  while (r->p < r->end) {
    const char* run = r->p;
    while (r->p < r->end && *r->p != '"' && *r->p != '\\') ++r->p;
    out->append(run, static_cast<size_t>(r->p - run));
    if (r->p >= r->end) return false;
    if (*r->p == '"') {
      ++r->p;
      return true;
    }
    if (++r->p >= r->end) return false;
    const char e = *r->p++;
    switch (e) {
      case '"':
      case '\\':
      case '/': out->push_back(e); break;
      case 'b': out->push_back('\b'); break;
      case 'f': out->push_back('\f'); break;
      case 'n': out->push_back('\n'); break;
      case 'r': out->push_back('\r'); break;
      case 't': out->push_back('\t'); break;
      case 'u': {
        if (r->end - r->p < 4) return false;
        unsigned cp = 0;
        for (int i = 0; i < 4; ++i) {
          const int d = hexDigit(r->p[i]);
          if (d < 0) return false;
          cp = cp * 16 + static_cast<unsigned>(d);
        }
        r->p += 4;
        appendUtf8Code(out, cp);
        break;
      }
      default: return false;
    }
  }
  return false;
}

// The field of `lay.restFields` named `name`, searched from *cursor on
// (members come in field order), then from the start; -1 when none.
int findRestField(const Layout& lay, std::string_view name, size_t* cursor) {
  const size_t n = lay.restFields.size();
  for (size_t k = 0; k < n; ++k) {
    const size_t at = (*cursor + k) % n;
    const uint16_t idx = lay.restFields[at];
    if (lay.names[idx] == name) {
      *cursor = at + 1;
      return idx;
    }
  }
  return -1;
}

// Writes a member's string `s` (its escapes undone) into field `f` at `p`:
// a text field takes it as text (a secret one as its sealed text), a field
// of BLOB form as hex digits (DB_BAD_RECORD when they are not), any other
// field as a text value (valueToField). HOST_OVERFLOW when a text has more
// characters than the field.
Status memberStringToField(const FieldEntry& f, const std::string& s, char* p) {
  if (f.type == kTypeText) {
    if (fieldIsSecret(f)) {
      secretToField(f, s, p);
      return 0;
    }
    if (!utf8FitsText(s.data(), s.size(), f.wLength)) return HOST_OVERFLOW;
    utf8ToText(s.data(), s.size(), p, f.wLength);
    return 0;
  }
  SqlValue v;
  if (isBlobForm(f)) {
    if (s.size() % 2 != 0) return DB_BAD_RECORD;
    v.kind = SQLITE_BLOB;
    for (size_t i = 0; i < s.size(); i += 2) {
      const int hi = hexDigit(s[i]), lo = hexDigit(s[i + 1]);
      if (hi < 0 || lo < 0) return DB_BAD_RECORD;
      v.s.push_back(static_cast<char>(hi * 16 + lo));
    }
  } else {
    v.kind = SQLITE_TEXT;
    v.s = s;
  }
  return valueToField(f, v, p);
}

// Takes the bare token at the reader (a number, true, false or null), up to
// the comma, brace or blank after it; *real when it holds a point or an
// exponent. Empty when there is none.
std::string_view readBareToken(Reader* r, bool* real) {
  const char* start = r->p;
  *real = false;
  while (r->p < r->end && *r->p != ',' && *r->p != '}' && *r->p != ' ' && *r->p != '\n' &&
         *r->p != '\t' && *r->p != '\r') {
    if (*r->p == '.' || *r->p == 'e' || *r->p == 'E') *real = true;
    ++r->p;
  }
  return std::string_view(start, static_cast<size_t>(r->p - start));
}

// The real number written in `token` into *out: 1e999 and -1e999 stand for
// the infinities, a value too small to hold is 0. DB_BAD_RECORD when the
// token is no number.
Status realFromToken(std::string_view token, double* out) {
  const char* first = token.data();
  if (*first == '+') ++first;  // (from_chars takes no plus sign)
  auto res = std::from_chars(first, token.data() + token.size(), *out);
  if (res.ec == std::errc::result_out_of_range) {
    const bool tiny =
        token.find("e-") != std::string_view::npos || token.find("E-") != std::string_view::npos;
    *out = tiny ? 0.0 : (token[0] == '-' ? -HUGE_VAL : HUGE_VAL);
  } else if (res.ec != std::errc() || res.ptr != token.data() + token.size()) {
    return DB_BAD_RECORD;
  }
  return 0;
}

// The value of a bare token other than null into *v: true and false as 1
// and 0, an integer, or (`real`) a real number. DB_BAD_RECORD when it is
// none of these.
Status bareTokenValue(std::string_view token, bool real, SqlValue* v) {
  if (token == "true" || token == "false") {
    v->kind = SQLITE_INTEGER;
    v->i = token == "true" ? 1 : 0;
    return 0;
  }
  if (real) {
    v->kind = SQLITE_FLOAT;
    return realFromToken(token, &v->d);
  }
  v->kind = SQLITE_INTEGER;
  auto res = std::from_chars(token.data(), token.data() + token.size(), v->i);
  if (res.ec != std::errc() || res.ptr != token.data() + token.size()) return DB_BAD_RECORD;
  return 0;
}

// Reads one member's value into field `f` at `p` (nullptr: read and drop);
// `buf` holds the string read. null empties the field. DB_BAD_RECORD when
// the value is no string, number, true, false or null; else the statuses
// of writing it into the field.
Status readValue(Reader* r, const FieldEntry* f, char* p, std::string* buf) {
  r->skipBlanks();
  if (r->p >= r->end) return DB_BAD_RECORD;
  if (*r->p == '"') {
    ++r->p;
    if (!readString(r, buf)) return DB_BAD_RECORD;
    return f == nullptr ? 0 : memberStringToField(*f, *buf, p);
  }
  bool real = false;
  const std::string_view token = readBareToken(r, &real);
  if (token.empty()) return DB_BAD_RECORD;
  if (token == "null") {
    if (f != nullptr) emptyField(*f, p);
    return 0;
  }
  SqlValue v;
  if (Status s = bareTokenValue(token, real, &v)) return s;
  return f == nullptr ? 0 : valueToField(*f, v, p);
}

}  // namespace

Status compactEncode(const Layout& lay, const void* image, size_t size, std::string* out) {
  out->assign(1, '{');
  const char* img = static_cast<const char*>(image);
  SqlValue v;
  for (const uint16_t idx : lay.restFields) {
    const FieldEntry& f = lay.fields[idx];
    if (static_cast<size_t>(f.offset) + f.wLength > size) continue;
    if (Status s = appendField(out, lay.names[idx], f, img + f.offset, &v)) return s;
  }
  out->push_back('}');
  return 0;
}

namespace {

// Where decodeMembers stopped: the field whose member it could not write
// (-1 when none, or when the text is no such object), and that member's
// value as it lies in the text.
struct Stop {
  int field = -1;
  const char* from = nullptr;
  const char* to = nullptr;
};

// Writes the members of the encoded column `text` (`len` bytes) into the
// fields they name within the first `size` bytes of `img`; compactDecode's
// statuses. `buf` holds the last string read; *stop says where a failure
// lies.
Status decodeMembers(const Layout& lay, const char* text, size_t len, char* img, size_t size,
                     std::string* name, std::string* buf, Stop* stop) {
  Reader r{text, text + len};
  if (!r.take('{')) return DB_BAD_RECORD;
  if (r.take('}')) return 0;
  size_t cursor = 0;
  for (;;) {
    if (!r.take('"') || !readString(&r, name) || !r.take(':')) return DB_BAD_RECORD;
    const int idx = findRestField(lay, *name, &cursor);
    const FieldEntry* f = nullptr;
    if (idx >= 0) {
      const FieldEntry& e = lay.fields[static_cast<size_t>(idx)];
      if (static_cast<size_t>(e.offset) + e.wLength <= size) f = &e;
    }
    r.skipBlanks();
    const char* from = r.p;
    if (Status s = readValue(&r, f, f != nullptr ? img + f->offset : nullptr, buf)) {
      *stop = Stop{f != nullptr ? idx : -1, from, r.p};
      return s;
    }
    if (r.take('}')) break;
    if (!r.take(',')) return DB_BAD_RECORD;
  }
  r.skipBlanks();
  return r.p == r.end ? 0 : DB_BAD_RECORD;
}

}  // namespace

Status compactDecode(const Layout& lay, const char* text, size_t len, void* image, size_t size) {
  char* img = static_cast<char*>(image);
  // Every field starts empty (a run of fields at a time); the members then
  // write theirs.
  for (const Layout::Run& run : lay.restRuns) {
    if (run.offset + run.bytes <= size && run.offset + run.bytes <= lay.emptyImage.size()) {
      memcpy(img + run.offset, lay.emptyImage.data() + run.offset, run.bytes);
      continue;
    }
    for (size_t k = run.first; k < run.end; ++k) {
      const FieldEntry& f = lay.fields[lay.restFields[k]];
      if (static_cast<size_t>(f.offset) + f.wLength <= size) emptyField(f, img + f.offset);
    }
  }
  if (text == nullptr) return 0;
  // Kept between calls: a decode allocates nothing once they have grown.
  static thread_local std::string name, buf;
  Stop stop;
  return decodeMembers(lay, text, len, img, size, &name, &buf, &stop);
}

bool compactUnfitMember(const Layout& lay, const char* text, size_t len, uint16_t* field,
                        std::string* value) {
  if (text == nullptr) return false;
  std::string image = lay.emptyImage, name, buf;
  image.resize(lay.recordLength, ' ');
  Stop stop;
  if (decodeMembers(lay, text, len, image.data(), image.size(), &name, &buf, &stop) == 0 ||
      stop.field < 0)
    return false;
  *field = static_cast<uint16_t>(stop.field);
  // A string as the text it holds, like a text column's value; a number as
  // it is written.
  *value = *stop.from == '"' ? quotedText(buf)
                             : std::string(stop.from, static_cast<size_t>(stop.to - stop.from));
  return true;
}

}  // namespace host::db
