// Stored records whose values their view's rules refuse (host/stored_record.h).
//
// Map: the line; a field's value as text; the record's key; the refused
// field; the message stack put back; the verification.
#include "host/stored_record.h"

#include <cstring>
#include <vector>

#include "host/longop.h"
#include "host/message.h"
#include "host/table.h"
#include "host/value_text.h"

namespace host {
namespace {

constexpr int kSeverityError = 3;
constexpr int32_t kMaxValueBytes = 4096;
constexpr char kMissingRow[] = ": the record is refused (its row in table ";
constexpr char kMissingRowEnd[] = " does not exist)";

// --- a field's value as text ------------------------------------------------------

// Field `n`'s type, size and decimals; false when the view does not say.
bool TypeOf(RvHandle rvh, ViewHandle view, int32_t n, uint16_t type[4]) {
  return !isError(viewType(rvh, view, n, type)) && type[1] > 0 && type[1] <= kMaxValueBytes;
}

// The raw bytes of field `n` (empty when they cannot be read).
std::vector<unsigned char> RawValue(RvHandle rvh, ViewHandle view, int32_t n,
                                    const uint16_t type[4]) {
  std::vector<unsigned char> raw(type[1], 0);
  if (isError(viewGet(rvh, view, n, raw.data(), static_cast<int32_t>(raw.size())))) raw.clear();
  return raw;
}

// `raw` as the field's type shows it (host/value_text.h).
std::string ValueText(const std::vector<unsigned char>& raw, const uint16_t type[4]) {
  return fieldValueText(raw.data(), raw.size(), type[0], type[2]);
}

// --- the record's key -----------------------------------------------------------------

// The values of key 0's fields, blank-separated ("CYPYV A").
std::string KeyText(RvHandle rvh, ViewHandle view) {
  char name[32] = {};
  uint16_t segments = 0;
  int32_t fields[16] = {};
  if (isError(viewKey(rvh, view, 0, name, &segments, fields)) || segments > 16)
    return "(key unknown)";
  std::string key;
  for (uint16_t i = 0; i < segments; ++i) {
    uint16_t type[4] = {};
    std::string text = "?";
    if (TypeOf(rvh, view, fields[i], type)) {
      const std::vector<unsigned char> raw = RawValue(rvh, view, fields[i], type);
      text = keyPartText(raw.data(), raw.size(), type[0]);
    }
    key += (i == 0 ? "" : " ") + text;
  }
  return key;
}

// --- the refused field ---------------------------------------------------------------

struct Refusal {
  int32_t field = 0;  // 0: no single field
  std::string name;   // the field's name, trimmed
  std::string value;  // its value as text
};

// One field of the view that a client can put, by position: its number,
// name (trimmed), attribute word, type and raw value; false when it is
// none or its value cannot be read.
struct Puttable {
  int32_t n = 0;
  std::string name;
  uint32_t word = 0;
  uint16_t type[4] = {};
  std::vector<unsigned char> raw;
};
bool PuttableAt(RvHandle rvh, ViewHandle view, int32_t pos, Puttable* f) {
  constexpr uint32_t kPuttable = kFieldEnabled | kFieldEditable;
  char name[11] = {};
  if (isError(viewField(rvh, view, pos, name, &f->n)) ||
      isError(viewAttribs(rvh, view, f->n, &f->word)) || (f->word & kPuttable) != kPuttable ||
      !TypeOf(rvh, view, f->n, f->type))
    return false;
  f->raw = RawValue(rvh, view, f->n, f->type);
  size_t len = std::strlen(name);
  while (len > 0 && name[len - 1] == ' ') --len;
  f->name.assign(name, len);
  return !f->raw.empty();
}

// The first field, in field order, whose own value the view refuses when
// it is put back with checks on; else the first the verification marked
// refused (a record check's refusal about that field's value, or a field
// check that refuses only in the record's company). Fields a client
// cannot put are skipped.
Refusal FindRefusedField(RvHandle rvh, ViewHandle view) {
  uint16_t count = 0;
  if (isError(viewFieldCount(rvh, view, &count))) return {};
  Refusal marked;
  for (int32_t pos = 1; pos <= count; ++pos) {
    Puttable f;
    if (!PuttableAt(rvh, view, pos, &f)) continue;
    if (marked.field == 0 && (f.word & kFieldRefused) != 0)
      marked = {f.n, f.name, ValueText(f.raw, f.type)};
    const Status s =
        viewPut(rvh, view, f.n, f.raw.data(), static_cast<int32_t>(f.raw.size()), true);
    if (s == VIEW_CHECK_FAILED || s == VIEW_VERIFY_FAILED)
      return {f.n, f.name, ValueText(f.raw, f.type)};
  }
  return marked;
}

}  // namespace

// --- the line ------------------------------------------------------------------------

std::string storedRecordLine(const std::string& orgId, const std::string& viewId,
                             const std::string& key, const std::string& field,
                             const std::string& value, const std::string& words, Status status) {
  std::string line = "Company " + orgId + ", view " + viewId + ", record " + key + ": ";
  if (!field.empty()) line += field + " " + value + " is refused";
  else line += "the record is refused";
  if (!words.empty()) line += " (" + (utf8Valid(words) ? words : latin1ToUtf8(words)) + ")";
  else if (status != 0) line += " (status " + std::to_string(status) + ")";
  return line;
}

std::string missingRowLine(const std::string& org, const std::string& viewId,
                           const std::string& key, const std::string& table) {
  return (org.empty() ? std::string() : "Company " + org + ", ") + "view " + viewId + ", record " +
         key + kMissingRow + table + kMissingRowEnd;
}

bool namesMissingRow(const std::string& line) {
  const size_t at = line.find(kMissingRow);
  const size_t end = sizeof kMissingRowEnd - 1;
  return at != std::string::npos && line.find(", record ") < at && line.size() >= end &&
         line.compare(line.size() - end, end, kMissingRowEnd) == 0;
}

std::string recordKeyText(RvHandle rvh, ViewHandle view) { return KeyText(rvh, view); }

std::string missingActivationRecordLine(const std::string& org, const std::string& viewId,
                                        const std::string& key) {
  return "Company " + org + ", view " + viewId + ", record " + key +
         ": the record does not exist (klvadmin activate " + org + " writes it again)";
}

// --- the message stack put back ---------------------------------------------------------

std::string withdrawErrors(SessionId s, size_t keep) {
  const std::vector<Message> all = msgAll(s);
  if (all.size() <= keep) return {};
  std::string words;
  for (size_t i = keep; i < all.size(); ++i) {
    const Message& m = all[i];
    if (m.severity < kSeverityError || m.text.empty()) continue;
    if (words.find(m.text) != std::string::npos) continue;
    words += (words.empty() ? "" : " ") + m.text;
  }
  msgClear(s);
  for (size_t i = 0; i < keep; ++i) msgPostText(s, all[i].severity, all[i].text);
  return words;
}

// --- the verification ------------------------------------------------------------------

std::string unfitValueLine(SessionId s, LinkId link, size_t keep) {
  StoredValueFault f;
  const bool unfit = lnkStoredValueFault(link, &f) == 0;
  const std::vector<Message> all = msgAll(s);
  for (size_t i = keep; i < all.size(); ++i) {
    if (all[i].severity < kSeverityError) continue;
    if ((unfit && storedValueFaultNames(f, all[i].text)) || namesMissingRow(all[i].text))
      return all[i].text;
  }
  return {};
}

StoredFault verifyStoredRecord(SessionId s, LinkId link, RvHandle rvh, ViewHandle view,
                               const std::string& orgId, const std::string& viewId) {
  StoredFault out;
  const size_t keep = static_cast<size_t>(msgCount(s));
  const uint64_t errorsBefore = msgErrorsPosted(s);
  const Status verified = viewVerify(rvh, view);
  if (!isError(verified)) return out;
  out.refused = true;
  // A record the verification looked up and could not read: its line.
  if (std::string unfit = unfitValueLine(s, link, keep); !unfit.empty()) {
    withdrawErrors(s, keep);
    out.withdrawnErrors = msgErrorsPosted(s) - errorsBefore;
    out.unreadable = true;
    out.line = std::move(unfit);
    return out;
  }
  const std::string key = KeyText(rvh, view);
  const Refusal r = FindRefusedField(rvh, view);
  const std::string words = withdrawErrors(s, keep);
  out.withdrawnErrors = msgErrorsPosted(s) - errorsBefore;
  out.line = storedRecordLine(orgId, viewId, key, r.field > 0 ? r.name : std::string(), r.value,
                              words, verified);
  return out;
}

}  // namespace host
