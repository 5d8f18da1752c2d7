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
  // The messages are copied before the clear because msgClear empties the very list that the first
  // `keep` are reposted from. Only severity and text are carried over.
  const std::vector<Message> all = msgAll(s);
  // When nothing was posted after the first `keep` (three messages with keep 3, say), the list is
  // left untouched.
  if (static_cast<int>(all.size()) <= keep) return;
  msgClear(s);
  for (int i = 0; i < keep; ++i) msgPostText(s, all[i].severity, all[i].text);
}

}  // namespace

// --- open and close ---------------------------------------------------------------

HostView::~HostView() { Close(); }

// Close can be called more than once. It zeroes both handles and unlinks this view from its owner.
// HostSession::signOff loops `while (!views_.empty()) views_.back()->Close()`, so without the
// erase below that loop would never end.
void HostView::Close() {
  // openView zeroes rvh_ and view_ when the open fails, so a view that never opened skips
  // viewClose.
  if (view_ != 0) viewClose(rvh_, view_);
  view_ = 0;
  rvh_ = 0;
  // With owner_ cleared, a second Close leaves the owner's list alone.
  if (owner_ != nullptr) {
    auto& list = owner_->views_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    owner_ = nullptr;
  }
}

// openView calls this after putting the view on the owner's views_, so owner_ is set here. On a
// non-zero return openView drops the view, and its destructor runs Close. Names and numbers are
// filled in position order, in step with each other.
Status HostView::LoadFields() {
  uint16_t count = 0;
  Status st = viewFieldCount(rvh_, view_, &count);
  if (isError(st)) return st;
  // The count is the highest position; a view whose numbers have gaps
  // (the fiscal-set view's 26..224) answers no field at the positions in
  // between. Those are skipped, and the messages they posted dropped.
  const int kept = msgCount(owner_->id());
  bool gaps = false;
  // Positions run 1..count inclusive; a count of 0 loads no field.
  for (int32_t i = 1; i <= count; ++i) {
    char name[10];
    int32_t number = 0;
    st = viewField(rvh_, view_, i, name, &number);
    // A gap position is skipped rather than treated as a failure.
    if (st == VIEW_BAD_POSITION) {
      gaps = true;
      continue;
    }
    if (isError(st)) return st;
    // All 10 bytes are taken, then trailing blanks and NULs are cut: "CODE" padded with NULs
    // becomes "CODE".
    std::string n(name, sizeof name);
    while (!n.empty() && (n.back() == ' ' || n.back() == '\0')) n.pop_back();
    names_.push_back(n);
    numbers_.push_back(number);
  }
  // Every message posted during the loop is dropped, not only the gaps' messages; those posted
  // before it stay.
  if (gaps) KeepMessages(owner_->id(), kept);
  return 0;
}

// --- field names ----------------------------------------------------------------------

namespace {

// Only trailing blanks are cut: "code  " becomes "CODE", while " code" keeps its leading blank.
std::string Upper(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

// A name is matched first, ignoring letter case and trailing blanks. Failing that, text of digits
// only is taken as a field number.
int32_t HostView::fieldNumber(const std::string& name) const {
  const std::string want = Upper(name);
  for (size_t i = 0; i < names_.size(); ++i)
    if (Upper(names_[i]) == want) return numbers_[i];
  // At most 9 digits, so strtol's value, up to 999999999, fits an int32_t.
  if (want.empty() || want.size() >= 10 || !std::all_of(want.begin(), want.end(), ::isdigit))
    return kNoField;
  const int32_t n = static_cast<int32_t>(std::strtol(want.c_str(), nullptr, 10));
  // A listed number is accepted without asking the view.
  if (std::find(numbers_.begin(), numbers_.end(), n) != numbers_.end()) return n;
  // A field the view answers without listing it (the fiscal-set view's
  // amounts by period code, 1000 + 100 x code + n): asked by its type.
  if (owner_ == nullptr) return kNoField;
  // The probe's messages are dropped whether or not the field exists. For instance, period code 2
  // with n 5 probes 1000 + 200 + 5 = 1205.
  const int kept = msgCount(owner_->id());
  uint16_t type[4] = {};
  const Status st = viewType(rvh_, view_, n, type);
  KeepMessages(owner_->id(), kept);
  return isError(st) ? kNoField : n;
}

// The message is posted only while the view has an owner; VIEW_BAD_FIELD is returned either way.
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
      // A one-byte Bytes field reads as a number 0..255, the same range FromText accepts for it.
      if (type == kTypeBytes && size == 1) return std::to_string(buf[0]);
      // The text is cut at the first NUL, then trailing blanks are trimmed. Text fields are
      // converted from Latin-1; Bytes are returned raw.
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
      // %.15g gives up to 15 significant digits without trailing zeros: 0.5 prints as "0.5".
      std::snprintf(out, sizeof out, "%.15g", d);
      return out;
    }
    case kTypeDecimal: return decToText(buf, size, decimals);
    case kTypeInt16:
    case kTypeBool: {
      int16_t v = 0;
      // memcpy reads the value whatever the buffer's alignment; Bool is stored as a 16-bit
      // integer.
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
    // An unknown type reads as empty text.
    default: return std::string();
  }
}

