// HostView: a view instance of a HostSession, with field access by name
// and number and values passed as text (host/host_session.h).
//
// Map: open and close; field names; value conversion; get and put;
// operations.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "host/date.h"
#include "host/decimal.h"
#include "host/host_session.h"
#include "host/message.h"
#include "host/table.h"

namespace host {
namespace {

// Drops the messages of session `s` after its first `keep` (the answers of
// a question whose "no" is expected, such as a probe for a field).
void KeepMessages(SessionId s, int keep) {
  const std::vector<Message> all = msgAll(s);
  if (static_cast<int>(all.size()) <= keep) return;
  msgClear(s);
  for (int i = 0; i < keep; ++i) msgPostText(s, all[i].severity, all[i].text);
}

}  // namespace

// --- text encoding ------------------------------------------------------------------

std::string latin1ToUtf8(const std::string& latin1) {
  std::string out;
  out.reserve(latin1.size());
  for (const char ch : latin1) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c < 0x80) {
      out += ch;
    } else {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

namespace {

// Decodes the UTF-8 sequence at text[*i], advancing *i past it; false for
// a malformed, overlong or surrogate sequence (*i then past its first byte).
bool NextCodePoint(const std::string& text, size_t* i, uint32_t* cp) {
  const unsigned char c = static_cast<unsigned char>(text[(*i)++]);
  int more = 0;
  uint32_t v = 0, least = 0;
  if (c < 0x80) {
    *cp = c;
    return true;
  } else if ((c & 0xE0) == 0xC0) {
    more = 1, v = c & 0x1F, least = 0x80;
  } else if ((c & 0xF0) == 0xE0) {
    more = 2, v = c & 0x0F, least = 0x800;
  } else if ((c & 0xF8) == 0xF0) {
    more = 3, v = c & 0x07, least = 0x10000;
  } else {
    return false;
  }
  for (int k = 0; k < more; ++k) {
    if (*i >= text.size()) return false;
    const unsigned char d = static_cast<unsigned char>(text[*i]);
    if ((d & 0xC0) != 0x80) return false;
    v = (v << 6) | (d & 0x3F);
    ++*i;
  }
  if (v < least || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return false;
  *cp = v;
  return true;
}

}  // namespace

Status utf8ToLatin1(const std::string& utf8, std::string* latin1, std::string* refused) {
  std::string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    const size_t from = i;
    uint32_t cp = 0;
    if (!NextCodePoint(utf8, &i, &cp)) {
      if (refused != nullptr) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned char>(utf8[from]));
        *refused = std::string("byte ") + hex + " (no UTF-8 text)";
      }
      return HOST_BAD_ARGUMENT;
    }
    if (cp > 0xFF) {
      if (refused != nullptr) {
        char code[16];
        std::snprintf(code, sizeof code, " (U+%04X)", static_cast<unsigned>(cp));
        *refused = "'" + utf8.substr(from, i - from) + "'" + code;
      }
      return HOST_BAD_ARGUMENT;
    }
    out += static_cast<char>(cp);
  }
  if (latin1 != nullptr) *latin1 = std::move(out);
  return 0;
}

bool utf8Valid(const std::string& text) {
  for (size_t i = 0; i < text.size();) {
    uint32_t cp = 0;
    if (!NextCodePoint(text, &i, &cp)) return false;
  }
  return true;
}

bool hasControlCharacter(const std::string& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == 0x7F) return true;
    // U+0080..U+009F are C2 80..C2 9F; a C2 byte is never a continuation.
    if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
        static_cast<unsigned char>(text[i + 1]) <= 0x9F)
      return true;
  }
  return false;
}

namespace {

// One character of a text as a message shows it: where it starts (byte
// offset) and its shown form.
struct ShownChar {
  size_t at;
  std::string shown;
  bool escaped;  // a control character or a byte that is no UTF-8
};

// The characters of `text` (UTF-8 sequences, or single bytes that are none)
// in their shown forms: controls (C0, DEL, C1) and bytes that are no UTF-8
// as \xHH (a C1 control as its two bytes), a backslash doubled.
std::vector<ShownChar> ShownChars(const std::string& text) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::vector<ShownChar> out;
  for (size_t i = 0; i < text.size();) {
    const size_t from = i;
    uint32_t cp = 0;
    ShownChar c{from, "", true};
    const bool valid = NextCodePoint(text, &i, &cp);
    if (!valid) i = from + 1;
    if (!valid || cp < 0x20 || (cp >= 0x7F && cp <= 0x9F)) {
      for (size_t k = from; k < i; ++k) {
        const unsigned char b = static_cast<unsigned char>(text[k]);
        c.shown += {'\\', 'x', kDigits[b >> 4], kDigits[b & 0xF]};
      }
    } else {
      c.escaped = false;
      c.shown = cp == '\\' ? "\\\\" : text.substr(from, i - from);
    }
    out.push_back(std::move(c));
  }
  return out;
}

