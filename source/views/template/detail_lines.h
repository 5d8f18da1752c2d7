// What the detail layer's parts share (detail_layer.cc, detail_lines.cc,
// detail_records.cc, detail_post.cc): the line cache of an instance, the
// header key's share of key 0, the two revision lists, the post log, and
// the operation handlers the layer's dispatch table (detail_layer.cc)
// names. Private to the detail layer: only its own files include it.
//
// Map: the state; keys and line numbers; the lists; the header key; the
// entity tag of a pending update; the post log; shared steps; the handlers
// of detail_records.cc and detail_post.cc.
#ifndef TEMPLATE_DETAIL_LINES_H
#define TEMPLATE_DETAIL_LINES_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "descriptor.h"
#include "host/filter.h"
#include "host/revlist.h"
#include "host/roto.h"
#include "host/status.h"
#include "instance.h"

namespace tmpl {

// --- the state ---------------------------------------------------------------------------

// One change a joined post moved into the table: what to put back into the
// pending lines should the caller's transaction be rolled back.
struct LoggedChange {
  uint16_t kind;                      // host::kRevInsert / kRevUpdate / kRevDelete
  std::vector<unsigned char> after;   // the line as written
  std::vector<unsigned char> before;  // the stored line before the change
};

struct DetailState {
  int32_t hasRevisions = 0;         // the line cache is in use
  host::RevListId outerList = 0;    // over the table
  host::RevListId innerList = 0;    // pending changes over outerList
  uint16_t headerPrefixSegs = 0;    // key segments fixed by the header
  uint16_t newLineMode = 0;         // 0, 1 (at the top) or 3 (after a line)
  host::Status commitStatus = 0;    // first error of a commit's notifications
  std::vector<unsigned char> work;  // spare images for commits and walks
  std::vector<unsigned char> before;
  std::vector<LoggedChange> postLog;  // changes of the last joined post
  uint32_t postLevel = 0;             // the link's id of that post's transaction level
  bool browsed = false;               // a browse was asked for
  host::Status browseFailed = 0;      // its filter did not compile (mapped)
  bool walkMatched = false;           // table walk: a line of the header was seen
};

namespace dtl {

// The detail state of `v`, or nullptr when `v` is null, not a detail
// instance, or has none (before open, after close).
DetailState* State(const ViewInstance* v);

// The length of the first stored table's record image.
size_t RecordSize(const ViewInstance* v);

// --- keys and line numbers ---------------------------------------------------------------

// The header's share of key 0: its segment count less the line number (0
// for a view without keys).
int32_t HeaderSegments(const ViewDescriptor& d);

// View field of the line number (the last segment of key 0).
int32_t SeqnoField(const ViewDescriptor& d);

// True when the current order begins with the header key: key 0, or a key
// whose first segments are key 0's without its last.
bool OrderHasHeaderPrefix(const ViewInstance* v);

// True when a header view is composed into slot 0.
bool HeaderAttached(const ViewInstance* v);

// True when the lines are numbered: the last segment of key 0 is a 32-bit
// line number. Lines keyed by a code of their own (a column letter) are
// not numbered, and a new line gets no number.
bool LinesNumbered(const ViewDescriptor& d);

// The line number of record image `image` (0 for lines not numbered).
int32_t GetSeqno(const ViewInstance* v, const unsigned char* image);

// Sets the line number of record image `image` to n (nothing for lines
// not numbered).
void SetSeqno(const ViewInstance* v, unsigned char* image, int32_t n);

// Writes the lowest (or highest) value of the last key-0 segment into the
// key image `key`: the line number's bound for numbered lines, else the
// lowest (highest) bytes of the field, never past its end.
void SetLineBound(const ViewInstance* v, unsigned char* key, bool lowest);

// True when record images a and b hold the same header key.
bool SameHeaderKey(const ViewInstance* v, const unsigned char* a, const unsigned char* b);

// True when view field n is one of the header key fields.
bool IsHeaderKeyField(const ViewInstance* v, int32_t n);

// Posts the out-of-memory error for the current operation and answers
// VIEW_NO_MEMORY.
host::Status NoMemory(ViewInstance* v);

// --- the lists ---------------------------------------------------------------------------

// Posts a list's error as a database error and returns `status`; 0 and
// VIEW_SKIP pass silently. `list` 0: no list to ask for the detail.
host::Status LineCacheError(ViewInstance* v, host::RevListId list, host::Status status);

// The list-creation failure: the error block's status (HOST_BAD_HANDLE
// when it has none), posted and answered (not mapped).
host::Status CreateFailed(ViewInstance* v, const host::RevListError& err);

// The mode switch the pseudo-field words ask for (0 or 1).
int ModeSwitch(const ViewInstance* v);

// Recomputes st->headerPrefixSegs from the current order and pins both
// lists to it.
void RevisionScope(ViewInstance* v, DetailState* st);

// Makes st->outerList, the list over the first stored table in the current
// order (key 0 numbered by the line step). 0, or the creation failure
// posted (CreateFailed; the list stays 0).
host::Status LoadOuter(ViewInstance* v, DetailState* st);

// A fresh inner list over the outer one (only with the line cache; else 0
// and nothing). 0, or the creation failure posted.
host::Status RevisionInnerCreate(ViewInstance* v, DetailState* st);

// Drops the pending lines: the inner list is freed (with the line cache).
void RevisionInnerCancel(DetailState* st);

// Drops the pending lines and the post log, and starts a fresh inner list
// (RevisionInnerCreate's status).
host::Status DropPending(ViewInstance* v, DetailState* st);

// The list reads and writes go through: the inner list with the cache,
// else the outer list (the table).
host::RevListId ReadList(const DetailState* st);

// Frees both lists; both are 0 afterwards.
void FreeLists(DetailState* st);

// --- the header key ----------------------------------------------------------------------

// Copies the attached header's current key values into the record (nothing
// without a header or when the order does not begin with the header key).
// 0 or the merged warnings of the header's gets; the header's first error
// at once.
host::Status GetHeaderKey(ViewInstance* v);

// The header whose lines a walk under filter `f` takes: when the order
// begins with the header key and `f` fixes every header key segment to one
// value (a top-level "=" each), writes those values into `record` (an
// image of the first stored table), so that the walk keeps to the header
// the filter names rather than the record's; otherwise changes nothing.
void FilterHeaderKey(const ViewInstance* v, const host::Filter* f, unsigned char* record);

// --- the entity tag of a pending update or delete ----------------------------------------

// True when `line` (a pending update as the user made it) carries an audit
// stamp other than `stored`'s: another writer changed the line after it
// was read. A line without a stamp (never read from the table) passes.
bool StaleLine(const ViewInstance* v, const unsigned char* line, const unsigned char* stored);

// Empties the audit date of `line`, which marks it as never read.
void ClearReadStamp(const ViewInstance* v, unsigned char* line);

// Posts the stale-record message (kMsgStaleRecord) for a line another
// writer changed since it was read; answers VIEW_STALE_RECORD.
host::Status StaleLineRefused(ViewInstance* v);

// The entity tag of a line delete into the pending lines: the line under
// the record's key, as it reads through the pending lines (into st->work),
// must carry the stamp the record carries (StaleLine). 0 when it does,
// when the record carries no stamp, or when there is no such line (the
// delete answers that); StaleLineRefused when another writer changed the
// line since it was read; a list error posted and mapped.
host::Status CheckLineTag(ViewInstance* v, DetailState* st);

// --- the post log ------------------------------------------------------------------------

// After a post that joined its caller's transaction: once the link says
// how the post's level ended, either the changes are in the table
// (committed: the log goes) or they are not (rolled back: they become
// pending lines again). While the caller's transaction is open the log is
// kept. A level the link no longer remembers ended long ago; it is taken
// as committed, the common end of a header's write. `st` may be nullptr
// (nothing to do). 0, or the first list error posted (the log goes all
// the same).
host::Status CheckPostLog(ViewInstance* v, DetailState* st);

// --- shared steps ------------------------------------------------------------------------

// A write (insert, update or delete by `op`) into the pending lines: the
// right, the record's verification (not for a delete; a delete's entity
// tag instead, CheckLineTag), the list call, the notification. An inserted
// line carries no read stamp. A duplicate key on insert is answered mapped
// without a message; other list errors are posted and mapped. The record
// stays as the caller made it on failure.
host::Status CacheWrite(ViewInstance* v, DetailState* st, int32_t op);

// Key k becomes the order (OrderBody); k the current key: 0, nothing else;
// k outside the view's keys: the key-index error posted, VIEW_BAD_KEY. The
// lists of a detail instance follow the order: they are made again, and
// the pending lines and the post log are dropped. The order's status, or a
// list-creation failure posted and mapped.
host::Status DtlOrderTo(ViewInstance* v, int32_t k);

// --- the handlers of detail_records.cc ---------------------------------------------------
// Each is an OpHandler of the dispatch table (detail_layer.cc). Without the
// line cache (no state, open flag 0x40 or 0x80) read, exists, the writes
// and the fetches hand over to the template's own operation.

// Read and read-lock: the rights first; then the line under the record's
// key, through the pending lines, into the image (calculated fields,
// RECORD_RETRIEVED, change marks cleared, located and locked); the browse
// position is reset. DB_NOT_FOUND when there is none (not located, image
// as it was); a list error posted and mapped.
host::Status DtlRead(const ViewDescriptor& d, ViewInstance* v, host::RotoRequest* r, int32_t size);

// Exists: 1 or 0 into lpArg1 (32-bit; nullptr: VIEW_BAD_SIZE) as a line
// under the record's key is there through the pending lines, and located
// set to match; the browse position is reset. 0, or a list error posted
// and mapped.
host::Status DtlExists(const ViewDescriptor& d, ViewInstance* v, host::RotoRequest* r,
                       int32_t size);

// Insert, update and delete (by r->op): CacheWrite.
host::Status DtlWrite(const ViewDescriptor& d, ViewInstance* v, host::RotoRequest* r, int32_t size);

// Fetch, fetch-lock and filter fetch: the next line of the current header
// that passes the browse filter, in the browse's direction (no browse yet:
// refused, view_browse.h RefuseFetchWithoutBrowse; a browse whose filter
// did not compile: its status again). A filter fetch passes over the line the record stood on.
// Without the line cache the template's fetch walks the table pinned to the header key; a line of
// another header met after the header's own ends the walk. A line delivered is left as a read
// leaves it; VIEW_END at the end (the image as it was); a list or filter error posted and mapped.
host::Status DtlFetch(const ViewDescriptor& d, ViewInstance* v, host::RotoRequest* r, int32_t size);

// Browse (18: OpBrowse) and filter select (-10052: filter-select mode
// unless lField bit 1, DtlOrderTo(lParam), genBrowse(lpArg1, lField bit
// 0)). The outcome is kept for the line walk: a browse was asked for, and
// the status of a filter that did not compile.
host::Status DtlBrowse(const ViewDescriptor& d, ViewInstance* v, host::RotoRequest* r,
                       int32_t size);

// --- the handlers of detail_post.cc ------------------------------------------------------

// Record clear (-10200) and generation (-10201, selector lField & 3): the
// template's record initialisation; in key-0 order a generated line gets a
// number after the current line (between it and the next, or kLineStep
// after the last) or at the top; a selector that inserts writes the line
// (CacheWrite with the cache). No whole number left: kMsgNoLineRoom
// posted, VIEW_CHECK_FAILED mapped, the line number left at the current
// line's.
host::Status DtlGenerate(const ViewDescriptor& d, ViewInstance* v, host::RotoRequest* r,
                         int32_t size);

// Post (level 1) and revision post (level lParam): REVISION_POSTING, every
// pending change into the table in one transaction level (joined with the
// caller's), REVISION_COMMITTED_RECORD for each, REVISION_POSTED. A post
// that joined an open transaction keeps its log (CheckPostLog). On any
// failure the level is rolled back and the lines stay pending; an update
// or a delete of a line another writer changed since it was read answers
// VIEW_STALE_RECORD (kMsgStaleRecord).
host::Status DtlPost(const ViewDescriptor& d, ViewInstance* v, host::RotoRequest* r, int32_t size);

// Cancel (level 1) and revision cancel (level lParam): at a level of 0 or
// more the pending lines and the post log go; the header's key is copied
// into the record, a fresh inner list made, REVISION_CANCELLED fired and
// the record cleared. The first error of these steps (a list's mapped).
host::Status DtlCancel(const ViewDescriptor& d, ViewInstance* v, host::RotoRequest* r,
                       int32_t size);

// Revision unposted: DetailPendingCount into lpArg1 (32-bit; nullptr:
// VIEW_BAD_SIZE).
host::Status DtlUnposted(const ViewDescriptor& d, ViewInstance* v, host::RotoRequest* r,
                         int32_t size);

// Revision rekey (-10104; nothing without the line cache): lParam must be
// the length of the header key part of the record (else TRANS_TOO_DEEP,
// posted); only a move (lField & 0xF0 == 0x10) acts. The lines of the old
// header key lpArg1, from the current line on, become pending lines of the
// new key lpArg2 (in their order) in a fresh inner list over the table,
// and the record takes the new key. A list error: posted, mapped, nothing
// changed.
host::Status DtlRekey(const ViewDescriptor& d, ViewInstance* v, host::RotoRequest* r, int32_t size);

}  // namespace dtl
}  // namespace tmpl

#endif  // TEMPLATE_DETAIL_LINES_H
