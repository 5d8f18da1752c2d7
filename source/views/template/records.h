// Record operations: read by key (with or without lock), existence,
// insert, update, delete and unlock of the current record of a
// view instance's first stored table.
//
// Each operation checks the caller's right first (CheckRights, message
// 32708 and VIEW_NO_RIGHTS when it is missing), brackets its writes in a
// nested transaction of the link (table_layer.h) so that writes a view
// makes from hooks and subscribers belong to the same transaction, fires
// the record notifications (RECORD_RETRIEVED, RECORD_WRITTEN,
// RECORD_DELETING, RECORD_DELETED) and leaves the instance's flags in a
// defined state. Database statuses are mapped for the link before they are
// returned; every failure is reported once, where it happens.
//
// After a successful read or insert the record is `located` and `locked`:
// update and delete write it at once. A failed operation leaves the record
// image as the caller made it, so a failed insert can be corrected and
// tried again.
//
// Updates and deletes carry an entity-tag check: when the record image
// holds an audit stamp (from a read, a fetch, an insert or a put of the
// entity tag), the stored record's stamp must still be the same, else
// another writer changed the record since and the update or delete is
// refused (message 32713, VIEW_STALE_RECORD) without writing or deleting
// anything.
#ifndef TEMPLATE_RECORDS_H
#define TEMPLATE_RECORDS_H

#include <cstddef>
#include <cstdint>

#include "descriptor.h"
#include "host/roto.h"
#include "host/status.h"
#include "instance.h"

namespace tmpl {

// The four audit fields of the first stored table (AUDTDATE, AUDTTIME,
// AUDTUSER, AUDTORG), found by name; a table without all four has no
// stamp (count 0).
struct Stamp {
  const host::FieldEntry* fields[4];
  int count;
  size_t bytes;
};
Stamp FindStamp(const ViewDescriptor& d);

// True when `image` carries no stamp: the view has none, or the record was
// never read, fetched or written (no audit date in it).
bool StampEmpty(const Stamp& st, const unsigned char* image);

// The stale-update message: the record was changed by someone else.
inline constexpr int32_t kMsgStaleRecord = 32713;

// Operations 14 (lock false) and 34 (lock true): reads the record whose key
// (the key of table calls) the image holds. Success: located and locked,
// the calculated-fields hook, RECORD_RETRIEVED (info: the operation), the
// changed marks cleared, verified 0, filter-select mode off. A failure
// (119 not found, ...) leaves located 0 and the image and marks as they
// were. In every case the browse position is reset.
host::Status xxxRead(ViewInstance* v, bool lock);

// Operation 11: *exists = 1 when a record with the image's key exists,
// else 0 (status 0 also for a missing record). The browse position is
// reset and located = *exists.
host::Status genExists(ViewInstance* v, int32_t* exists);

// Operation 15: inserts the record image in a transaction of its own
// level; RECORD_WRITTEN (info 15) before the commit; a subscriber's error
// rolls the insert back. Success: located, locked, changes cleared.
// Failure (127 duplicate key, ...): rolled back, nothing marked written.
host::Status genInsert(ViewInstance* v);
host::Status xxxInsert(ViewInstance* v);

// Operation 16: writes the record image over the stored record with its
// key. A record that is not located and locked by this instance is first
// re-positioned by key. Entity-tag check as above. RECORD_WRITTEN (info
// 16). Success: changes cleared.
host::Status genUpdate(ViewInstance* v);
// Views flagged kViewStampOnUpdate stamp LASTMNBY and DATELASTMN first
// (stamps.h), even when no field changed; then genUpdate.
host::Status xxxUpdate(ViewInstance* v);

// Operation 17: in one transaction the view's before-delete hook (an
// error vetoes; what it writes goes with the record), the entity-tag check
// as above, RECORD_DELETING (an error from a subscriber stops the delete),
// the delete of the record with the image's key, RECORD_DELETED; any
// error rolls it all back. Success: located 0, verified 0, changes
// cleared.
host::Status genDelete(ViewInstance* v);

// The delete of operation 17 with `body` in place of the record delete
// (DeleteBody): rights, and in one transaction the before-delete hook, the
// entity-tag check, RECORD_DELETING, body, RECORD_DELETED. Layers that
// delete more than the record (a header and its lines) pass their own
// body, which a stale record never reaches.
host::Status DeleteWith(ViewInstance* v, host::Status (*body)(ViewInstance* v));

// The table part of a delete: re-position when the record is not located
// and locked, then the host's delete.
host::Status DeleteBody(ViewInstance* v);

// Ends a write's transaction level (opened with fileBegin or
// fileTransBegin): commit when `s` is no error, else roll back. A failed
// commit already left nothing behind on the link, so it is not followed by
// a rollback. Returns `s` merged with the ending's status, mapped for the
// link.
host::Status EndWrite(ViewInstance* v, host::Status s);

// Operation 35: the host's unlock of the current record; locked 0.
host::Status genUnlock(ViewInstance* v);

// Adapters from the request record (rotoEntry's operation table).
host::Status OpExists(const ViewDescriptor& d, ViewInstance* v, host::RotoRequest* r, int32_t);
host::Status OpRead(const ViewDescriptor& d, ViewInstance* v, host::RotoRequest* r, int32_t);
host::Status OpReadLock(const ViewDescriptor& d, ViewInstance* v, host::RotoRequest* r, int32_t);
host::Status OpInsert(const ViewDescriptor& d, ViewInstance* v, host::RotoRequest* r, int32_t);
host::Status OpUpdate(const ViewDescriptor& d, ViewInstance* v, host::RotoRequest* r, int32_t);
host::Status OpDelete(const ViewDescriptor& d, ViewInstance* v, host::RotoRequest* r, int32_t);
host::Status OpUnlock(const ViewDescriptor& d, ViewInstance* v, host::RotoRequest* r, int32_t);

}  // namespace tmpl

#endif  // TEMPLATE_RECORDS_H