// The `most` characters of `chars` around the one that holds byte `at`,
// "..." marking each end that is cut.
std::string Window(const std::vector<ShownChar>& chars, size_t at, size_t most) {
  size_t first = 0;
  if (chars.size() > most) {
    size_t k = 0;
    while (k + 1 < chars.size() && chars[k + 1].at <= at) ++k;
    first = k > most / 2 ? k - most / 2 : 0;
    first = std::min(first, chars.size() - most);
  }
  const size_t end = chars.size() - first > most ? first + most : chars.size();
  std::string out = first > 0 ? "..." : "";
  for (size_t k = first; k < end; ++k) out += chars[k].shown;
  return end < chars.size() ? out + "..." : out;
}

}  // namespace

std::string shownAround(const std::string& text, size_t at, size_t most) {
  return Window(ShownChars(text), at, most);
}

std::string shownValue(const std::string& text, size_t most) {
  // A value cut short still shows its first escaped character: a message
  // about a control character must show it however far in it lies.
  const std::vector<ShownChar> chars = ShownChars(text);
  size_t at = 0;
  for (const ShownChar& c : chars)
    if (c.escaped) {
      at = c.at;
      break;
    }
  return Window(chars, at, most);
}

// --- open and close ---------------------------------------------------------------

HostView::~HostView() { Close(); }

void HostView::Close() {
  if (view_ != 0) viewClose(rvh_, view_);
  view_ = 0;
  rvh_ = 0;
  if (owner_ != nullptr) {
    auto& list = owner_->views_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    owner_ = nullptr;
  }
}

Status HostView::LoadFields() {
  uint16_t count = 0;
  Status st = viewFieldCount(rvh_, view_, &count);
  if (isError(st)) return st;
  // The count is the highest position; a view whose numbers have gaps
  // (the fiscal-set view's 26..224) answers no field at the positions in
  // between. Those are skipped, and the messages they posted dropped.
  const int kept = msgCount(owner_->id());
  bool gaps = false;
  for (int32_t i = 1; i <= count; ++i) {
    char name[10];
    int32_t number = 0;
    st = viewField(rvh_, view_, i, name, &number);
    if (st == VIEW_BAD_POSITION) {
      gaps = true;
      continue;
    }
    if (isError(st)) return st;
    std::string n(name, sizeof name);
    while (!n.empty() && (n.back() == ' ' || n.back() == '\0')) n.pop_back();
    names_.push_back(n);
    numbers_.push_back(number);
  }
  if (gaps) KeepMessages(owner_->id(), kept);
  return 0;
}

// --- field names ----------------------------------------------------------------------

