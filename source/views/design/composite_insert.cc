// Writing predefined records through a composite (composite_insert.h).
#include "design/composite_insert.h"

#include "host/table.h"
#include "template/viewcalls.h"

namespace qxdesign {
namespace {

constexpr size_t kNameWidth = 10;

// Reads at most `width` bytes, stopping early at a NUL, then drops trailing blanks; for example
// "SEG1ID" blank-padded to ten gives "SEG1ID". The zero-filled buffer below is longer than
// kNameWidth, so a name that fills all ten bytes still reads correctly.
std::string Trimmed(const char* text, size_t width) {
  size_t len = 0;
  while (len < width && text[len] != '\0') ++len;
  while (len > 0 && text[len - 1] == ' ') --len;
  return std::string(text, len);
}

}  // namespace

host::Status FindCompositeFields(const tmpl::CompositeSlot& c, const std::set<std::string>& names,
                                 CompositeFields* out) {
  out->clear();
  // Runs until every requested name has been found. With an empty `names` it asks nothing and
  // returns an empty map; otherwise it stops only when viewExtendedName returns an error.
  for (int32_t n = 1; out->size() < names.size(); ++n) {
    char name[kNameWidth + 6] = {};
    char description[64] = {};
    host::Status s = tmpl::viewExtendedName(c, n, name, description);
    if (host::isError(s)) return s;
    const std::string found = Trimmed(name, kNameWidth);
    // A name that was not asked for is skipped without asking for its type.
    if (names.count(found) == 0) continue;
    uint16_t type[4] = {};
    s = tmpl::viewExtendedType(c, n, type);
    if (host::isError(s)) return s;
    (*out)[found] = {n, type[0], type[1]};
  }
  return host::VIEW_OK;
}

host::Status InsertThroughComposite(const tmpl::CompositeSlot& c, host::SessionId session,
                                    const char* viewId, const CompositeFields& fields,
                                    const std::vector<FieldValue>& values) {
  // Order of steps: initialise first, then put every value, then verify, then insert.
  host::Status s = tmpl::viewExtendedInit(c);
  if (host::isError(s)) return s;
  for (const FieldValue& value : values) {
    const auto it = fields.find(value.field);
    std::string bytes;
    // A value whose field is not in `fields`, or whose bytes cannot be made, stops the loop with
    // nothing more put and nothing inserted.
    if (it == fields.end() || !FieldValueBytes(value, it->second.type, it->second.size, &bytes))
      return RefusedPredefinedValue(session, viewId, value);
    s = tmpl::viewExtendedPut(c, it->second.number, bytes.data(),
                              static_cast<int32_t>(bytes.size()), true);
    if (host::isError(s)) return s;
  }
  s = tmpl::viewExtendedVerify(c);
  if (host::isError(s)) return s;
  return tmpl::viewExtendedInsert(c);
}

}  // namespace qxdesign
