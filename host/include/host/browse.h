// Browses on a table handle: key-order walks in both directions under a
// filter, block reads for read-ahead, and counting and deleting by filter.
//
// Filter texts here are in the host filter language (host/filter.h) with
// the table's own field names (case-insensitive). A filter is compiled
// once per browse, pushed down to SQL as a WHERE clause with bound
// parameters and, when push-down is switched off for a browse, evaluated on
// every record instead; both give the same records.
//
// A browse reads ahead in pages of rows ordered by the key (keyset
// continuation after the last record delivered), so every fetch keeps its
// place whatever happens to the records around it: a fetch after the
// current record was deleted delivers the one after it, and a page read
// before any change through the link is read again. Changes made through
// other links show from the next page on.
//
// A record that cannot be read (a stored value that does not fit its
// field, named by lnkStoredValueFault) fails the fetch whose turn it is,
// after the records before it were delivered; the browse is then past it:
// the next fetch delivers the record after it. A walk that names such
// records and goes on sees each of them once.
#ifndef HOST_BROWSE_H
#define HOST_BROWSE_H

#include <cstddef>
#include <cstdint>

#include "host/filter.h"
#include "host/link.h"
#include "host/status.h"
#include "host/table.h"

namespace host {

// Browse start options (bit set).
inline constexpr uint16_t kBrowseDescending = 0x01;  // walk the key downwards
inline constexpr uint16_t kBrowseFromRecord =
    0x02;  // start at rec's key (inclusive), else at the edge
inline constexpr uint16_t kBrowseNoPushDown =
    0x04;  // evaluate the filter on every record instead of SQL

// Starts a browse in key `key` and reads its first record into `rec`.
// The first `prefix` segments of the key are pinned to their values in
// `rec` (the browse stays within them); with kBrowseFromRecord the walk
// starts at rec's key (records equal to it included), else at the first
// (last, descending) record of the pinned range. `filter` (nullptr or ""
// for none) restricts the records.
// 0 (first record in `rec`, it is current); DB_END_OF_TABLE (121, image
// unchanged); a FILTER_* status for a filter that does not compile (the
// link's last error names it; nothing is started); DB_BAD_RECORD;
// HOST_BAD_ARGUMENT (key or prefix out of range); DB_LOCKED; DB_ERROR.
Status tblBrowse(LinkId link, TableHandle h, uint16_t key, void* rec, size_t size, int prefix,
                 uint16_t options, const char* filter);

// The next record of the browse in its direction into `rec`. 0;
// DB_END_OF_TABLE (image unchanged; again on later calls, unless records
// were added beyond the end through the link meanwhile);
// DB_NO_CURRENT when no browse was started; DB_BAD_RECORD; DB_ERROR.
Status tblFetch(LinkId link, TableHandle h, void* rec, size_t size);

// Read-ahead: starts a browse from the edge under `filter` (no record is
// read), then tblReadBlock copies up to `capacity` records one after the
// other (each `recSize` bytes, as for `size` above) into `buffer` and sets
// *count. 0 with a full block, or a short one that stops before a record
// that cannot be read (the next call answers its failure, with *count 0,
// and is past it); DB_END_OF_TABLE when the table ran out (*count may
// still be above 0: the short last block); other statuses as tblBrowse.
Status tblSelectBlock(LinkId link, TableHandle h, const char* filter, uint16_t key, bool ascending);
Status tblReadBlock(LinkId link, TableHandle h, void* buffer, uint16_t capacity, size_t recSize,
                    uint16_t* count);

// Counts (one SELECT count(*)) or deletes (one DELETE) the records that
// match `filter` (nullptr or "" = all). 0; FILTER_*; DB_REFUSED (delete);
// DB_LOCKED; DB_ERROR. A delete leaves the handle without current record.
Status tblFilterCount(LinkId link, TableHandle h, const char* filter, uint32_t* count);
Status tblFilterDelete(LinkId link, TableHandle h, const char* filter);

// Compiles `filter` against the table's fields (field ids are field index
// + 1), for callers that evaluate on images of this table themselves.
// Statuses as filterCompile; the error is also the link's last error.
Status tblCompileFilter(LinkId link, TableHandle h, const char* filter, Filter** out,
                        FilterError* err);

// --- compiled filters ---------------------------------------------------------
// A caller that browses, counts or deletes by one filter several times
// (a view's browse: every restart of its walk, its filter count and its
// filter delete) compiles it for the table once and hands over the
// compiled form: the calls below do what their text forms do with the
// text of that filter, without reading any text. `filter` (nullptr = none)
// must have been compiled for this table (tblCompileFilter, tblBindFilter);
// the caller keeps it and may free it as soon as the call returns (a
// browse keeps what it needs). A filter whose conditions do not name this
// table's fields as compiled is refused with HOST_BAD_ARGUMENT (the link's
// last error says so) and nothing is started.

// Carries `f`, compiled against another field list, over to the table's
// fields by the names `name` gives (filterBind with the table's field
// lookup): *out is the filter the table compiles from the text
// filterRender(f, name, ctx) would give, statuses and the link's last error
// as tblCompileFilter reports them for that text.
Status tblBindFilter(LinkId link, TableHandle h, const Filter* f, FilterNameFn name, void* ctx,
                     Filter** out, FilterError* err);

// What the table's file holds, marked: the changes made through the link
// so far (every insert, update, delete, emptying, SQL statement and
// rollback through it adds to them) and the file's data version as the
// link sees it (SQLite's data_version, which moves when another connection
// commits a change the link can see). A record read from the table is still
// what the table holds while the mark is the same, so a caller that keeps
// one may use it until the mark moves.
struct ChangeMark {
  uint64_t link = 0;
  int64_t others = 0;
  bool operator==(const ChangeMark& o) const { return link == o.link && others == o.others; }
  bool operator!=(const ChangeMark& o) const { return !(*this == o); }
};

// Takes the mark of table handle h's file (one prepared pragma, kept with
// the handle). 0; HOST_BAD_HANDLE; DB_LOCKED; DB_ERROR.
Status tblChangeMark(LinkId link, TableHandle h, ChangeMark* out);

// tblBrowse, tblSelectBlock, tblFilterCount and tblFilterDelete with a
// compiled filter.
Status tblBrowseCompiled(LinkId link, TableHandle h, uint16_t key, void* rec, size_t size,
                         int prefix, uint16_t options, const Filter* filter);
Status tblSelectBlockCompiled(LinkId link, TableHandle h, const Filter* filter, uint16_t key,
                              bool ascending);
// tblSelectBlockCompiled with the first `prefix` segments of key `key`
// pinned to their values in `rec` (`size` bytes, as for tblBrowse): the
// blocks hold only records that agree with rec in them. Statuses as
// tblSelectBlockCompiled; HOST_BAD_ARGUMENT for a null rec or a prefix out
// of range.
Status tblSelectBlockPinned(LinkId link, TableHandle h, const Filter* filter, uint16_t key,
                            bool ascending, const void* rec, size_t size, int prefix);
Status tblFilterCountCompiled(LinkId link, TableHandle h, const Filter* filter, uint32_t* count);
Status tblFilterDeleteCompiled(LinkId link, TableHandle h, const Filter* filter);

}  // namespace host

#endif  // HOST_BROWSE_H
