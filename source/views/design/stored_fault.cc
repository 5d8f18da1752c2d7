// Stored records whose values their view's rules refuse (stored_fault.h).
//
// Map: a field's value as text; the record's key; the refused field; the
// message stack put back; the verification.
#include "design/stored_fault.h"

#include <cstring>
#include <vector>

#include "host/link.h"
#include "host/longop.h"
#include "host/message.h"
#include "host/table.h"
#include "host/value_text.h"
#include "template/descriptor.h"
#include "template/messages.h"

namespace qxdesign {
namespace {

constexpr int kSeverityError = 3;
constexpr int32_t kMaxValueBytes = 4096;

// --- a field's value as text ------------------------------------------------------

// Field `n`'s type, size and decimals; false when the view does not say.
bool TypeOf(host::RvHandle rvh, host::ViewHandle view, int32_t n, uint16_t type[4]) {
  return !host::isError(host::viewType(rvh, view, n, type)) && type[1] > 0 &&
         type[1] <= kMaxValueBytes;
}

// The raw bytes of field `n` (empty when they cannot be read).
std::vector<unsigned char> RawValue(host::RvHandle rvh, host::ViewHandle view, int32_t n,
                                    const uint16_t type[4]) {
  std::vector<unsigned char> raw(type[1], 0);
  if (host::isError(host::viewGet(rvh, view, n, raw.data(), static_cast<int32_t>(raw.size()))))
    raw.clear();
  return raw;
}

// `raw` as the field's type shows it (host/value_text.h).
std::string ValueText(const std::vector<unsigned char>& raw, const uint16_t type[4]) {
  return host::fieldValueText(raw.data(), raw.size(), type[0], type[2]);
}

// --- the record's key -----------------------------------------------------------------

// The values of key 0's fields, blank-separated ("CYPYV A").
std::string KeyText(host::RvHandle rvh, host::ViewHandle view) {
  char name[32] = {};
  uint16_t segments = 0;
  int32_t fields[16] = {};
  if (host::isError(host::viewKey(rvh, view, 0, name, &segments, fields)) || segments > 16)
    return "(key unknown)";
  std::string key;
  for (uint16_t i = 0; i < segments; ++i) {
    uint16_t type[4] = {};
    std::string text = "?";
    if (TypeOf(rvh, view, fields[i], type)) {
      const std::vector<unsigned char> raw = RawValue(rvh, view, fields[i], type);
      text = host::keyPartText(raw.data(), raw.size(), type[0]);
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
bool PuttableAt(host::RvHandle rvh, host::ViewHandle view, int32_t pos, Puttable* f) {
  constexpr uint32_t kPuttable = tmpl::kAttrEnabled | tmpl::kAttrEditable;
  char name[11] = {};
  if (host::isError(host::viewField(rvh, view, pos, name, &f->n)) ||
      host::isError(host::viewAttribs(rvh, view, f->n, &f->word)) ||
      (f->word & kPuttable) != kPuttable || !TypeOf(rvh, view, f->n, f->type))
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
Refusal FindRefusedField(host::RvHandle rvh, host::ViewHandle view) {
  uint16_t count = 0;
  if (host::isError(host::viewFieldCount(rvh, view, &count))) return {};
  Refusal marked;
  for (int32_t pos = 1; pos <= count; ++pos) {
    Puttable f;
    if (!PuttableAt(rvh, view, pos, &f)) continue;
    if (marked.field == 0 && (f.word & tmpl::kAttrRefused) != 0)
      marked = {f.n, f.name, ValueText(f.raw, f.type)};
    const host::Status s =
        host::viewPut(rvh, view, f.n, f.raw.data(), static_cast<int32_t>(f.raw.size()), true);
    if (s == host::VIEW_CHECK_FAILED || s == host::VIEW_VERIFY_FAILED)
      return {f.n, f.name, ValueText(f.raw, f.type)};
  }
  return marked;
}

}  // namespace

// --- the message stack put back ---------------------------------------------------------

std::string WithdrawErrors(host::SessionId s, size_t keep) {
  const std::vector<host::Message> all = host::msgAll(s);
  if (all.size() <= keep) return {};
  std::string words;
  for (size_t i = keep; i < all.size(); ++i) {
    const host::Message& m = all[i];
    if (m.severity < kSeverityError || m.text.empty()) continue;
    if (words.find(m.text) != std::string::npos) continue;
    words += (words.empty() ? "" : " ") + m.text;
  }
  host::msgClear(s);
  for (size_t i = 0; i < keep; ++i) host::msgPostText(s, all[i].severity, all[i].text);
  return words;
}

// --- the verification ------------------------------------------------------------------

std::string UnfitValueLine(host::SessionId s, host::LinkId link, size_t keep) {
  host::StoredValueFault f;
  const bool unfit = host::lnkStoredValueFault(link, &f) == 0;
  const std::vector<host::Message> all = host::msgAll(s);
  for (size_t i = keep; i < all.size(); ++i) {
    if (all[i].severity < kSeverityError) continue;
    if ((unfit && host::storedValueFaultNames(f, all[i].text)) ||
        tmpl::NamesMissingRow(all[i].text))
      return all[i].text;
  }
  return {};
}

StoredFault VerifyStoredRecord(host::SessionId s, host::LinkId link, host::RvHandle rvh,
                               host::ViewHandle view, const std::string& orgId,
                               const char* viewId) {
  StoredFault out;
  const size_t keep = static_cast<size_t>(host::msgCount(s));
  const uint64_t errorsBefore = host::msgErrorsPosted(s);
  const host::Status verified = host::viewVerify(rvh, view);
  if (!host::isError(verified)) return out;
  out.refused = true;
  // A record the verification looked up and could not read: its line.
  if (std::string unfit = UnfitValueLine(s, link, keep); !unfit.empty()) {
    WithdrawErrors(s, keep);
    out.withdrawnErrors = host::msgErrorsPosted(s) - errorsBefore;
    out.unreadable = true;
    out.line = std::move(unfit);
    return out;
  }
  const std::string key = KeyText(rvh, view);
  const Refusal r = FindRefusedField(rvh, view);
  const std::string words = WithdrawErrors(s, keep);
  out.withdrawnErrors = host::msgErrorsPosted(s) - errorsBefore;
  out.line = StoredFaultLine(orgId, viewId, key, r.field > 0 ? r.name : std::string(), r.value,
                             words, verified);
  return out;
}

std::string StoredFaultLine(const std::string& orgId, const char* viewId, const std::string& key,
                            const std::string& field, const std::string& value,
                            const std::string& words, host::Status status) {
  std::string line = "Company " + orgId + ", view " + viewId + ", record " + key + ": ";
  if (!field.empty()) line += field + " " + value + " is refused";
  else line += "the record is refused";
  if (!words.empty()) line += " (" + words + ")";
  else if (status != 0) line += " (status " + std::to_string(status) + ")";
  return line;
}

}  // namespace qxdesign
