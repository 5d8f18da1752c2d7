// The active switch and the maintenance stamps of definition records.
//
// Definition records that are switched inactive instead of deleted carry
// four fields as view fields 3 to 6: SWACTV (16-bit, 1 active, 0
// inactive), DATEINAC (the session date of the last switch to inactive),
// DATELASTMN (the session date of the last change) and LASTMNBY (the user
// ID of the last change, blank-padded). Views that use them name these
// functions as their hooks. The functions write the current record image
// directly, not through the field put: they fire no put hooks and no
// notifications of their own.
#ifndef TEMPLATE_STAMPS_H
#define TEMPLATE_STAMPS_H

#include <cstdint>

#include "host/status.h"
#include "instance.h"

namespace tmpl {

// View field numbers of the four fields.
inline constexpr int32_t kFieldSwactv = 3;
inline constexpr int32_t kFieldDateInac = 4;
inline constexpr int32_t kFieldDateLastMn = 5;
inline constexpr int32_t kFieldLastMnBy = 6;

// The new-record defaults (a view's initNonBlankFields hook): LASTMNBY the
// session's user, DATELASTMN the session date, SWACTV 1. DATEINAC keeps
// its empty date. Always 0.
host::Status StampNewRecord(ViewInstance* v);

// The after-put stamps (a view's putEtc hook). Nothing when the put did not
// change the stored value (valueChanged 0). Else: a put that left SWACTV 0
// sets DATEINAC to the session date (a switch back to 1 keeps it); then
// LASTMNBY and DATELASTMN are stamped whatever field changed. Always 0.
host::Status StampAfterPut(ViewInstance* v, int32_t field, const void* value, uint16_t size);

// LASTMNBY = the session's user, DATELASTMN = the session date (the stamp
// of an update in the views that stamp on update).
void StampMaintenance(ViewInstance* v);

}  // namespace tmpl

#endif  // TEMPLATE_STAMPS_H