namespace {

std::string Upper(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

int32_t HostView::fieldNumber(const std::string& name) const {
  const std::string want = Upper(name);
  for (size_t i = 0; i < names_.size(); ++i)
    if (Upper(names_[i]) == want) return numbers_[i];
  if (want.empty() || want.size() >= 10 || !std::all_of(want.begin(), want.end(), ::isdigit))
    return kNoField;
  const int32_t n = static_cast<int32_t>(std::strtol(want.c_str(), nullptr, 10));
  if (std::find(numbers_.begin(), numbers_.end(), n) != numbers_.end()) return n;
  // A field the view answers without listing it (the fiscal-set view's
  // amounts by period code, 1000 + 100 x code + n): asked by its type.
  if (owner_ == nullptr) return kNoField;
  const int kept = msgCount(owner_->id());
  uint16_t type[4] = {};
  const Status st = viewType(rvh_, view_, n, type);
  KeepMessages(owner_->id(), kept);
  return isError(st) ? kNoField : n;
}

Status HostView::Unknown(const std::string& field) {
  if (owner_ != nullptr)
    msgPostText(owner_->id(), 3, "View " + viewId_ + " has no field " + shownValue(field) + ".");
  return VIEW_BAD_FIELD;
}

// --- value conversion --------------------------------------------------------------------

namespace {

// The text of a field value of `type` in `buf` (`size` bytes).
std::string ToText(uint16_t type, uint16_t size, uint16_t decimals, const unsigned char* buf) {
  switch (type) {
    case kTypeText:
    case kTypeBytes: {
      if (type == kTypeBytes && size == 1) return std::to_string(buf[0]);
      std::string s(reinterpret_cast<const char*>(buf), size);
      const size_t nul = s.find('\0');
      if (nul != std::string::npos) s.resize(nul);
      while (!s.empty() && s.back() == ' ') s.pop_back();
      return type == kTypeText ? latin1ToUtf8(s) : s;
    }
    case kTypeDate: {
      int32_t v = 0;
      dateUnpack(buf, &v);
      return std::to_string(v);
    }
    case kTypeTime: {
      int32_t v = 0;
      timeUnpack(buf, &v);
      return std::to_string(v);
    }
    case kTypeReal: {
      double d = 0;
      std::memcpy(&d, buf, sizeof d);
      char out[32];
      std::snprintf(out, sizeof out, "%.15g", d);
      return out;
    }
    case kTypeDecimal: return decToText(buf, size, decimals);
    case kTypeInt16:
    case kTypeBool: {
      int16_t v = 0;
      std::memcpy(&v, buf, sizeof v);
      return std::to_string(v);
    }
    case kTypeInt32: {
      int32_t v = 0;
      std::memcpy(&v, buf, sizeof v);
      return std::to_string(v);
    }
    case kTypeInt64: {
      int64_t v = 0;
      std::memcpy(&v, buf, sizeof v);
      return std::to_string(v);
    }
    default: return std::string();
  }
}

// Parses a whole signed integer within [lo, hi].
Status ParseInt(const std::string& text, int64_t lo, int64_t hi, int64_t* out) {
  const char* p = text.c_str();
  while (*p == ' ') ++p;
  if (*p == '\0') return HOST_INVALID_NUMBER;
  char* end = nullptr;
  errno = 0;
  const long long v = std::strtoll(p, &end, 10);
  while (*end == ' ') ++end;
  if (*end != '\0') return HOST_INVALID_NUMBER;
  if (errno == ERANGE || v < lo || v > hi) return HOST_OVERFLOW;
  *out = v;
  return 0;
}

// Converts `text` into the field's bytes. 0, HOST_INVALID_NUMBER,
// HOST_OVERFLOW (too large, or a text longer than the field), HOST_INVALID_DATE.
Status FromText(uint16_t type, uint16_t size, uint16_t decimals, const std::string& text,
                unsigned char* buf) {
  int64_t v = 0;
  Status st = 0;
  switch (type) {
    case kTypeText:
    case kTypeBytes: {
      if (type == kTypeBytes && size == 1) {
        if ((st = ParseInt(text, 0, 255, &v)) != 0) return st;
        buf[0] = static_cast<unsigned char>(v);
        return 0;
      }
      std::string t = text;
      while (!t.empty() && t.back() == ' ') t.pop_back();
      if (t.size() > size) return HOST_OVERFLOW;
      std::memset(buf, ' ', size);
      std::memcpy(buf, t.data(), t.size());
      return 0;
    }
    case kTypeDate:
    case kTypeTime:
      if ((st = ParseInt(text, 0, 99999999, &v)) != 0) return st;
      if (type == kTypeDate) {
        if (v != 0 && !dateValid(static_cast<int32_t>(v))) return HOST_INVALID_DATE;
        return datePack(buf, static_cast<int32_t>(v));
      }
      if (v != 0 && !timeValid(static_cast<int32_t>(v))) return HOST_INVALID_DATE;
      return timePack(buf, static_cast<int32_t>(v));
    case kTypeReal: {
      char* end = nullptr;
      const double d = std::strtod(text.c_str(), &end);
      if (end == text.c_str() || *end != '\0' || !std::isfinite(d)) return HOST_INVALID_NUMBER;
      std::memcpy(buf, &d, sizeof d);
      return 0;
    }
    case kTypeDecimal: return decFromText(buf, size, decimals, text.c_str());
    case kTypeInt16:
    case kTypeBool: {
      if ((st = ParseInt(text, INT16_MIN, INT16_MAX, &v)) != 0) return st;
      const int16_t x = static_cast<int16_t>(v);
      std::memcpy(buf, &x, sizeof x);
      return 0;
    }
    case kTypeInt32: {
      if ((st = ParseInt(text, INT32_MIN, INT32_MAX, &v)) != 0) return st;
      const int32_t x = static_cast<int32_t>(v);
      std::memcpy(buf, &x, sizeof x);
      return 0;
    }
    case kTypeInt64:
      if ((st = ParseInt(text, INT64_MIN, INT64_MAX, &v)) != 0) return st;
      std::memcpy(buf, &v, sizeof v);
      return 0;
    default: return HOST_INVALID_NUMBER;
  }
}

}  // namespace

std::string fieldValueText(const uint16_t type[4], const unsigned char* value) {
  return ToText(type[0], type[1], type[2], value);
}

// --- get and put ---------------------------------------------------------------------------

Status HostView::get(int32_t field, std::string* value) {
  if (value == nullptr) return HOST_BAD_ARGUMENT;
  value->clear();
  uint16_t type[4] = {};
  Status st = viewType(rvh_, view_, field, type);
  if (isError(st)) return st;
  std::vector<unsigned char> buf(type[1] + 1u, 0);
  st = viewGet(rvh_, view_, field, buf.data(), type[1]);
  if (isError(st)) return st;
  *value = ToText(type[0], type[1], type[2], buf.data());
  return st;
}

Status HostView::get(const std::string& field, std::string* value) {
  if (value == nullptr) return HOST_BAD_ARGUMENT;
  value->clear();
  const int32_t n = fieldNumber(field);
  if (n == kNoField) return Unknown(field);
  return get(n, value);
}

Status HostView::put(int32_t field, const std::string& value, bool verify) {
  uint16_t type[4] = {};
  Status st = viewType(rvh_, view_, field, type);
  if (isError(st)) return st;
  std::string name = std::to_string(field);
  for (size_t i = 0; i < numbers_.size(); ++i)
    if (numbers_[i] == field) name = names_[i];
  // Text fields hold Latin-1 in the record: the value is converted here,
  // so that the field's size counts characters.
  std::string stored = value;
  if (type[0] == kTypeText) {
    std::string refused;
    if (utf8ToLatin1(value, &stored, &refused) != 0) {
      if (owner_ != nullptr)
        msgPostText(owner_->id(), 3,
                    "'" + shownValue(value) + "' cannot be stored in field " + name + " of view " +
                        viewId_ + ": " + refused + " is outside Latin-1.");
      return HOST_BAD_ARGUMENT;
    }
  }
  std::vector<unsigned char> buf(type[1] + 1u, 0);
  st = FromText(type[0], type[1], type[2], stored, buf.data());
  if (st != 0) {
    // A text too long for its field says how many characters the field takes.
    const bool longText = st == HOST_OVERFLOW && type[0] == kTypeText;
    const char* why = longText                  ? "is too long for"
                      : st == HOST_OVERFLOW     ? "is too large for"
                      : st == HOST_INVALID_DATE ? "is no date (yyyymmdd) for"
                                                : "is no valid value for";
    const std::string takes =
        longText ? ", which takes at most " + std::to_string(type[1]) + " characters" : "";
    if (owner_ != nullptr)
      msgPostText(owner_->id(), 3,
                  "'" + shownValue(value) + "' " + why + " field " + name + " of view " + viewId_ +
                      takes + ".");
    return st;
  }
  return viewPut(rvh_, view_, field, buf.data(), type[1], verify);
}

Status HostView::put(const std::string& field, const std::string& value, bool verify) {
  const int32_t n = fieldNumber(field);
  if (n == kNoField) return Unknown(field);
  return put(n, value, verify);
}

// --- operations ----------------------------------------------------------------------------

Status HostView::init() { return viewInit(rvh_, view_); }
Status HostView::read() { return viewRead(rvh_, view_); }
Status HostView::verify() { return viewVerify(rvh_, view_); }
Status HostView::insert() { return viewInsert(rvh_, view_); }
Status HostView::update() { return viewUpdate(rvh_, view_); }
Status HostView::remove() { return viewDelete(rvh_, view_); }
Status HostView::fetch() { return viewFetch(rvh_, view_); }
Status HostView::recordClear() { return viewRecordClear(rvh_, view_); }
Status HostView::process() { return viewProcess(rvh_, view_); }
Status HostView::post() { return viewPost(rvh_, view_); }
Status HostView::cancel() { return viewCancel(rvh_, view_); }

Status HostView::exists(bool* found) {
  int32_t e = 0;
  const Status st = viewExists(rvh_, view_, &e);
  if (found != nullptr) *found = e != 0;
  return st;
}

Status HostView::browse(const std::string& filter, bool ascending) {
  // The filter's texts compare with the record's Latin-1 texts.
  std::string latin1, refused;
  if (utf8ToLatin1(filter, &latin1, &refused) != 0) {
    if (owner_ != nullptr)
      msgPostText(owner_->id(), 3,
                  "The filter '" + shownValue(filter) + "' of view " + viewId_ + " holds " +
                      refused + ", outside Latin-1: no record can match it.");
    return HOST_BAD_ARGUMENT;
  }
  return viewBrowse(rvh_, view_, latin1.c_str(), ascending);
}

Status HostView::compose(const std::vector<HostView*>& composites) {
  std::vector<CompositeHandle> list;
  for (HostView* v : composites) list.push_back({v ? v->rvh_ : 0, v ? v->view_ : 0});
  Status st = viewCompCnt(rvh_, view_, static_cast<int32_t>(list.size()));
  if (isError(st)) return st;
  return viewCompose(rvh_, view_, list.empty() ? nullptr : list.data());
}

Status HostView::create() {
  if (owner_ == nullptr) return HOST_BAD_HANDLE;
  return viewCreate(rvh_, owner_->id(), link_);
}

}  // namespace host
