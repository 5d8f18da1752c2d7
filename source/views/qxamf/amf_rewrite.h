// Optional fields in account filters: a filter names an optional field of
// the accounts as "A.name" (LOCATION 0 of the host's optional-field
// locations, GL0500) or of their transactions as "T.name" (LOCATION 1);
// the account view knows them as "A~FLDnnnnn" and "T~FLDnnnnn", n being
// the field's place (from 1) in GL0500's order for its location.
#ifndef QXAMF_AMF_REWRITE_H
#define QXAMF_AMF_REWRITE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/link.h"
#include "host/session.h"
#include "host/status.h"

namespace qxamf {

// The longest filter text the rewrite leaves (its buffer holds this many
// characters and the terminator).
inline constexpr size_t kFilterCapacity = 512;

// The optional-field names of GL0500 in its order, per location, as stored
// (12 characters, blank-padded or shorter).
struct OptionalFields {
  std::vector<std::string> account;      // LOCATION 0
  std::vector<std::string> transaction;  // LOCATION 1
};

// Rewrites `text` in place: for each account name in order, n counting
// from 1, every "A.name" becomes "A~FLDnnnnn" (five digits, leading
// zeros), scanning from left to right, occurrences not overlapping; then
// the same for the transaction names with "T." and "T~FLD", n from 1
// again. The match is a plain substring match, so a name that begins a
// longer one also matches inside it: names earlier in GL0500's order win.
// Two things are left alone: text inside double-quoted constants (a value
// the user compares with is never changed) and blank names (which would
// match every "A." or "T.").
// Returns 0, or VIEW_BAD_SIZE when a name's replacements would make the
// text longer than kFilterCapacity: the text is then as it was before that
// name's replacements, and no later name is replaced.
host::Status RewriteOptionalFields(const OptionalFields& fields, std::string* text);

// Reads the names of LOCATION 0 and 1 from GL0500 on `link`, each in the
// view's order. 0, or the view's status (VIEW_CANNOT_LOAD when GL0500
// cannot be opened).
host::Status ReadOptionalFields(host::SessionId session, host::LinkId link, OptionalFields* out);

}  // namespace qxamf

#endif  // QXAMF_AMF_REWRITE_H
