// Record calls on a table handle: read, exists, insert, update, delete,
// re-position, locks and emptying.
//
// A record image is the caller's buffer laid out as the table's fields
// (host/table.h). `size` is the buffer's length: it must be at least the
// record length the handle was opened with and at most the stored record
// length, else DB_BAD_RECORD with nothing read or written. Fields beyond
// `size` are neither read nor written (an insert gives them their empty
// value, an update keeps what is stored).
//
// The handle keeps a current record (the last one read, fetched, inserted
// or updated); update and delete work on it. Every write joins the link's
// open transaction, or commits by itself when none is open. A write that
// fails inside a transaction makes the link refuse writes until the
// outermost rollback (DB_REFUSED).
//
// Every table with the fields AUDTDATE, AUDTTIME, AUDTUSER and AUDTORG
// gets them stamped by insert and update with the session's date, the time,
// user and company, in the row and in the caller's image.
#ifndef HOST_RECORD_H
#define HOST_RECORD_H

#include <cstddef>
#include <cstdint>

#include "host/link.h"
#include "host/status.h"
#include "host/table.h"

namespace host {

// Reads the record whose key `key` equals the key fields of `rec` (for a
// non-unique key: the first in key order) into `rec`; it becomes current
// and the browse position moves to it (a fetch continues after it).
// 0; DB_NOT_FOUND (119, image unchanged); DB_BAD_RECORD; HOST_BAD_ARGUMENT
// (key out of range); HOST_OVERFLOW (a stored value does not fit its
// field); DB_LOCKED; DB_ERROR. `lock` is accepted for the read-for-update
// role; the write transaction is the lock.
Status tblRead(LinkId link, TableHandle h, uint16_t key, void* rec, size_t size, bool lock = false);

// Reads as tblRead does, but leaves the handle as it was: its current
// record and its browse (position, filter and order) stay, so a fetch
// continues where it stood. For a look at the stored record beside the
// caller's (the entity tag of a write). Statuses as tblRead.
Status tblPeek(LinkId link, TableHandle h, uint16_t key, void* rec, size_t size);

// 0 when a record with rec's key `key` exists, DB_NOT_FOUND when not.
Status tblExists(LinkId link, TableHandle h, uint16_t key, const void* rec, size_t size);

// Inserts `rec` (its audit stamp written first). It becomes current.
// 0; DB_KEY_EXISTS (127) when key 0 or a unique key is taken (nothing
// written, the link stays usable); DB_BAD_RECORD; HOST_INVALID_NUMBER or
// HOST_OVERFLOW (a packed field that cannot be stored); DB_REFUSED;
// DB_LOCKED; DB_ERROR.
Status tblInsert(LinkId link, TableHandle h, void* rec, size_t size);

// Replaces the current record by `rec` (key 0 may change). DB_NO_CURRENT
// (122) when there is no current record or it no longer exists;
// DB_KEY_EXISTS when the new key is taken; else as tblInsert.
Status tblUpdate(LinkId link, TableHandle h, void* rec, size_t size);

// Deletes the current record. The browse keeps its place: the next fetch
// delivers the record after the deleted one. DB_NO_CURRENT (122) when
// there is no current record or it no longer exists; DB_REFUSED;
// DB_LOCKED; DB_ERROR.
Status tblDelete(LinkId link, TableHandle h);

// Makes the record with rec's key `key` current without reading it into
// `rec` (re-positions after a lost position). key 0xFFFF only releases
// (nothing to do). 0, DB_NOT_FOUND.
Status tblRelease(LinkId link, TableHandle h, uint16_t key, const void* rec, size_t size);

// Lock and unlock of the current record. Writers are serialized by the
// link's write transaction, so these only check the handle: 0,
// HOST_BAD_HANDLE.
Status tblLock(LinkId link, TableHandle h);
Status tblUnlock(LinkId link, TableHandle h);

// Deletes every record of the table in one statement. The handle loses
// its current record. 0, DB_REFUSED, DB_LOCKED, DB_ERROR.
Status tblEmpty(LinkId link, TableHandle h);

}  // namespace host

#endif  // HOST_RECORD_H
