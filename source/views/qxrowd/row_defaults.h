// The new-record defaults of a row set line: those that do not depend on
// the company (design/row_defaults.h), then the account segment fields
// (SEG1..SEG10), which come from the company's segment structure.
#ifndef QXROWD_ROW_DEFAULTS_H
#define QXROWD_ROW_DEFAULTS_H

#include <cstdint>

#include "design/row_defaults.h"
#include "host/status.h"
#include "template/instance.h"

namespace qxrowd {

// The company-independent defaults (design/row_defaults.h).
using qxdesign::rowd::ApplyRowDefaults;
using qxdesign::rowd::kDefaultFontName;

// The composite that reads the company's account segments (GL0022).
inline constexpr int32_t kSegmentsLookup = 2;

// Fills SEGkID, SEGkTYPE, SEGkDESC and SEGkLEN of the current record from
// the company's active account segments (tmpl::ReadAccountSegments on
// composite kSegmentsLookup), each through the view's own checked put;
// segment k goes to SEGk by its number, and a segment that is not active
// gets a blank ID and description and length 0 (its type keeps the first
// value of its list, as record initialisation set it). In an installation
// that has no account-segment view at all no segment is active. Returns 0,
// or the first failure of the reading or of a put (the segments put before
// it stay).
host::Status rowdInitSegments(tmpl::ViewInstance* v);

}  // namespace qxrowd

#endif  // QXROWD_ROW_DEFAULTS_H
