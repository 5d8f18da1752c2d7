// How the views opened on a database link use its tables: the link's
// table set-up word, and the description of what its tables store.
#ifndef HOST_TABLE_SETUP_H
#define HOST_TABLE_SETUP_H

#include <cstdint>

#include "host/link.h"
#include "host/status.h"

namespace host {

// Table set-up of a link: one word of kSetup* bits, 0 when the link opens.
// With kSetupReadAhead every view instance opened on the link reads its
// table in read-ahead blocks, as if its opener had asked for them (open
// flag 0x40): a session that only reads through a link (a report run, an
// export) sets it once instead of every opener asking.
inline constexpr uint16_t kSetupReadAhead = 0x0001;
inline constexpr uint16_t kSetupKnown = kSetupReadAhead;  // every defined bit

// *setup (out) receives the link's set-up word. 0; HOST_BAD_HANDLE for an
// unknown link; HOST_BAD_ARGUMENT for a null out.
Status tblSetup(LinkId link, uint16_t* setup);

// Sets the link's set-up word for the views opened on it from now on
// (instances already open keep what they read at their open). 0;
// HOST_BAD_HANDLE; HOST_BAD_ARGUMENT for a bit outside kSetupKnown
// (nothing changed).
Status tblSetSetup(LinkId link, uint16_t setup);

// Describes the link's tables: which field type codes (kType* of
// host/table.h) they can store. *types holds, on entry, the highest type
// code the caller knows (a caller that knows up to 64-bit integers passes
// kTypeInt64, 10) and receives the highest code that both the caller and
// the link's tables know: a field of a type above it cannot be stored
// through this link. 0; HOST_BAD_HANDLE for an unknown link;
// HOST_BAD_ARGUMENT for a null pointer or an entry value below kTypeText
// (*types unchanged).
Status tblDescribe(LinkId link, uint16_t* types);

}  // namespace host

#endif  // HOST_TABLE_SETUP_H
