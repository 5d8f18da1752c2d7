// Looking a line up among the lines a detail instance sees
// (detail_lookup.h).
#include "detail_lookup.h"

#include <cstring>
#include <vector>

#include "descriptor.h"
#include "messages.h"

namespace tmpl {
namespace {

// True when images a and b hold the same bytes in every field of `k`.
bool SameKeyFields(const ViewDescriptor& d, const ViewKey& k, const unsigned char* a,
                   const unsigned char* b) {
  for (uint16_t i = 0; i < k.segmentCount; ++i) {
    const host::FieldEntry& e = FieldDef(d, k.fields[i]);
    if (std::memcmp(a + e.offset, b + e.offset, e.wLength) != 0) return false;
  }
  return true;
}

// True when every field of key `k` lies in the first stored table.
bool KeyInFirstTable(const ViewDescriptor& d, const ViewKey& k) {
  for (uint16_t i = 0; i < k.segmentCount; ++i)
    if (!FieldValid(d, k.fields[i]) || d.attrs[k.fields[i]].tblNo != 0) return false;
  return true;
}

}  // namespace

host::Status DetailFindLine(ViewInstance* v, int32_t key, const unsigned char* probe,
                            const unsigned char* exclude, unsigned char* out, bool* found) {
  if (found == nullptr) return host::HOST_BAD_ARGUMENT;
  *found = false;
  if (v == nullptr || probe == nullptr) return host::HOST_BAD_ARGUMENT;
  const ViewDescriptor& d = *v->desc;
  if (key < 0 || key >= d.keyCount || !KeyInFirstTable(d, d.keys[key]) ||
      (exclude != nullptr && !KeyInFirstTable(d, d.keys[0])))
    return host::HOST_BAD_ARGUMENT;
  const host::RevListId lines = DetailLineList(v);
  if (lines == 0) return host::HOST_BAD_HANDLE;

  // A list of our own over the instance's: it sees the same lines (and
  // inherits the header prefix the instance pinned), but its position is
  // its own and it never holds a change.
  host::RevListError err{};
  err.size = sizeof err;
  const host::RevListId walk = host::rvlCreateOverList(lines, &err);
  if (walk == 0) return err.status != 0 ? err.status : host::HOST_BAD_HANDLE;

  // The wanted line lies after or before probe in the list's order: walk
  // forward from probe, then backward, within the pinned prefix.
  const size_t size = v->imageLength[0];
  std::vector<unsigned char> line(size);
  host::Status s = host::VIEW_OK;
  for (int direction : {1, -1}) {
    s = host::rvlPosition(walk, probe, size, direction);
    while (s == host::VIEW_OK) {
      s = host::rvlNext(walk, line.data(), size);
      if (s != host::VIEW_OK) break;
      if (!SameKeyFields(d, d.keys[key], line.data(), probe)) continue;
      if (exclude != nullptr && SameKeyFields(d, d.keys[0], line.data(), exclude)) continue;
      *found = true;
      break;
    }
    if (*found || s != host::DB_END_OF_TABLE) break;
    s = host::VIEW_OK;
  }
  host::rvlFree(walk);
  if (*found) {
    if (out != nullptr) std::memcpy(out, line.data(), size);
    return host::VIEW_OK;
  }
  // A line that cannot be read names itself.
  PostUnfitValue(d, v->wLinkNo, v->hpib, s);
  return s;
}

}  // namespace tmpl
