// The one filter delete of every layer kind (filter_delete.h).
#include "filter_delete.h"

#include "field_info.h"
#include "host/roto.h"
#include "hostmap.h"
#include "notify.h"
#include "table_layer.h"

namespace tmpl {

host::Status FilterDeleteRun(ViewInstance* v, FilterDeleteKind kind, intptr_t extra,
                             const std::function<host::Status()>& body) {
  const bool own = kind == FilterDeleteKind::kOwnRecords;
  host::Status s = fileTransBegin(v);
  if (host::isError(s)) return mapDatabaseError(v->wLinkNo, s);
  // Only own records fire RECORD_DELETING; a refusal there makes s an error, so the body is
  // skipped and the rollback below runs with nothing deleted.
  if (own) s = NotifyFire(v, host::RECORD_DELETING, host::OP_FILTER_DELETE, extra);
  if (!host::isError(s)) s = host::mergeStatus(s, body());
  // RECORD_DELETED fires after the body has deleted; its refusal turns s into an error, and the
  // rollback below undoes the body's deletes.
  if (own && !host::isError(s))
    s = host::mergeStatus(s, NotifyFire(v, host::RECORD_DELETED, host::OP_FILTER_DELETE, extra));
  if (!host::isError(s)) {
    const host::Status c = fileTransCommit(v);
    if (host::isError(c)) s = mapDatabaseError(v->wLinkNo, c);
  } else {
    fileTransRollback(v);
  }
  if (!own) return s;
  // Reached on success and on failure alike, so the record state is cleared even after a rollback.
  BrowseReset(v);
  v->locked = false;
  v->located = false;
  v->verified = false;
  ClearChange(v);
  return s;
}

}  // namespace tmpl
