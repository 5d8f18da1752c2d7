// The report lines of a run as the amounts step writes them
// (line_store.h).
#include "line_store.h"

#include <cassert>

#include "design/column_codes.h"

namespace qxgen::work {
namespace {

constexpr char kKeyWhere[] =
    " WHERE SEQNO = ? AND SECTNO = ? AND ROWSEQ = ? AND SORTBY = ? AND ORGID = ? AND ACCTID = ?";

// "INSERT INTO <table> (<names>) VALUES (?,...)" naming `a`, then `b`.
std::string InsertSql(const WorkTable& t, const std::vector<size_t>& a,
                      const std::vector<size_t>& b) {
  std::string names, marks;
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
  assert(k.sortBy.size() == 60 && k.orgId.size() == 6 && k.acctId.size() == 45);
  host::Status s = db.BindBlob(st, first, seqno, kPackedBytes);
  if (s == 0) s = db.BindInt(st, first + 1, k.sectNo);
  if (s == 0) s = db.BindInt(st, first + 2, k.rowSeq);
  if (s == 0) s = db.BindText(st, first + 3, k.sortBy.data(), k.sortBy.size());
  if (s == 0) s = db.BindText(st, first + 4, k.orgId.data(), k.orgId.size());
  if (s == 0) s = db.BindText(st, first + 5, k.acctId.data(), k.acctId.size());
  return s;
}

// --- inserts ---------------------------------------------------------------------

host::Status InsertLine(WorkDb& db, const RowBuffer& line, const std::vector<size_t>& named) {
  assert(db.IsOpen());
  const WorkTable& t = line.table();
  Statement st;
  host::Status s = db.Prepare(InsertSql(t, named, {}), &st);
  if (host::isError(s)) return s;
  for (size_t i = 0; i < named.size(); ++i) {
    s = db.BindColumn(st, static_cast<int>(i + 1), t.columns[named[i]], line.at(named[i]));
    if (host::isError(s)) return s;
  }
  if (db.Step(st) != kDone) return 1;  // the step posted the message
  return host::VIEW_OK;
}

host::Status LineInserter::Insert(const RowBuffer& line, const std::vector<size_t>& more) {
  const WorkTable& t = line.table();
  Statement& st = statements_[more];
  host::Status s = host::VIEW_OK;
  if (!st) {
    s = db_.Prepare(InsertSql(t, named_, more), &st);
    if (host::isError(s)) {
      statements_.erase(more);
      return s;
    }
  } else {
    st.Reset();
  }
  int k = 1;
  const std::vector<size_t>* lists[] = {&named_, &more};
  for (const std::vector<size_t>* list : lists)
    for (size_t col : *list) {
      s = db_.BindColumnInPlace(st, k++, t.columns[col], line.at(col));
      if (host::isError(s)) return s;
    }
  const int rc = db_.Step(st);
  st.Reset();
  if (rc != kDone) return 1;  // the step posted the message
  return host::VIEW_OK;
}

// --- lines by key ------------------------------------------------------------------

host::Status KeyedLines::Exists(const unsigned char seqNo[10], const LineKey& key, bool* exists) {
  *exists = false;
  host::Status s = host::VIEW_OK;
  if (!exists_) {
    s = db_.Prepare(std::string("SELECT 1 FROM QXLINE") + kKeyWhere, &exists_,
                    "SQL SELECT error: %s  ");
    if (host::isError(s)) return s;
  } else {
    exists_.Reset();
  }
  s = BindLineKey(db_, exists_, 1, seqNo, key);
  if (host::isError(s)) return s;
  const int rc = db_.Step(exists_);
  if (rc == kRow) *exists = true;
  else if (rc != kDone) return rc;
  exists_.Reset();
  return host::VIEW_OK;
}

host::Status KeyedLines::UpdateCell(const unsigned char seqNo[10], const LineKey& key, int column,
                                    const unsigned char amount[10], int16_t decimals,
                                    int16_t type) {
  const std::string letters = qxdesign::ColumnName(column);
  if (letters.empty()) return host::HOST_BAD_ARGUMENT;
  Statement& st = updates_[column];
  host::Status s = host::VIEW_OK;
  if (!st) {
    const std::string sql = "UPDATE QXLINE SET COL" + letters + " = ?, COLDEC" + letters +
                            " = ?, COLTYPE" + letters + " = ?" + kKeyWhere;
    s = db_.Prepare(sql, &st);
    if (host::isError(s)) return s;
  } else {
    st.Reset();
  }
  s = db_.BindBlob(st, 1, amount, kPackedBytes);
  // 16-bit values are stored without sign.
  if (!host::isError(s)) s = db_.BindInt(st, 2, static_cast<uint16_t>(decimals));
  if (!host::isError(s)) s = db_.BindInt(st, 3, static_cast<uint16_t>(type));
  if (!host::isError(s)) s = BindLineKey(db_, st, 4, seqNo, key);
  if (host::isError(s)) return s;
  const int rc = db_.Step(st);
  st.Reset();
  return rc == kDone ? host::VIEW_OK : 1;
}

host::Status KeyedLines::AnyLine(const unsigned char seqNo[10], int32_t sectNo, int32_t rowSeq,
                                 const std::string& orgId, bool* any) {
  assert(orgId.size() == 6);
  *any = false;
  host::Status s = host::VIEW_OK;
  if (!any_) {
    s = db_.Prepare(
        "SELECT 1 FROM QXLINE WHERE SEQNO = ? AND SECTNO = ? AND ROWSEQ = ? AND ORGID = ? LIMIT 1",
        &any_, "SQL SELECT error: %s  ");
    if (host::isError(s)) return s;
  } else {
    any_.Reset();
  }
  s = db_.BindBlob(any_, 1, seqNo, kPackedBytes);
  if (!host::isError(s)) s = db_.BindInt(any_, 2, sectNo);
  if (!host::isError(s)) s = db_.BindInt(any_, 3, rowSeq);
  if (!host::isError(s)) s = db_.BindText(any_, 4, orgId.data(), orgId.size());
  if (host::isError(s)) return s;
  const int rc = db_.Step(any_);
  any_.Reset();
  if (rc == kRow) *any = true;
  else if (rc != kDone) return rc;
  return host::VIEW_OK;
}

// --- group descriptions --------------------------------------------------------------

host::Status ForEachAccountDesc(
    WorkDb& db, const unsigned char seqNo[10], int32_t sectNo, int32_t rowSeq,
    const std::function<void(std::string_view groupBy, std::string_view desc)>& each) {
  assert(db.IsOpen());
  Statement q;
  host::Status s = db.Prepare(
      "SELECT GROUPBY, ACCTDESC FROM QXLINE WHERE SEQNO = ? AND SECTNO = ? AND ROWSEQ = ? ORDER "
      "BY GROUPBY",
      &q, "SQL SELECT error: %s  ");
  if (host::isError(s)) return s;
  s = db.BindBlob(q, 1, seqNo, kPackedBytes);
  if (!host::isError(s)) s = db.BindInt(q, 2, sectNo);
  if (!host::isError(s)) s = db.BindInt(q, 3, rowSeq);
  if (host::isError(s)) return s;
  for (;;) {
    const int rc = db.Step(q);
    if (rc == kDone) return host::VIEW_OK;
    if (rc != kRow) return rc;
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
  host::Status s = db.Prepare(
      "UPDATE QXLINE SET GROUPDESC = ? WHERE SEQNO = ? AND SECTNO = ? AND ROWSEQ = ? AND "
      "GROUPBY = ?",
      &u, "SQL error: %s   ");
  if (host::isError(s)) return s;
  for (const auto& [groupBy, prefix] : groups) {
    std::string desc = prefix;
    desc.resize(255, ' ');
    u.Reset();
    s = db.BindText(u, 1, desc.data(), desc.size());
    if (!host::isError(s)) s = db.BindBlob(u, 2, seqNo, kPackedBytes);
    if (!host::isError(s)) s = db.BindInt(u, 3, sectNo);
    if (!host::isError(s)) s = db.BindInt(u, 4, rowSeq);
    if (!host::isError(s)) s = db.BindText(u, 5, groupBy.data(), groupBy.size());
    if (host::isError(s)) return s;
    if (db.Step(u) != kDone) return 1;
  }
  return host::VIEW_OK;
}

}  // namespace qxgen::work
