// The row set and column set lines of a run (set_store.h).
#include "set_store.h"

#include <cassert>

namespace qxgen::work {
namespace {

constexpr char kSelectFailed[] = "SQL SELECT error: %s  ";

// Steps `st` to its end, reading each row into one buffer of `t` for
// `each`.
host::Status EachOf(WorkDb& db, Statement& st, const WorkTable& t, const EachRow& each) {
  RowBuffer row(t);
  for (;;) {
    const int r = db.Step(st);
    if (r == kDone) return host::VIEW_OK;
    if (r != kRow) return r;
    row.Read(st.get());
    const host::Status s = each(row);
    if (s != 0) return s;
  }
}

// Steps `st` to its end, appending each row to `out`.
host::Status AppendAll(WorkDb& db, Statement& st, const WorkTable& t, std::vector<RowBuffer>* out) {
  for (;;) {
    const int r = db.Step(st);
    if (r == kDone) return host::VIEW_OK;
    if (r != kRow) return r;
    out->emplace_back(t);
    out->back().Read(st.get());
  }
}

// QXCOLD's lines of FUNCTION `function` to 8 (`range`) or of FUNCTION
// `function`, of set `colSetId` (every set when empty), `tail` ordering or
// limiting them, appended to `out`.
host::Status ReadColumnsOfFunction(WorkDb& db, const WorkTable& cold, const std::string& colSetId,
                                   bool range, int32_t function, const char* tail,
                                   std::vector<RowBuffer>* out) {
  assert(db.IsOpen() && (colSetId.empty() || colSetId.size() == 12));
  const std::string setClause = colSetId.empty() ? std::string() : " AND COLSETID = ?";
  Statement q;
  host::Status s = db.Prepare(std::string("SELECT * FROM QXCOLD WHERE FUNCTION ") +
                                  (range ? ">= ? AND FUNCTION <= 8" : "= ?") + setClause + tail,
                              &q, kSelectFailed);
  if (host::isError(s)) return s;
  s = db.BindInt(q, 1, function);
  if (!host::isError(s) && !colSetId.empty())
    s = db.BindText(q, 2, colSetId.data(), colSetId.size());
  if (host::isError(s)) return s;
  return AppendAll(db, q, cold, out);
}

}  // namespace

host::Status ReadRowSet(WorkDb& db, const WorkTable& rowd, std::vector<RowBuffer>* out) {
  assert(db.IsOpen() && out != nullptr);
  Statement q;
  const host::Status s =
      db.Prepare("SELECT * FROM QXROWD ORDER BY SEQNO", &q, "SQL SELECT error: %s\n");
  if (s != 0) return s;
  return AppendAll(db, q, rowd, out);
}

host::Status ForEachRow(WorkDb& db, const WorkTable& rowd, const EachRow& each) {
  assert(db.IsOpen());
  Statement q;
  const host::Status s = db.Prepare("SELECT * FROM QXROWD ORDER BY SEQNO", &q, kSelectFailed);
  if (s != 0) return s;
  return EachOf(db, q, rowd, each);
}

host::Status ForEachListRow(WorkDb& db, const WorkTable& rowd, const EachRow& each) {
  assert(db.IsOpen());
  Statement q;
  const host::Status s =
      db.Prepare("SELECT * FROM QXROWD WHERE TYPE = 1 ORDER BY SEQNO", &q, kSelectFailed);
  if (s != 0) return s;
  return EachOf(db, q, rowd, each);
}

host::Status ReadRowOfSeq(WorkDb& db, const WorkTable& rowd, int32_t seq,
                          std::vector<RowBuffer>* out) {
  assert(db.IsOpen());
  Statement q;
  host::Status s = db.Prepare("SELECT * FROM QXROWD WHERE SEQNO = ?", &q, kSelectFailed);
  if (host::isError(s)) return s;
  s = db.BindInt(q, 1, seq);
  if (host::isError(s)) return s;
  return AppendAll(db, q, rowd, out);
}

host::Status FirstSeqOfRowId(WorkDb& db, const std::string& rowId, int32_t* seq) {
  assert(db.IsOpen() && rowId.size() == 12);
  Statement q;
  host::Status s = db.Prepare("SELECT SEQNO FROM QXROWD WHERE ROWID = ? ORDER BY SEQNO LIMIT 1", &q,
                              kSelectFailed);
  if (s == 0) s = db.BindText(q, 1, rowId.data(), rowId.size());
  if (s != 0) return s;
  const int r = db.Step(q);
  if (r == kRow) *seq = ColumnInt32(q.get(), 0);
  return r == kRow || r == kDone ? host::VIEW_OK : static_cast<host::Status>(r);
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

host::Status ForEachColumnOfSet(WorkDb& db, const WorkTable& cold, const std::string& colSetId,
                                const EachRow& each) {
  assert(db.IsOpen() && colSetId.size() == 12);
  Statement q;
  host::Status s =
      db.Prepare("SELECT * FROM QXCOLD WHERE COLSETID = ? ORDER BY COLID", &q, kSelectFailed);
  if (s == 0) s = db.BindText(q, 1, colSetId.data(), colSetId.size());
  if (s != 0) return s;
  return EachOf(db, q, cold, each);
}

host::Status ForEachPrintableColumn(WorkDb& db, const WorkTable& cold, const std::string& colSetId,
                                    const EachRow& each) {
  assert(db.IsOpen() && (colSetId.empty() || colSetId.size() == 12));
  std::string sql = "SELECT * FROM QXCOLD WHERE FUNCTION > 0";
  if (!colSetId.empty()) sql += " AND COLSETID = ?";
  sql += " ORDER BY COLSETID, COLID";
  Statement q;
  host::Status s = db.Prepare(sql, &q, kSelectFailed);
  if (s != 0) return s;
  if (!colSetId.empty()) {
    s = db.BindText(q, 1, colSetId.data(), colSetId.size());
    if (s != 0) return s;
  }
  return EachOf(db, q, cold, each);
}

host::Status ReadLedgerColumns(WorkDb& db, const WorkTable& cold, const std::string& colSetId,
                               std::vector<RowBuffer>* out) {
  return ReadColumnsOfFunction(db, cold, colSetId, true, 1, " ORDER BY COLID", out);
}

host::Status ReadOneCalculatedColumn(WorkDb& db, const WorkTable& cold, const std::string& colSetId,
                                     std::vector<RowBuffer>* out) {
  return ReadColumnsOfFunction(db, cold, colSetId, false, 9, " LIMIT 1", out);
}

host::Status ForEachColumnSetId(WorkDb& db,
                                const std::function<host::Status(std::string_view id)>& each) {
  assert(db.IsOpen());
  Statement q;
  const host::Status s =
      db.Prepare("SELECT DISTINCT COLSETID FROM QXCOLD ORDER BY COLSETID", &q, kSelectFailed);
  if (s != 0) return s;
  for (;;) {
    const int r = db.Step(q);
    if (r == kDone) return host::VIEW_OK;
    if (r != kRow) return r;
    char id[12];
    ColumnText(q.get(), 0, id, sizeof id);
    const host::Status e = each(std::string_view(id, sizeof id));
    if (e != 0) return e;
  }
}

}  // namespace qxgen::work
