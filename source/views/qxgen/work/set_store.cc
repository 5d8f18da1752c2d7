// The row set and column set lines of a run (set_store.h).
#include "set_store.h"

#include <cassert>

namespace qxgen::work {

host::Status ReadRowSet(WorkDb& db, const WorkTable& rowd, std::vector<RowBuffer>* out) {
  assert(db.IsOpen() && out != nullptr);
  Statement q;
  const host::Status s =
      db.Prepare("SELECT * FROM QXROWD ORDER BY SEQNO", &q, "SQL SELECT error: %s\n");
  if (s != 0) return s;
  for (;;) {
    const int r = db.Step(q);
    if (r == kDone) return host::VIEW_OK;
    if (r != kRow) return r;
    out->emplace_back(rowd);
    out->back().Read(q.get());
  }
}

host::Status ForEachColumnId(WorkDb& db, const std::string& colSetId,
                             const std::function<host::Status(std::string_view code)>& each) {
  assert(db.IsOpen() && colSetId.size() == 12);
  Statement st;
  host::Status s = db.Prepare("SELECT COLID FROM QXCOLD WHERE COLSETID = ? ORDER BY COLID", &st,
                              "SQL SELECT error: %s\n");
  if (s != 0) return s;
  s = db.BindText(st, 1, colSetId.data(), colSetId.size());
  if (s != 0) return s;
  for (;;) {
    const int r = db.Step(st);
    if (r == kDone) return host::VIEW_OK;
    if (r != kRow) return r;
    char code[3];
    ColumnText(st.get(), 0, code, sizeof code);
    const host::Status e = each(std::string_view(code, sizeof code));
    if (e != 0) return e;
  }
}

host::Status ColumnSetHasLines(WorkDb& db, const std::string& colSetId, bool* loaded) {
  assert(db.IsOpen() && colSetId.size() == 12);
  *loaded = false;
  Statement st;
  host::Status s =
      db.Prepare("SELECT 1 FROM QXCOLD WHERE COLSETID = ? LIMIT 1", &st, "SQL SELECT error: %s\n");
  if (s != 0) return s;
  s = db.BindText(st, 1, colSetId.data(), colSetId.size());
  if (s != 0) return s;
  const int r = db.Step(st);
  if (r != kRow && r != kDone) return r;
  *loaded = r == kRow;
  return host::VIEW_OK;
}

}  // namespace qxgen::work
