// Optional fields in account filters (amf_rewrite.h).
#include "amf_rewrite.h"

#include <cstdio>

#include "host/runtime.h"

namespace qxamf {
namespace {

// ReadLocation reads exactly this many bytes per name, blank padding included, and RewriteLocation
// cuts each name to this length before trimming it.
constexpr size_t kNameChars = 12;  // GL0500 field 2
constexpr int32_t kNameField = 2;

// Strips trailing blanks and NULs, so a stored "REGION      " matches "A.REGION" in the filter,
// and an all-blank name comes out empty and is skipped by the caller.
std::string TrimRight(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
  return s;
}

// Replaces every `from` outside double-quoted constants by `to`, left to
// right. False (text untouched) when the result would pass the capacity.
bool ReplaceAll(std::string* text, const std::string& from, const std::string& to) {
  // The result is built in a copy, so on refusal the caller's text stays exactly as it was.
  std::string out;
  out.reserve(text->size());
  bool quoted = false;
  for (size_t i = 0; i < text->size();) {
    const char c = (*text)[i];
    if (c == '"') quoted = !quoted;  // "" inside a constant toggles twice
    // The match is tested only outside quotes, and after the toggle: the opening quote itself is
    // copied, then its contents are skipped until the closing quote.
    if (!quoted && text->compare(i, from.size(), from) == 0) {
      out += to;
      i += from.size();
      continue;
    }
    out += c;
    ++i;
  }
  // Refuses only a longer result that actually changed, so a text already over the limit with
  // nothing to replace (600 characters, say) is kept and accepted.
  if (out.size() > kFilterCapacity && out != *text) return false;
  *text = std::move(out);
  return true;
}

// Each name's place gives its replacement: the third name, "REGION", turns "A.REGION" into
// "A~FLD00003". The first name that would overflow stops the loop, and earlier names' replacements
// stay in the text.
host::Status RewriteLocation(const std::vector<std::string>& names, const char* prefix,
                             const char* replacement, std::string* text) {
  for (size_t n = 0; n < names.size(); ++n) {
    const std::string name = TrimRight(names[n].substr(0, kNameChars));
    if (name.empty()) continue;
    char to[32];
    std::snprintf(to, sizeof to, "%s%05zu", replacement, n + 1);
    if (!ReplaceAll(text, prefix + name, to)) return host::VIEW_BAD_SIZE;
  }
  return host::VIEW_OK;
}

// The names of one location, in GL0500's order.
host::Status ReadLocation(host::RvHandle rvh, host::ViewHandle view, int location,
                          std::vector<std::string>* out) {
  // Both VIEW_END and DB_END_OF_TABLE end the fetch loop as success. Names are appended to
  // whatever `out` already holds.
  host::Status s = host::viewRecordClear(rvh, view);
  if (host::isError(s)) return s;
  const std::string filter = "LOCATION = " + std::to_string(location);
  s = host::viewBrowse(rvh, view, filter.c_str(), true);
  if (host::isError(s)) return s;
  for (;;) {
    s = host::viewFetch(rvh, view);
    if (s == host::VIEW_END || s == host::DB_END_OF_TABLE) return host::VIEW_OK;
    if (host::isError(s)) return s;
    char name[kNameChars];
    s = host::viewGet(rvh, view, kNameField, name, sizeof name);
    if (host::isError(s)) return s;
    // All 12 raw bytes are kept, with no terminator and the padding included; TrimRight removes
    // the padding later.
    out->emplace_back(name, sizeof name);
  }
}

}  // namespace

host::Status RewriteOptionalFields(const OptionalFields& fields, std::string* text) {
  // Account names are replaced first; if that pass fails, the transaction names are not touched.
  const host::Status s = RewriteLocation(fields.account, "A.", "A~FLD", text);
  if (s != host::VIEW_OK) return s;
  return RewriteLocation(fields.transaction, "T.", "T~FLD", text);
}

host::Status ReadOptionalFields(host::SessionId session, host::LinkId link, OptionalFields* out) {
  host::RvHandle rvh = 0;
  host::ViewHandle view = 0;
  host::Status s =
      host::viewOpenById(session, host::viewIdFromText("GL0500"), link, 0, nullptr, 0, &rvh, &view);
  // Any open failure, or a zero view handle, is reported as VIEW_CANNOT_LOAD rather than as the
  // open's own status.
  if (host::isError(s) || view == 0) return host::VIEW_CANNOT_LOAD;
  s = ReadLocation(rvh, view, 0, &out->account);
  // Location 1 is read only when location 0 succeeded; the view is closed in either case.
  if (!host::isError(s)) s = ReadLocation(rvh, view, 1, &out->transaction);
  host::viewClose(rvh, view);
  return s;
}

}  // namespace qxamf
