// The identification entry point (identify.h).
#include "identify.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "descriptor.h"
#include "host/date.h"
#include "host/identify_resources.h"
#include "host/session.h"
#include "host/text.h"

namespace tmpl {
namespace {

// Each version answer is exactly three characters with no terminator, so the caller's lField must
// be at least 3.
constexpr int32_t kVersionChars = 3;
// Each stored table name takes exactly eight bytes in the answer, back to back, with no separator
// or terminator.
constexpr int32_t kTableNameChars = 8;

// Requests 1 and 2: three characters into the caller's buffer.
host::Status WriteVersion(uint16_t value, const host::RotoRequest* r) {
  char* out = reinterpret_cast<char*>(r->lParam);
  // The size is checked before anything is written, so a short buffer is left untouched.
  if (out == nullptr || r->lField < kVersionChars) return host::VIEW_BAD_SIZE;
  FormatVersion(value, out);
  return host::VIEW_OK;
}

host::Status Build(const ViewDescriptor& d, const host::RotoRequest* r) {
  // The date is packed into a local and the version written before the date is copied. A null
  // lpArg1, a datePack failure or a short lParam buffer therefore leaves both caller buffers
  // unchanged.
  if (r->lpArg1 == nullptr) return host::VIEW_BAD_SIZE;
  unsigned char date[host::kDateSize];
  host::Status s = host::datePack(date, d.buildDate);
  if (s != host::VIEW_OK) return s;
  s = WriteVersion(d.build, r);
  if (s != host::VIEW_OK) return s;
  std::memcpy(r->lpArg1, date, sizeof date);
  return host::VIEW_OK;
}

host::Status Description(const ViewDescriptor& d, const host::RotoRequest* r) {
  char* out = reinterpret_cast<char*>(r->lParam);
  if (out == nullptr || r->lField <= 0) return host::VIEW_BAD_SIZE;
  // The session id travels in the pointer-sized lpv field and is cast back to an integer here.
  const auto session = static_cast<host::SessionId>(reinterpret_cast<uintptr_t>(r->lpv));
  host::textLoad(session, host::kAppQX, d.textBase, out, static_cast<size_t>(r->lField));
  return host::VIEW_OK;
}

host::Status TableCount(const ViewDescriptor& d, const host::RotoRequest* r) {
  if (r->lpArg1 == nullptr) return host::VIEW_BAD_SIZE;
  // The count is narrowed to 16 bits because the caller's lpArg1 slot holds a u16.
  const auto count = static_cast<uint16_t>(d.storedTableCount);
  std::memcpy(r->lpArg1, &count, sizeof count);
  return host::VIEW_OK;
}

host::Status TableNames(const ViewDescriptor& d, const host::RotoRequest* r) {
  char* out = reinterpret_cast<char*>(r->lParam);
  const int32_t size = r->lField;
  if (size < 0) return host::VIEW_BAD_SIZE;
  // fit is min(size / 8, stored tables). With two stored tables, 12 bytes gives fit 1, writes one
  // name and returns VIEW_BAD_SIZE, while 16 or 24 bytes gives fit 2 and VIEW_OK.
  int32_t fit = size / kTableNameChars;
  if (fit > d.storedTableCount) fit = d.storedTableCount;
  // A missing buffer is refused only when there is a name to write, so a view without stored
  // tables answers VIEW_OK for any non-negative size.
  if (fit > 0 && out == nullptr) return host::VIEW_BAD_SIZE;
  for (int32_t t = 0; t < fit; ++t)
    std::memcpy(out + t * kTableNameChars, d.tables[t].spec->name, kTableNameChars);
  return fit < d.storedTableCount ? host::VIEW_BAD_SIZE : host::VIEW_OK;
}

// Request 7: every distinct resource of the security list and of its AND
// chains, in list order.
host::Status Resources(const ViewDescriptor& d, const host::RotoRequest* r) {
  constexpr size_t kChars = 10;
  std::vector<std::string> names;
  for (int32_t i = 0; i < d.securityCount; ++i) {
    for (const SecurityEntry* e = &d.security[i]; e != nullptr; e = e->also) {
      if (e->resource == nullptr) continue;
      // At most ten characters are read, trailing blanks are trimmed and empty names are dropped.
      // The first occurrence keeps its list position and later duplicates are skipped.
      std::string name(e->resource, strnlen(e->resource, kChars));
      while (!name.empty() && name.back() == ' ') name.pop_back();
      if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end())
        names.push_back(name);
    }
  }
  // The count is written whenever lpArg1 is given, even if the name buffer is later refused.
  if (r->lpArg1 != nullptr) {
    const auto count = static_cast<uint16_t>(names.size());
    std::memcpy(r->lpArg1, &count, sizeof count);
  }
  // A non-positive lField asks for the count alone.
  if (r->lField <= 0) return host::VIEW_OK;
  char* out = reinterpret_cast<char*>(r->lParam);
  if (out == nullptr || static_cast<size_t>(r->lField) < names.size() * kChars)
    return host::VIEW_BAD_SIZE;
  // The blank fill pads each shorter name out to its ten-character slot.
  std::memset(out, ' ', names.size() * kChars);
  for (size_t n = 0; n < names.size(); ++n)
    std::memcpy(out + n * kChars, names[n].data(), names[n].size());
  return host::VIEW_OK;
}

}  // namespace

void FormatVersion(uint16_t value, char* out) {
  out[0] = static_cast<char>('0' | ((value >> 8) & 15));
  out[1] = static_cast<char>('0' | ((value >> 4) & 15));
  out[2] = static_cast<char>((value & 15) + 55);
}

int16_t templateIdentify(const ViewDescriptor& d, host::RotoRequest* r, int32_t size) noexcept {
  // The record size and pointer are checked before op is read.
  if (r == nullptr || size < host::kRotoHeaderSize) return host::VIEW_BAD_SIZE;
  switch (r->op) {
    case host::ID_BUILD: return Build(d, r);
    case host::ID_LEVEL: return WriteVersion(d.level, r);
    case host::ID_DESCRIPTION: return Description(d, r);
    case host::ID_TABLE_COUNT: return TableCount(d, r);
    case host::ID_TABLE_NAMES: return TableNames(d, r);
    case host::ID_RESOURCES: return Resources(d, r);
    // Any other op returns without touching either buffer.
    default: return host::VIEW_NOT_SUPPORTED;
  }
}

}  // namespace tmpl
