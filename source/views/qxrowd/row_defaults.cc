// The segment fields of a new row (row_defaults.h).
#include "row_defaults.h"

#include <cstdint>
#include <cstring>

#include "host/runtime.h"
#include "qxrowd_fields.h"
#include "template/account_segments.h"
#include "template/field_access.h"

namespace qxrowd {

namespace {

// True when the installation knows the segment view (or has it open).
bool HasSegmentView(tmpl::ViewInstance* v) {
  if (v->composites[kSegmentsLookup].view != nullptr) return true;
  host::ViewRegistration registration;
  const uint32_t id = host::viewIdFromText(v->desc->composites[kSegmentsLookup].viewId);
  return host::rvLookup(id, &registration) != host::HOST_VIEW_UNKNOWN;
}

}  // namespace

host::Status rowdInitSegments(tmpl::ViewInstance* v) {
  tmpl::AccountSegments segments;
  std::memset(&segments, 0, sizeof segments);
  // A host installation without the segment view has no segments to show
  // (test installations with only the design views): the row gets empty
  // segment fields instead of failing every initialisation.
  if (HasSegmentView(v)) {
    const host::Status s = tmpl::ReadAccountSegments(v, kSegmentsLookup, &segments);
    if (host::isError(s)) return s;
  }
  host::Status s = host::VIEW_OK;
  for (int k = 1; k <= kSegments && !host::isError(s); ++k) {
    if (!segments.present[k - 1]) {
      // The calculated record is not cleared with the stored one: a
      // segment that is not active must not keep what an earlier record
      // showed.
      for (int32_t f : {SegId(k), SegDesc(k)})
        std::memset(tmpl::FieldData(v, f, v->images), ' ', tmpl::FieldDef(*v->desc, f).wLength);
      std::memset(tmpl::FieldData(v, SegLen(k), v->images), 0, sizeof(int16_t));
      continue;
    }
    const tmpl::AccountSegment& seg = segments.seg[k - 1];
    s = tmpl::genPut(v, SegId(k), seg.id, sizeof seg.id, true);
    if (!host::isError(s)) s = tmpl::genPut(v, SegType(k), &seg.type, sizeof seg.type, true);
    if (!host::isError(s)) s = tmpl::genPut(v, SegDesc(k), seg.desc, sizeof seg.desc, true);
    if (!host::isError(s)) s = tmpl::genPut(v, SegLen(k), &seg.length, sizeof seg.length, true);
  }
  return host::isError(s) ? s : host::VIEW_OK;
}

}  // namespace qxrowd