// Parses a whole signed integer within [lo, hi].
Status ParseInt(const std::string& text, int64_t lo, int64_t hi, int64_t* out) {
  // Blanks are allowed before and after the digits: "  42 " gives 42, "12x" is
  // HOST_INVALID_NUMBER, and blanks alone are invalid.
  const char* p = text.c_str();
  while (*p == ' ') ++p;
  if (*p == '\0') return HOST_INVALID_NUMBER;
  char* end = nullptr;
  // errno is reset so that an earlier ERANGE is not taken as this parse's overflow.
  errno = 0;
  const long long v = std::strtoll(p, &end, 10);
  while (*end == ' ') ++end;
  if (*end != '\0') return HOST_INVALID_NUMBER;
  // A number out of range is an overflow: "256" for [0, 255] gives HOST_OVERFLOW.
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
      // The size counts bytes after put's Latin-1 conversion. Trailing blanks are cut first, so
      // "AB   " fits a 2-byte field.
      if (t.size() > size) return HOST_OVERFLOW;
      // The field is padded with blanks, not NULs.
      std::memset(buf, ' ', size);
      std::memcpy(buf, t.data(), t.size());
      return 0;
    }
    case kTypeDate:
    case kTypeTime:
      // A date or time of 0 is stored without a validity check; any other value must pass
      // dateValid or timeValid. For example, 20250131 is a valid date.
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
      // Unlike ParseInt, no blanks are tolerated: "1.5 " is invalid. Empty text, "inf" and "nan"
      // are also refused.
      if (end == text.c_str() || *end != '\0' || !std::isfinite(d)) return HOST_INVALID_NUMBER;
      std::memcpy(buf, &d, sizeof d);
      return 0;
    }
    case kTypeDecimal: return decFromText(buf, size, decimals, text.c_str());
    case kTypeInt16:
    case kTypeBool: {
      // A value such as "40000" gives HOST_OVERFLOW for a 16-bit field.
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
    // A field of an unknown type takes no text.
    default: return HOST_INVALID_NUMBER;
  }
}

}  // namespace

// The array holds type, size and decimals in that order, as viewType fills it for get and put.
std::string fieldValueText(const uint16_t type[4], const unsigned char* value) {
  return ToText(type[0], type[1], type[2], value);
}

// --- get and put ---------------------------------------------------------------------------

Status HostView::get(int32_t field, std::string* value) {
  if (value == nullptr) return HOST_BAD_ARGUMENT;
  // The value is cleared first, so every failure leaves it empty.
  value->clear();
  uint16_t type[4] = {};
  Status st = viewType(rvh_, view_, field, type);
  // Only an error stops the read; a warning status passes on.
  if (isError(st)) return st;
  std::vector<unsigned char> buf(type[1] + 1u, 0);
  st = viewGet(rvh_, view_, field, buf.data(), type[1]);
  if (isError(st)) return st;
  *value = ToText(type[0], type[1], type[2], buf.data());
  // viewGet's status is returned, so a warning reaches the caller along with the value.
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
  // Messages use the listed name, or the number as text when the field is unlisted.
  std::string name = std::to_string(field);
  for (size_t i = 0; i < numbers_.size(); ++i)
    if (numbers_[i] == field) name = names_[i];
  // Text fields hold Latin-1 in the record: the value is converted here,
  // so that the field's size counts characters.
  std::string stored = value;
  // The conversion comes before FromText's size check: "é" takes two UTF-8 bytes but one Latin-1
  // byte.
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
    // An 11-character text for a 10-character field gets "is too long for", followed by "which
    // takes at most 10 characters".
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
  // `verify` is handed to viewPut unchanged.
  return viewPut(rvh_, view_, field, buf.data(), type[1], verify);
}

Status HostView::put(const std::string& field, const std::string& value, bool verify) {
  const int32_t n = fieldNumber(field);
  if (n == kNoField) return Unknown(field);
  return put(n, value, verify);
}

// --- operations ----------------------------------------------------------------------------

Status HostView::init() { return viewInit(rvh_, view_); }
// Each operation passes this view's two handles straight to the view layer; after Close both
// handles are 0.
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
  // `found` may be null; the status is returned either way.
  if (found != nullptr) *found = e != 0;
  return st;
}

Status HostView::browse(const std::string& filter, bool ascending) {
  // The filter's texts compare with the record's Latin-1 texts.
  std::string latin1, refused;
  // The filter must be Latin-1, since it is compared with record texts; an empty filter converts
  // to an empty one.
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
  // A null entry is passed as the pair {0, 0}.
  for (HostView* v : composites) list.push_back({v ? v->rvh_ : 0, v ? v->view_ : 0});
  // The count is set before the list; an empty list is passed as nullptr.
  Status st = viewCompCnt(rvh_, view_, static_cast<int32_t>(list.size()));
  if (isError(st)) return st;
  return viewCompose(rvh_, view_, list.empty() ? nullptr : list.data());
}

Status HostView::create() {
  // The owner supplies the session, so a closed view cannot create its tables.
  if (owner_ == nullptr) return HOST_BAD_HANDLE;
  return viewCreate(rvh_, owner_->id(), link_);
}

}  // namespace host
