// The company's account segments (account_segments.h).
#include "template/account_segments.h"

#include <cstring>

#include "host/decimal.h"
#include "template/composites.h"
#include "template/viewcalls.h"

namespace tmpl {
namespace {

// GL0022's fields, as clients number them.
constexpr int32_t kSegIdField = 1;      // text 6
constexpr int32_t kSegTypeField = 3;    // 1 byte
constexpr int32_t kSegDescField = 4;    // text 60
constexpr int32_t kSegLengthField = 5;  // decimal, 4 bytes
constexpr char kActiveSegments[] = "STATUSACTV = 1";

// The current record of the segment view into *seg.
host::Status TakeSegment(const CompositeSlot& slot, AccountSegment* seg) {
  unsigned char type = 0;
  unsigned char length[4] = {};
  // The four gets run in order and the first failure stops the rest, so on failure id or desc may
  // already be written while type and length are not.
  host::Status s = viewExtendedGet(slot, kSegIdField, seg->id, sizeof seg->id);
  if (!host::isError(s)) s = viewExtendedGet(slot, kSegTypeField, &type, sizeof type);
  if (!host::isError(s)) s = viewExtendedGet(slot, kSegDescField, seg->desc, sizeof seg->desc);
  if (!host::isError(s)) s = viewExtendedGet(slot, kSegLengthField, length, sizeof length);
  if (host::isError(s)) return s;
  unsigned char wide[10] = {};
  int64_t len = 0;
  // The 4-byte host decimal is widened to 10 bytes with 0 places, then converted to an int64.
  s = host::decResize(wide, sizeof wide, 0, length, sizeof length, 0);
  if (!host::isError(s)) s = host::decToInt64(wide, sizeof wide, 0, &len);
  if (host::isError(s)) return s;
  // Clamping keeps the int16_t cast exact: -3 becomes 0 and 20 becomes kMaxSegmentLength (15).
  if (len < 0) len = 0;
  if (len > kMaxSegmentLength) len = kMaxSegmentLength;
  seg->type = type;
  seg->length = static_cast<int16_t>(len);
  return host::VIEW_OK;
}

}  // namespace

// Leading blanks are skipped, then digits are read, and only blanks or NULs may follow. For
// example, "  0004" gives 4, while "0 0001" gives 0 because a digit follows the blank.
int SegmentNumber(const char id[6]) {
  int n = 0;
  int digits = 0;
  int i = 0;
  while (i < 6 && id[i] == ' ') ++i;
  // At most six digits are read, so n stays below 1,000,000 and cannot overflow.
  for (; i < 6 && id[i] >= '0' && id[i] <= '9'; ++i, ++digits) n = n * 10 + (id[i] - '0');
  for (; i < 6; ++i)
    if (id[i] != ' ' && id[i] != '\0') return 0;
  // Requiring a digit rejects an all-blank ID.
  if (digits == 0 || n < 1 || n > kMaxAccountSegments) return 0;
  return n;
}

host::Status ReadAccountSegments(ViewInstance* v, int32_t c, AccountSegments* out) {
  std::memset(out, 0, sizeof *out);
  host::Status s = OpenComposite(v, c);
  if (host::isError(s)) return s;
  const CompositeSlot& slot = v->composites[c];
  s = viewExtendedInit(slot);
  if (!host::isError(s)) s = viewExtendedRecordClear(slot);
  if (!host::isError(s)) s = viewExtendedBrowse(slot, kActiveSegments, true);
  if (host::isError(s)) return s;
  for (;;) {
    s = viewExtendedFetch(slot);
    // The end of the browse is the normal finish, not an error.
    if (s == host::VIEW_END) return host::VIEW_OK;
    if (host::isError(s)) return s;
    AccountSegment seg;
    std::memset(&seg, 0, sizeof seg);
    s = TakeSegment(slot, &seg);
    if (host::isError(s)) return s;
    const int k = SegmentNumber(seg.id);
    // IDs without a valid number are skipped silently, and a later record with the same number
    // overwrites the earlier one.
    if (k == 0) continue;
    out->seg[k - 1] = seg;
    out->present[k - 1] = true;
  }
}

}  // namespace tmpl
