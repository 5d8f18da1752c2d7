// Records of other views named by a code: the read behind a line's
// calculated fields and a header's descriptions, and the check that a code
// names an active record.
//
// The looked-up views are setup and design views keyed by field 1 whose
// field 3 is the active switch SWACTV (stamps.h). The lookup is a composite
// of the calling view, opened on demand.
#ifndef TEMPLATE_LOOKUP_RECORD_H
#define TEMPLATE_LOOKUP_RECORD_H

#include <cstddef>
#include <cstdint>

#include "host/status.h"
#include "instance.h"

namespace tmpl {

// Opens composite `c` of `v` when it is not open, puts the `size` bytes of
// `code` into its field 1 (not checked: a code the looked-up view's mask
// or field check refuses names no record, and posts nothing) and, when a
// record has that key, reads it. 0 with *found telling whether the record
// was read; else the status of the step that failed (*found false). A
// blank code is put like any other: callers that want nothing for it test
// it first.
host::Status ReadLookupRecord(ViewInstance* v, int32_t c, const void* code, int32_t size,
                              bool* found);

// The check of an optional code naming an active record of composite `c`
// (a field check's body): blank is valid; otherwise the record must exist
// and its SWACTV must not be 0, else "Invalid input. <label> <code> does
// not exist." or "... is inactive." is posted (severity 3) and the answer
// is VIEW_CHECK_FAILED. A lookup that cannot be opened answers its error.
// `size` is the code's field size (at most 255).
host::Status CheckActiveCode(ViewInstance* v, int32_t c, const void* code, int32_t size,
                             const char* label);

// Clears view fields first..last of the current record to their empty
// values (blanks, zeros, no date): the first step of a calculation that
// then fills what it can read, so nothing of a previous record stays.
void ClearViewFields(ViewInstance* v, int32_t first, int32_t last);

// One field a line shows from the record its code names: field `from` of
// the looked-up view into field `to` of the calling view, `size` bytes.
struct LookupCopy {
  int32_t from;
  int32_t to;
  uint16_t size;
};

// The calculated fields of a record that names another view's record by a
// code: clears fields clearFirst..clearLast, then, when field `codeField`
// is not blank and composite `c` has a record with that code, copies the
// `count` fields of `copies` from it. Nothing is copied unless every get
// succeeds. 0 also when the code is blank or names no record (the fields
// stay cleared); else the status of the read or get that failed. `found`,
// when given, tells whether the record was read and copied.
host::Status CopyFromLookup(ViewInstance* v, int32_t c, int32_t codeField, const LookupCopy* copies,
                            size_t count, int32_t clearFirst, int32_t clearLast,
                            bool* found = nullptr);

}  // namespace tmpl

#endif  // TEMPLATE_LOOKUP_RECORD_H
