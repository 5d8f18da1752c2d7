// The account segment structure of a column line (cold_segments.h).
#include "cold_segments.h"

#include <cstring>

#include "qxcold_fields.h"
#include "template/account_segments.h"

namespace qxcold {
namespace {

// The segment view's composite slot.
constexpr int32_t kSegmentsView = 1;
// Only the first six bytes of each SEGnID are examined when deciding whether the segments were
// already read.
constexpr size_t kIdWidth = 6;

// Each segment owns four consecutive field numbers from kSeg1Id (ID, type, description, length),
// so segment 3's ID is kSeg1Id + 8 and its length kSeg1Id + 11.
int32_t SegId(int n) { return kSeg1Id + 4 * (n - 1); }
int32_t SegType(int n) { return SegId(n) + 1; }
int32_t SegDesc(int n) { return SegId(n) + 2; }
int32_t SegLen(int n) { return SegId(n) + 3; }

// True once any SEGnID holds a byte other than blank or NUL; if no segment is present, this stays
// false and every segment get reads the segment view again.
bool Filled(tmpl::ViewInstance* v) {
  for (int n = 1; n <= tmpl::kMaxAccountSegments; ++n) {
    const unsigned char* id = tmpl::FieldData(v, SegId(n), v->images);
    for (size_t i = 0; i < kIdWidth; ++i)
      if (id[i] != ' ' && id[i] != '\0') return true;
  }
  return false;
}

// The segments into the slots of their numbers; absent ones stay blank.
host::Status ReadSegments(tmpl::ViewInstance* v) {
  tmpl::AccountSegments segments;
  const host::Status s = tmpl::ReadAccountSegments(v, kSegmentsView, &segments);
  if (host::isError(s)) return s;
  for (int n = 1; n <= tmpl::kMaxAccountSegments; ++n) {
    if (!segments.present[n - 1]) continue;
    const tmpl::AccountSegment& g = segments.seg[n - 1];
    // Copies raw bytes with the sizes of the AccountSegment members, so each record field must be
    // at least that wide.
    std::memcpy(tmpl::FieldData(v, SegId(n), v->images), g.id, sizeof g.id);
    std::memcpy(tmpl::FieldData(v, SegType(n), v->images), &g.type, sizeof g.type);
    std::memcpy(tmpl::FieldData(v, SegDesc(n), v->images), g.desc, sizeof g.desc);
    std::memcpy(tmpl::FieldData(v, SegLen(n), v->images), &g.length, sizeof g.length);
  }
  return host::VIEW_OK;
}

}  // namespace

host::Status ColdGetEtc(tmpl::ViewInstance* v, int32_t field, void*, int32_t) {
  // Assumes the segment fields are numbered contiguously from kSeg1Id to kSeg10Len; a get outside
  // that range never touches the segment view.
  if (field < kSeg1Id || field > kSeg10Len || Filled(v)) return host::VIEW_OK;
  return ReadSegments(v);
}

}  // namespace qxcold
