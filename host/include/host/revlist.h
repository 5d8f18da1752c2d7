// Revision lists: the detail views' line cache.
//
// A revision list is an ordered set of records of one table, in the order
// of one key. A list over a table passes everything through to the table
// (it keeps no rows of its own, so a database rollback cannot leave stale
// rows in it). A list over another list holds pending changes (insert,
// update, delete) laid over its base: reads and walks see the base through
// them, and nothing reaches the base until commit-next moves the changes
// there one by one. Lists nest to any depth.
//
// Records are images of the table's stored record length (`size` must be
// exactly that, see tblInfo), compared by the list key's fields. A list is
// used on its creator's thread only. Lists hang on their link: closing the
// link frees them.
#ifndef HOST_REVLIST_H
#define HOST_REVLIST_H

#include <cstddef>
#include <cstdint>

#include "host/link.h"
#include "host/status.h"
#include "host/table.h"

namespace host {

using RevListId = uint32_t;  // 0 is never a valid list

// Kinds of change reported by rvlCommitNext.
inline constexpr uint16_t kRevInsert = 1;
inline constexpr uint16_t kRevUpdate = 2;
inline constexpr uint16_t kRevDelete = 3;

// The error details of a list (49 bytes; `size` holds 49).
#pragma pack(push, 1)
struct RevListError {
  uint16_t size;
  int16_t status;     // the failing status
  int16_t operation;  // kRevInsert/Update/Delete, or 0
  char text[43];      // what failed, NUL-terminated
};
#pragma pack(pop)
static_assert(sizeof(RevListError) == 49, "revision list error block is 49 bytes");

// Creates a list over table handle `h` of `link` in the order of key `key`,
// giving new line keys `step` apart (1000 for the detail views). The list
// reads and writes the table through a handle of its own. Answers the list,
// or 0 with *err filled (HOST_BAD_HANDLE, HOST_BAD_ARGUMENT for a bad key or
// step).
RevListId rvlCreateOverTable(LinkId link, TableHandle h, uint16_t key, int32_t step,
                             RevListError* err);

// Creates a list of pending changes over list `base` (same key and step).
// 0 with *err filled for an unknown base.
RevListId rvlCreateOverList(RevListId base, RevListError* err);

// Frees a list and its pending changes. Lists built over it become
// unusable (their calls answer HOST_BAD_HANDLE). Unknown ids are ignored.
void rvlFree(RevListId list);

// Pins the first `segments` segments of the list key: after rvlPosition,
// rvlNext stays within the positioned key's values of those segments.
// 0, HOST_BAD_HANDLE, HOST_BAD_ARGUMENT.
Status rvlSetPrefix(RevListId list, int segments);

// Sets the list's mode switch (0 or 1) and answers the previous setting
// (-1 for an unknown list). The switch is kept for the caller; it does not
// change how the list works.
int rvlSetMode(RevListId list, int mode);

// Reads the record with rec's key into rec: 0, DB_NOT_FOUND.
Status rvlRead(RevListId list, void* rec, size_t size);

// 0 when a record with rec's key exists, DB_NOT_FOUND when not.
Status rvlExists(RevListId list, const void* rec, size_t size);

// Positions at `key` (an image with the key fields set): the next rvlNext
// answers the first record at or after it (direction 1) or at or before it
// (direction -1). 0, HOST_BAD_ARGUMENT.
Status rvlPosition(RevListId list, const void* key, size_t size, int direction);

// The next record in the positioned direction into rec: 0, DB_END_OF_TABLE
// (121, rec unchanged), DB_NO_CURRENT when the list was never positioned.
Status rvlNext(RevListId list, void* rec, size_t size);

// Changes. rvlInsert: DB_KEY_EXISTS (127) when the key is there.
// rvlUpdate / rvlDelete: DB_NOT_FOUND when it is not. On a list over a
// table these write the table at once (table statuses pass through); on a
// list over a list they are pending.
Status rvlInsert(RevListId list, const void* rec, size_t size);
Status rvlUpdate(RevListId list, const void* rec, size_t size);
Status rvlDelete(RevListId list, const void* rec, size_t size);

// Gives rec a new line key placed after rec's own: the last key segment
// (an integer or packed field) becomes the midpoint between rec's value and
// the next record's with the same leading segments, or rec's value plus
// the step when there is none. DB_NOT_FOUND when no whole number fits
// between them or the step would overflow the field.
Status rvlNewLineKey(RevListId list, void* rec, size_t size);

// Number of pending changes (0 for a list over a table or unknown list).
int32_t rvlPending(RevListId list);

// Moves the first pending change (in key order) of `inner` into its base.
// Answers 0 when nothing is left, 1 when one change was applied (*kind
// says which; `work` receives the record as changed, `before` the base's
// record before the change, either may be nullptr), 2 when the base
// refused it (the change stays pending; *err filled).
int rvlCommitNext(RevListId inner, void* work, void* before, size_t size, uint16_t* kind,
                  RevListError* err);

// The status of the list's last call, and its error details.
Status rvlStatus(RevListId list);
Status rvlError(RevListId list, RevListError* err);

}  // namespace host

#endif  // HOST_REVLIST_H
