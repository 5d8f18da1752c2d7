// The report lines of a run as the amounts step writes them
// (line_store.h).
#include "line_store.h"

#include <cassert>

#include "design/column_codes.h"

namespace qxgen::work {
namespace {

// The six key parameters are in BindLineKey's order. The clause is appended after any SET
// placeholders, so in UpdateCell the key starts at parameter 4.
constexpr char kKeyWhere[] =
    " WHERE SEQNO = ? AND SECTNO = ? AND ROWSEQ = ? AND SORTBY = ? AND ORGID = ? AND ACCTID = ?";

// "INSERT INTO <table> (<names>) VALUES (?,...)" naming `a`, then `b`.
std::string InsertSql(const WorkTable& t, const std::vector<size_t>& a,
                      const std::vector<size_t>& b) {
  std::string names, marks;
  // The separators go before every name but the first, keeping names and marks in step. With a =
  // {1, 2} and b = {7}, there are three names and "?,?,?".
  const auto add = [&](size_t col) {
    assert(col < t.columns.size());
    if (!names.empty()) {
      names += ", ";
      marks += ",";
    }
    names += t.columns[col].name;
    marks += "?";
  };
  for (size_t col : a) add(col);
  for (size_t col : b) add(col);
  return "INSERT INTO " + t.name + " (" + names + ") VALUES (" + marks + ")";
}

}  // namespace

host::Status BindLineKey(WorkDb& db, Statement& st, int first, const unsigned char seqno[10],
                         const LineKey& k) {
  // The key texts must be at their full stored widths, since they are bound at their own lengths.
  assert(k.sortBy.size() == 60 && k.orgId.size() == 6 && k.acctId.size() == 45);
  host::RunningStatus s;
  if (!s.Ok(db.BindBlob(st, first, seqno, kPackedBytes)) ||
      !s.Ok(db.BindInt(st, first + 1, k.sectNo)) || !s.Ok(db.BindInt(st, first + 2, k.rowSeq)) ||
      !s.Ok(db.BindText(st, first + 3, k.sortBy.data(), k.sortBy.size())) ||
      !s.Ok(db.BindText(st, first + 4, k.orgId.data(), k.orgId.size())))
    return s;
  // The final bind's result is merged, so the first failing bind decides the returned code.
  return s.Merge(db.BindText(st, first + 5, k.acctId.data(), k.acctId.size()));
}

// --- inserts ---------------------------------------------------------------------

host::Status InsertLine(WorkDb& db, const RowBuffer& line, const std::vector<size_t>& named) {
  assert(db.IsOpen());
  const WorkTable& t = line.table();
  Statement st;
  host::RunningStatus s;
  // A one-off statement with no extra columns; parameter i + 1 is bound from the buffer at
  // named[i].
  if (!s.Ok(db.Prepare(InsertSql(t, named, {}), &st))) return s;
  for (size_t i = 0; i < named.size(); ++i)
    if (!s.Ok(db.BindColumn(st, static_cast<int>(i + 1), t.columns[named[i]], line.at(named[i]))))
      return s;
  if (db.Step(st) != kDone) return 1;  // the step posted the message
  return s;
}

host::Status LineInserter::Insert(const RowBuffer& line, const std::vector<size_t>& more) {
  const WorkTable& t = line.table();
  // operator[] creates an empty Statement for a new list of more columns. A failed prepare erases
  // that entry, so the map keeps no entry for a statement that was not prepared.
  Statement& st = statements_[more];
  host::RunningStatus s;
  if (!st) {
    if (!s.Ok(db_.Prepare(InsertSql(t, named_, more), &st))) {
      statements_.erase(more);
      return s;
    }
  } else {
    st.Reset();
  }
  int k = 1;
  // Parameters are numbered across named_ and then `more`, the same order InsertSql used for the
  // names.
  const std::vector<size_t>* lists[] = {&named_, &more};
  for (const std::vector<size_t>* list : lists)
    for (size_t col : *list)
      if (!s.Ok(db_.BindColumnInPlace(st, k++, t.columns[col], line.at(col)))) return s;
  const int rc = db_.Step(st);
  // The statement is reset right after the step, before the result is checked, so the kept
  // statement is left idle between calls.
  st.Reset();
  if (rc != kDone) return 1;  // the step posted the message
  return s;
}

// --- lines by key ------------------------------------------------------------------

host::Status KeyedLines::Exists(const unsigned char seqNo[10], const LineKey& key, bool* exists) {
  *exists = false;
  host::RunningStatus s;
  // This query is prepared on the first call; later calls reset it first. This also clears a
  // statement left unreset after a failed step.
  if (!exists_) {
    if (!s.Ok(db_.Prepare(std::string("SELECT 1 FROM QXLINE") + kKeyWhere, &exists_,
                          "SQL SELECT error: %s  ")))
      return s;
  } else {
    exists_.Reset();
  }
  if (!s.Ok(BindLineKey(db_, exists_, 1, seqNo, key))) return s;
  const int rc = db_.Step(exists_);
  // A first row is enough to answer. On a failing step, the code is returned before the reset
  // below.
  if (rc == kRow) *exists = true;
  else if (rc != kDone) return rc;
  exists_.Reset();
  return s;
}

host::Status KeyedLines::UpdateCell(const unsigned char seqNo[10], const LineKey& key, int column,
                                    const unsigned char amount[10], int16_t decimals,
                                    int16_t type) {
  // The column number is turned into its letters before anything is prepared. An empty name is
  // rejected with HOST_BAD_ARGUMENT.
  const std::string letters = qxdesign::ColumnName(column);
  if (letters.empty()) return host::HOST_BAD_ARGUMENT;
  // Each column number keeps its own UPDATE, because the column names are part of the SQL.
  Statement& st = updates_[column];
  host::RunningStatus s;
  if (!st) {
    const std::string sql = "UPDATE QXLINE SET COL" + letters + " = ?, COLDEC" + letters +
                            " = ?, COLTYPE" + letters + " = ?" + kKeyWhere;
    if (!s.Ok(db_.Prepare(sql, &st))) return s;
  } else {
    st.Reset();
  }
  // 16-bit values are stored without sign.
  if (!s.Ok(db_.BindBlob(st, 1, amount, kPackedBytes)) ||
      !s.Ok(db_.BindInt(st, 2, static_cast<uint16_t>(decimals))) ||
      !s.Ok(db_.BindInt(st, 3, static_cast<uint16_t>(type))) ||
      !s.Ok(BindLineKey(db_, st, 4, seqNo, key)))
    return s;
  // The three cell values take parameters 1..3, and the key takes 4..9.
  const int rc = db_.Step(st);
  st.Reset();
  if (rc != kDone) return 1;  // the step posted the message
  return s;
}

host::Status KeyedLines::AnyLine(const unsigned char seqNo[10], int32_t sectNo, int32_t rowSeq,
                                 const std::string& orgId, bool* any) {
  assert(orgId.size() == 6);
  *any = false;
  host::RunningStatus s;
  if (!any_) {
    // LIMIT 1 stops at the first matching line, since only its existence is needed.
    if (!s.Ok(db_.Prepare("SELECT 1 FROM QXLINE WHERE SEQNO = ? AND SECTNO = ? AND ROWSEQ = ? AND "
                          "ORGID = ? LIMIT 1",
                          &any_, "SQL SELECT error: %s  ")))
      return s;
  } else {
    any_.Reset();
  }
  if (!s.Ok(db_.BindBlob(any_, 1, seqNo, kPackedBytes)) || !s.Ok(db_.BindInt(any_, 2, sectNo)) ||
      !s.Ok(db_.BindInt(any_, 3, rowSeq)) ||
      !s.Ok(db_.BindText(any_, 4, orgId.data(), orgId.size())))
    return s;
  const int rc = db_.Step(any_);
  // Here the reset comes before the result is examined, so the statement is idle even when an
  // error code is returned.
  any_.Reset();
  if (rc == kRow) *any = true;
  else if (rc != kDone) return rc;
  return s;
}

// --- group descriptions --------------------------------------------------------------

host::Status ForEachAccountDesc(
    WorkDb& db, const unsigned char seqNo[10], int32_t sectNo, int32_t rowSeq,
    const std::function<void(std::string_view groupBy, std::string_view desc)>& each) {
  assert(db.IsOpen());
  Statement q;
  host::RunningStatus s;
  if (!s.Ok(db.Prepare(
          "SELECT GROUPBY, ACCTDESC FROM QXLINE WHERE SEQNO = ? AND SECTNO = ? AND ROWSEQ = ? "
          "ORDER BY GROUPBY",
          &q, "SQL SELECT error: %s  ")) ||
      !s.Ok(db.BindBlob(q, 1, seqNo, kPackedBytes)) || !s.Ok(db.BindInt(q, 2, sectNo)) ||
      !s.Ok(db.BindInt(q, 3, rowSeq)))
    return s;
  for (;;) {
    const int rc = db.Step(q);
    if (rc == kDone) return s;
    if (rc != kRow) return rc;
    // The views passed to `each` point into these local buffers. They cover the full 125 and 60
    // bytes and are valid only during that call.
    char groupBy[125], desc[60];
    ColumnText(q.get(), 0, groupBy, sizeof groupBy);
    ColumnText(q.get(), 1, desc, sizeof desc);
    each(std::string_view(groupBy, sizeof groupBy), std::string_view(desc, sizeof desc));
  }
}

host::Status WriteGroupDescs(WorkDb& db, const unsigned char seqNo[10], int32_t sectNo,
                             int32_t rowSeq,
                             const std::vector<std::pair<std::string, std::string>>& groups) {
  assert(db.IsOpen());
  Statement u;
  host::RunningStatus s;
  if (!s.Ok(db.Prepare(
          "UPDATE QXLINE SET GROUPDESC = ? WHERE SEQNO = ? AND SECTNO = ? AND ROWSEQ = ? AND "
          "GROUPBY = ?",
          &u, "SQL error: %s   ")))
    return s;
  // Each group's description is cut or blank-padded to 255 characters. "Sales" is sent as "Sales"
  // followed by 250 blanks.
  for (const auto& [groupBy, prefix] : groups) {
    std::string desc = prefix;
    desc.resize(255, ' ');
    // The one prepared UPDATE is reset and rebound for each group.
    u.Reset();
    if (!s.Ok(db.BindText(u, 1, desc.data(), desc.size())) ||
        !s.Ok(db.BindBlob(u, 2, seqNo, kPackedBytes)) || !s.Ok(db.BindInt(u, 3, sectNo)) ||
        !s.Ok(db.BindInt(u, 4, rowSeq)) || !s.Ok(db.BindText(u, 5, groupBy.data(), groupBy.size())))
      return s;
    // A failed step stops at that group. The groups updated before it keep their new descriptions.
    if (db.Step(u) != kDone) return 1;
  }
  return s;
}

}  // namespace qxgen::work
