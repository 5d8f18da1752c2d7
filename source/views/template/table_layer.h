// The table layer: every table call and transaction of a view instance
// goes through these functions, over the host's table, record and link
// calls on the instance's database link.
//
// The layer owns the stored tables' handles and the table information the
// host reports at open (creating and dropping the tables, operations 28
// and 32, is table_create.h), checks at open that a stored table is at least as large as the
// view's definition, and keeps the instance's part of the link's nested
// transactions (transIds levels, their ids in transIdStack).
//
// Statuses are the host's database statuses. A failing host call is
// reported once, where it fails (dbErrorV), except the statuses the callers
// expect: 119 not found, 121 end of table, 122 no current record (retried by
// update and delete) and 124 lock. VIEW_SKIP (already reported) passes on.
// The record operations map the answers for the link before returning
// them.
//
// A process view (LayerKind::kProcess) has no stored table: its record
// calls (read, exists, insert, update, delete, lock, unlock, release,
// empty) do nothing and answer 0 and its probe answers an empty description
// (blank name, zero counts) without asking the host; its transactions are
// its link's nested levels like every other view's, so what a process does
// on that link (through its subviews, or directly) commits or rolls back
// with the level it opened.
//
// Map: open and close; record calls; transactions.
#ifndef TEMPLATE_TABLE_LAYER_H
#define TEMPLATE_TABLE_LAYER_H

#include <cstdint>

#include "descriptor.h"
#include "host/roto.h"
#include "host/session.h"
#include "host/status.h"
#include "instance.h"

namespace tmpl {

// --- open and close ----------------------------------------------------------

// Opens every stored table of the instance's view on its link: the host's
// open call gives the handle (v->tableOpen[i] is set only then), the probe
// fills v->tableInfo[i], then the size check: a stored table whose record
// length, field count or key count is smaller than the definition's, whose
// name differs or whose key-0 segment count differs is refused with
// VIEW_TABLE_SMALLER (1) after the host's database error report. A larger
// table is accepted. On failure the tables this call opened stay marked
// open for fileClose (the open's failure path closes them). Reported.
host::Status fileOpen(ViewInstance* v);

// Table information of stored table `index` by its spec: `info` is set to
// blanks and zeros, then filled by the host. Reported.
host::Status fileProbe(ViewInstance* v, int32_t index, host::TableInfo* info);

// Closes the stored tables marked open and clears their marks; tables that
// were never opened are left alone (handle 0 may be another table's). A
// close the host refuses is reported; the mark is cleared anyway. Returns
// the first failure or 0.
host::Status fileClose(ViewInstance* v);

// --- record calls on the first stored table ----------------------------------
// After each of read, insert, update, delete, unlock and empty the layer's
// afterTableCall slot gets the call's status (layer_ops.h): a two-table
// view goes on to its second table once the first one succeeded.
// Each works on the current record image of table 0 (v->images[0], its
// image length) by the key used for table calls (v->tableKey). A view
// without an open table answers HOST_BAD_HANDLE (reported).

// Reads by key (lock: the read-for-update call). 119 unreported.
host::Status fileRead(ViewInstance* v, bool lock);
// 0 when a record with the image's key exists, 119 (unreported) when not.
host::Status fileExists(ViewInstance* v);
// Inserts the image; the host writes the audit stamp into it.
host::Status fileInsert(ViewInstance* v);
// Updates the current record; on 122 re-positions by key and retries once.
host::Status fileUpdate(ViewInstance* v);
// Deletes the current record; on 122 re-positions by key and retries once.
host::Status fileDelete(ViewInstance* v);
// Locks the current record; 124 unreported.
host::Status fileLock(ViewInstance* v);
host::Status fileUnlock(ViewInstance* v);
// Makes the record with the image's key current without reading it: by
// the current key before a browse has fetched past its first record, else
// with key 0xFFFF (only a release). 119 unreported.
host::Status fileRelease(ViewInstance* v);
// Deletes every record of the table in one host call.
host::Status fileEmpty(ViewInstance* v);

// --- transactions ---------------------------------------------------------------

// Opens a nested transaction level on the link for this instance:
// TRANS_TOO_DEEP (114, reported, nothing begun) when the instance already
// holds kMaxTransLevels levels; else the host's begin, its id pushed on
// v->transIdStack. Reported.
host::Status fileTransBegin(ViewInstance* v);

// Ends the instance's innermost level by commit (or rollback). TRANS_NONE
// (227, reported) when the instance holds none. A failure of the host's
// call sets v->transIds to 0: the host leaves no level of a failed commit
// open, so every level the instance opened counts as ended. Reported.
host::Status fileTransCommit(ViewInstance* v);
host::Status fileTransRollback(ViewInstance* v);

// The record operations' bracket: the same calls.
inline host::Status fileBegin(ViewInstance* v) { return fileTransBegin(v); }
inline host::Status fileCommit(ViewInstance* v) { return fileTransCommit(v); }
inline host::Status fileRollback(ViewInstance* v) { return fileTransRollback(v); }

}  // namespace tmpl

#endif  // TEMPLATE_TABLE_LAYER_H
