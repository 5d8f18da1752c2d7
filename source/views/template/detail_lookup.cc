// Looking a line up among the lines a detail instance sees
// (detail_lookup.h).
#include "detail_lookup.h"

#include <cstring>
#include <set>
#include <string>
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

// The bytes of the fields of key `k` in image `a`, one after another.
std::string KeyBytes(const ViewDescriptor& d, const ViewKey& k, const unsigned char* a) {
  std::string bytes;
  for (uint16_t i = 0; i < k.segmentCount; ++i) {
    const host::FieldEntry& e = FieldDef(d, k.fields[i]);
    bytes.append(reinterpret_cast<const char*>(a + e.offset), e.wLength);
  }
  return bytes;
}

// True when every field of key `k` lies in the first stored table.
bool KeyInFirstTable(const ViewDescriptor& d, const ViewKey& k) {
  for (uint16_t i = 0; i < k.segmentCount; ++i)
    if (!FieldValid(d, k.fields[i]) || d.attrs[k.fields[i]].tblNo != 0) return false;
  return true;
}

// Walks the lines `v` sees from `probe` in the list's order, forward and
// then backward, within the header prefix the instance pinned, through a
// list of its own laid over the instance's (it sees the same lines, but
// its position is its own and it never holds a change). `each` takes every
// line (imageLength[0] bytes; the line at the probe's place may come once
// each way) and answers true to end the walk. Answers 0 or the failing
// status of the lists, after posting the line of a line that cannot be
// read (PostUnfitValue).
template <typename Each>
host::Status WalkLines(ViewInstance* v, const unsigned char* probe, Each each) {
  const host::RevListId lines = DetailLineList(v);
  if (lines == 0) return host::HOST_BAD_HANDLE;
  host::RevListError err{};
  err.size = sizeof err;
  const host::RevListId walk = host::rvlCreateOverList(lines, &err);
  if (walk == 0) return err.status != 0 ? err.status : host::HOST_BAD_HANDLE;
  const size_t size = v->imageLength[0];
  std::vector<unsigned char> line(size);
  host::Status s = host::VIEW_OK;
  bool done = false;
  for (int direction : {1, -1}) {
    s = host::rvlPosition(walk, probe, size, direction);
    while (s == host::VIEW_OK && !done) {
      s = host::rvlNext(walk, line.data(), size);
      if (s == host::VIEW_OK) done = each(line);
    }
    if (done || s != host::DB_END_OF_TABLE) break;
    s = host::VIEW_OK;
  }
  host::rvlFree(walk);
  if (done) return host::VIEW_OK;
  // A line that cannot be read names itself.
  PostUnfitValue(*v->desc, v->wLinkNo, v->hpib, s);
  return s;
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
  // The wanted line lies after or before probe in the list's order.
  const host::Status s = WalkLines(v, probe, [&](const std::vector<unsigned char>& line) {
    if (!SameKeyFields(d, d.keys[key], line.data(), probe)) return false;
    if (exclude != nullptr && SameKeyFields(d, d.keys[0], line.data(), exclude)) return false;
    *found = true;
    if (out != nullptr) std::memcpy(out, line.data(), line.size());
    return true;
  });
  return *found ? host::VIEW_OK : s;
}

host::Status DetailLines(ViewInstance* v, const unsigned char* probe, const unsigned char* exclude,
                         std::vector<std::vector<unsigned char>>* out) {
  if (v == nullptr || probe == nullptr || out == nullptr) return host::HOST_BAD_ARGUMENT;
  const ViewDescriptor& d = *v->desc;
  if (!KeyInFirstTable(d, d.keys[0])) return host::HOST_BAD_ARGUMENT;
  out->clear();
  std::set<std::string> seen;  // key 0 of each line taken
  return WalkLines(v, probe, [&](const std::vector<unsigned char>& line) {
    if (exclude != nullptr && SameKeyFields(d, d.keys[0], line.data(), exclude)) return false;
    if (seen.insert(KeyBytes(d, d.keys[0], line.data())).second) out->push_back(line);
    return false;
  });
}

}  // namespace tmpl
