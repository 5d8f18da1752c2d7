// The report lines of a run as the company step finishes its sections
// (section_store.h).
#include "section_store.h"

#include <cassert>

#include "host/decimal.h"

namespace qxgen::work {
namespace {

// The key columns SECTNO, ROWSEQ, SORTBY, ORGID, ACCTID of a result row
// that starts with them.
LineKey ReadKey(sqlite3_stmt* q) {
  LineKey k;
  k.sectNo = ColumnInt32(q, 0);
  k.rowSeq = ColumnInt32(q, 1);
  // The strings are sized to the stored widths (60, 6 and 45 bytes) before ColumnText writes into
  // their buffers, so each key field has exactly the column's width.
  k.sortBy.resize(60);
  k.orgId.resize(6);
  k.acctId.resize(45);
  ColumnText(q, 2, k.sortBy.data(), 60);
  ColumnText(q, 3, k.orgId.data(), 6);
  ColumnText(q, 4, k.acctId.data(), 45);
  return k;
}

}  // namespace

host::Status AllZeroLines(WorkDb& db, const WorkTable& line, int firstAmount, int amounts,
                          const unsigned char seqno[10], std::vector<LineKey>* out) {
  // The amount columns must lie inside `line`; for example, `firstAmount` 10 with 99 amounts needs
  // at least 109 columns.
  assert(db.IsOpen() && firstAmount >= 0 &&
         static_cast<size_t>(firstAmount + amounts) <= line.columns.size());
  std::string sql = "SELECT SECTNO, ROWSEQ, SORTBY, ORGID, ACCTID";
  // The five key columns take result positions 0 to 4, so the k-th amount column named here is
  // read at position 5 + k below. With 3 amounts they sit at 5, 6 and 7.
  for (int k = firstAmount; k < firstAmount + amounts; ++k)
    sql += ", " + line.columns[static_cast<size_t>(k)].name;
  sql += " FROM QXLINE WHERE SEQNO = ? AND (RECTYPE = ? OR RECTYPE = ?) AND NOZERO = 1";
  Statement q;
  host::RunningStatus s;
  // The run key is bound as its 10 bytes. RECTYPE 0 and 1 fill the two alternatives, which selects
  // account and calculated-row lines.
  if (!s.Ok(db.Prepare(sql, &q, "SQL SELECT error: %s  ")) || !s.Ok(db.BindBlob(q, 1, seqno, 10)) ||
      !s.Ok(db.BindInt(q, 2, 0)) || !s.Ok(db.BindInt(q, 3, 1)))
    return s;
  for (;;) {
    const int r = db.Step(q);
    if (r == kDone) return s;
    // Any step result other than a row or the end answers SQLite's code alone. Keys found so far
    // stay in `out`.
    if (r != kRow) return r;
    bool allZero = true;
    // The scan stops at the first amount whose sign is not zero; only a line whose every amount
    // has sign 0 counts.
    for (int k = 0; k < amounts && allZero; ++k) {
      unsigned char amount[kPackedBytes];
      ColumnPacked(q.get(), 5 + k, amount);
      allZero = host::decSign(amount, kPackedBytes) == 0;
    }
    // Keys are appended, so `out` keeps whatever the caller put in it.
    if (allZero) out->push_back(ReadKey(q.get()));
  }
}

host::Status DeleteLines(WorkDb& db, const unsigned char seqno[10],
                         const std::vector<LineKey>& keys) {
  // An empty key list prepares nothing and answers 0.
  if (keys.empty()) return host::VIEW_OK;
  Statement del;
  host::RunningStatus s;
  if (!s.Ok(db.Prepare(
          "DELETE FROM QXLINE WHERE SEQNO = ? AND SECTNO = ? AND ROWSEQ = ? AND SORTBY = ? AND "
          "ORGID = ? AND ACCTID = ?",
          &del)))
    return s;
  for (const LineKey& k : keys) {
    // One prepared delete serves every key. Each key resets it before rebinding run and key from
    // parameter 1.
    del.Reset();
    if (!s.Ok(BindLineKey(db, del, 1, seqno, k))) return s;
    // A delete that does not finish stops the loop with 1. The lines deleted for earlier keys stay
    // deleted.
    if (db.Step(del) != kDone) return 1;
  }
  return s;
}

host::Status LastLineOfSection(WorkDb& db, const unsigned char seqno[10], int32_t sectNo,
                               LineKey* out, bool* found) {
  *found = false;
  Statement q;
  host::RunningStatus s;
  // SEQNO and SECTNO are fixed by the filter, so the descending order with LIMIT 1 picks the
  // greatest ROWSEQ, then SORTBY, ORGID and ACCTID.
  if (!s.Ok(db.Prepare(
          "SELECT SECTNO, ROWSEQ, SORTBY, ORGID, ACCTID FROM QXLINE WHERE SEQNO = ? AND SECTNO = ? "
          "ORDER BY SEQNO DESC, SECTNO DESC, ROWSEQ DESC, SORTBY DESC, ORGID DESC, ACCTID DESC "
          "LIMIT 1",
          &q, "SQL SELECT error: %s  ")) ||
      !s.Ok(db.BindBlob(q, 1, seqno, 10)) || !s.Ok(db.BindInt(q, 2, sectNo)))
    return s;
  const int r = db.Step(q);
  // A section with no lines leaves *found false and *out unchanged.
  if (r == kDone) return s;
  if (r != kRow) return r;
  *out = ReadKey(q.get());
  *found = true;
  return s;
}

host::Status MarkPageBreak(WorkDb& db, const unsigned char seqno[10], const LineKey& key) {
  Statement u;
  host::RunningStatus s;
  // An update whose key matches no line still finishes its step, so it answers 0 with nothing
  // marked.
  if (!s.Ok(db.Prepare(
          "UPDATE QXLINE SET NEWPGAFTER = 1, RESETPGNO = 1 WHERE SEQNO = ? AND SECTNO = ? AND "
          "ROWSEQ = ? AND SORTBY = ? AND ORGID = ? AND ACCTID = ?",
          &u)) ||
      !s.Ok(BindLineKey(db, u, 1, seqno, key)))
    return s;
  if (db.Step(u) != kDone) return 1;  // the step posted the message
  return s;
}

}  // namespace qxgen::work
