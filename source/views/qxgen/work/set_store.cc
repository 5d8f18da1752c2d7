// The row set and column set lines of a run (set_store.h).
#include "set_store.h"

#include <cassert>

namespace qxgen::work {
namespace {

// This is the usual prepare failure message. ReadRowSet, ForEachColumnId and ColumnSetHasLines
// post the "\n" form instead.
constexpr char kSelectFailed[] = "SQL SELECT error: %s  ";

// Steps `st` to its end, reading each row into one buffer of `t` for
// `each`.
host::Status EachOf(WorkDb& db, Statement& st, const WorkTable& t, const EachRow& each) {
  // One buffer is refilled for each row. A callback that needs a row after it returns must copy
  // it.
  RowBuffer row(t);
  // A warning from `each` goes on to the next row and is answered at the end.
  host::RunningStatus s;
  for (;;) {
    const int r = db.Step(st);
    if (r == kDone) return s;
    // A step error answers SQLite's code rather than the merged status, so earlier warnings from
    // `each` are not part of that answer.
    if (r != kRow) return r;
    row.Read(st.get());
    if (!s.Ok(each(row))) return s;
  }
}

// Steps `st` to its end, appending each row to `out`.
host::Status AppendAll(WorkDb& db, Statement& st, const WorkTable& t, std::vector<RowBuffer>* out) {
  // Each row gets its own buffer, built for `t` and then read, so `out` can hold them all. The end
  // of the rows answers 0, and the callers merge it into their prepare and bind status.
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
  // For example, `range` true, FUNCTION 1, a set and " ORDER BY COLID" build: SELECT * FROM QXCOLD
  // WHERE FUNCTION >= ? AND FUNCTION <= 8 AND COLSETID = ? ORDER BY COLID.
  const std::string setClause = colSetId.empty() ? std::string() : " AND COLSETID = ?";
  Statement q;
  host::RunningStatus s;
  // Parameter 2 exists only when a set is named, which is why its bind is skipped for an empty
  // `colSetId`.
  if (!s.Ok(db.Prepare(std::string("SELECT * FROM QXCOLD WHERE FUNCTION ") +
                           (range ? ">= ? AND FUNCTION <= 8" : "= ?") + setClause + tail,
                       &q, kSelectFailed)) ||
      !s.Ok(db.BindInt(q, 1, function)) ||
      (!colSetId.empty() && !s.Ok(db.BindText(q, 2, colSetId.data(), colSetId.size()))))
    return s;
  return s.Merge(AppendAll(db, q, cold, out));
}

}  // namespace

host::Status ReadRowSet(WorkDb& db, const WorkTable& rowd, std::vector<RowBuffer>* out) {
  assert(db.IsOpen() && out != nullptr);
  Statement q;
  host::RunningStatus s;
  // This query posts the "\n" form of the prepare message, unlike the walks below.
  if (!s.Ok(db.Prepare("SELECT * FROM QXROWD ORDER BY SEQNO", &q, "SQL SELECT error: %s\n")))
    return s;
  return s.Merge(AppendAll(db, q, rowd, out));
}

host::Status ForEachRow(WorkDb& db, const WorkTable& rowd, const EachRow& each) {
  assert(db.IsOpen());
  Statement q;
  host::RunningStatus s;
  if (!s.Ok(db.Prepare("SELECT * FROM QXROWD ORDER BY SEQNO", &q, kSelectFailed))) return s;
  return s.Merge(EachOf(db, q, rowd, each));
}

host::Status ForEachListRow(WorkDb& db, const WorkTable& rowd, const EachRow& each) {
  assert(db.IsOpen());
  Statement q;
  host::RunningStatus s;
  if (!s.Ok(db.Prepare("SELECT * FROM QXROWD WHERE TYPE = 1 ORDER BY SEQNO", &q, kSelectFailed)))
    return s;
  return s.Merge(EachOf(db, q, rowd, each));
}

host::Status ReadRowOfSeq(WorkDb& db, const WorkTable& rowd, int32_t seq,
                          std::vector<RowBuffer>* out) {
  assert(db.IsOpen());
  Statement q;
  host::RunningStatus s;
  if (!s.Ok(db.Prepare("SELECT * FROM QXROWD WHERE SEQNO = ?", &q, kSelectFailed)) ||
      !s.Ok(db.BindInt(q, 1, seq)))
    return s;
  return s.Merge(AppendAll(db, q, rowd, out));
}

host::Status FirstSeqOfRowId(WorkDb& db, const std::string& rowId, int32_t* seq) {
  assert(db.IsOpen() && rowId.size() == 12);
  Statement q;
  host::RunningStatus s;
  if (!s.Ok(db.Prepare("SELECT SEQNO FROM QXROWD WHERE ROWID = ? ORDER BY SEQNO LIMIT 1", &q,
                       kSelectFailed)) ||
      !s.Ok(db.BindText(q, 1, rowId.data(), rowId.size())))
    return s;
  // One step is enough because of LIMIT 1. A row sets *seq. The end leaves *seq as the caller gave
  // it, and any other result is merged as SQLite's code.
  const int r = db.Step(q);
  if (r == kRow) *seq = ColumnInt32(q.get(), 0);
  return s.Merge(r == kRow || r == kDone ? host::VIEW_OK : static_cast<host::Status>(r));
}

host::Status ForEachColumnId(WorkDb& db, const std::string& colSetId,
                             const std::function<host::Status(std::string_view code)>& each) {
  assert(db.IsOpen() && colSetId.size() == 12);
  Statement st;
  host::RunningStatus s;
  if (!s.Ok(db.Prepare("SELECT COLID FROM QXCOLD WHERE COLSETID = ? ORDER BY COLID", &st,
                       "SQL SELECT error: %s\n")) ||
      !s.Ok(db.BindText(st, 1, colSetId.data(), colSetId.size())))
    return s;
  // A warning from `each` goes on to the next column and is answered at the end.
  for (;;) {
    const int r = db.Step(st);
    if (r == kDone) return s;
    if (r != kRow) return r;
    // COLID is read as exactly 3 bytes with no terminator. The view handed to `each` points into
    // this stack array and is valid only during the call.
    char code[3];
    ColumnText(st.get(), 0, code, sizeof code);
    if (!s.Ok(each(std::string_view(code, sizeof code)))) return s;
  }
}

host::Status ColumnSetHasLines(WorkDb& db, const std::string& colSetId, bool* loaded) {
  assert(db.IsOpen() && colSetId.size() == 12);
  *loaded = false;
  Statement st;
  host::RunningStatus s;
  if (!s.Ok(db.Prepare("SELECT 1 FROM QXCOLD WHERE COLSETID = ? LIMIT 1", &st,
                       "SQL SELECT error: %s\n")) ||
      !s.Ok(db.BindText(st, 1, colSetId.data(), colSetId.size())))
    return s;
  const int r = db.Step(st);
  // On a step error *loaded stays false and SQLite's code is answered.
  if (r != kRow && r != kDone) return r;
  *loaded = r == kRow;
  return s;
}

host::Status ForEachColumnOfSet(WorkDb& db, const WorkTable& cold, const std::string& colSetId,
                                const EachRow& each) {
  assert(db.IsOpen() && colSetId.size() == 12);
  Statement q;
  host::RunningStatus s;
  if (!s.Ok(db.Prepare("SELECT * FROM QXCOLD WHERE COLSETID = ? ORDER BY COLID", &q,
                       kSelectFailed)) ||
      !s.Ok(db.BindText(q, 1, colSetId.data(), colSetId.size())))
    return s;
  return s.Merge(EachOf(db, q, cold, each));
}

host::Status ForEachPrintableColumn(WorkDb& db, const WorkTable& cold, const std::string& colSetId,
                                    const EachRow& each) {
  assert(db.IsOpen() && (colSetId.empty() || colSetId.size() == 12));
  std::string sql = "SELECT * FROM QXCOLD WHERE FUNCTION > 0";
  // Without a set the query covers every set, and the COLSETID, COLID order groups each set's
  // lines together.
  if (!colSetId.empty()) sql += " AND COLSETID = ?";
  sql += " ORDER BY COLSETID, COLID";
  Statement q;
  host::RunningStatus s;
  if (!s.Ok(db.Prepare(sql, &q, kSelectFailed)) ||
      (!colSetId.empty() && !s.Ok(db.BindText(q, 1, colSetId.data(), colSetId.size()))))
    return s;
  return s.Merge(EachOf(db, q, cold, each));
}

host::Status ReadLedgerColumns(WorkDb& db, const WorkTable& cold, const std::string& colSetId,
                               std::vector<RowBuffer>* out) {
  // FUNCTION from 1 up to 8 inclusive, in COLID order.
  return ReadColumnsOfFunction(db, cold, colSetId, true, 1, " ORDER BY COLID", out);
}

host::Status ReadOneCalculatedColumn(WorkDb& db, const WorkTable& cold, const std::string& colSetId,
                                     std::vector<RowBuffer>* out) {
  // FUNCTION exactly 9 with LIMIT 1 and no ORDER BY, so the query does not fix which calculated
  // column is returned when a set has several.
  return ReadColumnsOfFunction(db, cold, colSetId, false, 9, " LIMIT 1", out);
}

host::Status ForEachColumnSetId(WorkDb& db,
                                const std::function<host::Status(std::string_view id)>& each) {
  assert(db.IsOpen());
  Statement q;
  host::RunningStatus s;
  if (!s.Ok(
          db.Prepare("SELECT DISTINCT COLSETID FROM QXCOLD ORDER BY COLSETID", &q, kSelectFailed)))
    return s;
  // A warning from `each` goes on to the next set and is answered at the end.
  for (;;) {
    const int r = db.Step(q);
    if (r == kDone) return s;
    if (r != kRow) return r;
    // COLSETID is read as its stored 12 bytes, and the view handed to `each` is valid only during
    // the call.
    char id[12];
    ColumnText(q.get(), 0, id, sizeof id);
    if (!s.Ok(each(std::string_view(id, sizeof id)))) return s;
  }
}

}  // namespace qxgen::work
