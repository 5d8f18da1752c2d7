// The company's account segments, as the design views show them beside
// their segment selections: ID, type, description and length of each
// active segment, read from the host's account-segment view (GL0022)
// through one of the view's lookup composites.
//
// A segment is placed by its own number (its ID "000001".."000010" is
// segment 1..10), not by its position among the active segments: the
// segment selections, ranges and account fields (ACSEGVAL01..10) all name
// segments by number, so an inactive segment between two active ones must
// leave its own place empty rather than shift the later ones down.
#ifndef TEMPLATE_ACCOUNT_SEGMENTS_H
#define TEMPLATE_ACCOUNT_SEGMENTS_H

#include <cstdint>

#include "host/status.h"
#include "template/instance.h"

namespace tmpl {

inline constexpr int kMaxAccountSegments = 10;
// The longest segment the host keeps; longer lengths are taken as this.
inline constexpr int16_t kMaxSegmentLength = 15;

// One active segment.
struct AccountSegment {
  char id[6];      // IDSEG, blank-padded
  int16_t type;    // SEGTYPE (1 the account segment, 2 any other)
  char desc[60];   // SEGDESC, blank-padded
  int16_t length;  // SEGLENGTH, 0..kMaxSegmentLength
};

// The segments by number: present[k - 1] tells whether segment k is active
// (seg[k - 1] then holds it); inactive, missing and unnumbered segments
// leave their slot absent.
struct AccountSegments {
  AccountSegment seg[kMaxAccountSegments];
  bool present[kMaxAccountSegments];
};

// Reads the active segments of the company through composite `c` of `v`,
// an on-demand composite that names GL0022. The composite is opened when it
// is not open yet (it stays open with the instance), initialised, its
// record cleared, browsed with "STATUSACTV = 1" in ascending order and
// fetched to its end; of each record the fields 1 (ID, 6 characters),
// 3 (type, 1 byte), 4 (description, 60) and 5 (length, a 4-byte host
// decimal, read through a 10-byte widening) are taken. A length below 0
// counts as 0, one above kMaxSegmentLength as kMaxSegmentLength.
// *out is cleared first and filled as the records come. Returns 0, or the
// first failure of the open (which posts its own message), init, clear,
// browse, a fetch other than the end of the browse, a get or the length
// conversion; *out then holds the segments read before it.
host::Status ReadAccountSegments(ViewInstance* v, int32_t c, AccountSegments* out);

// The segment number of an ID: its digits without the padding, 1..10;
// 0 for anything else.
int SegmentNumber(const char id[6]);

}  // namespace tmpl

#endif  // TEMPLATE_ACCOUNT_SEGMENTS_H
