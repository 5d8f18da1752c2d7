// The group totals of a run (totals_store.h).
#include "totals_store.h"

#include <cassert>

#include "columns.h"
#include "design/column_codes.h"

namespace qxgen::work {

// Every column number names a group-total column GRPTTLA..GRPTTLCU.
static_assert(Letters<WorkTableId::kTotals>("GRPTTL").count == kCellColumns);

host::Status TotalsWriter::Prepare() {
  // A writer already prepared keeps its statements and answers 0.
  if (prepared_) return host::VIEW_OK;
  std::string names, marks, sets;
  // For two column numbers this builds names ", GRPTTL<x1>, GRPTTL<x2>", marks ",?,?" and sets
  // "GRPTTL<x1> = ?, GRPTTL<x2> = ?". The amounts are bound in `columns_` order.
  for (int x : columns_) {
    assert(x >= 1 && x <= kCellColumns);
    const std::string n = "GRPTTL" + qxdesign::ColumnName(x);
    names += ", " + n;
    marks += ",?";
    sets += std::string(sets.empty() ? "" : ", ") + n + " = ?";
  }
  host::RunningStatus s;
  // The prepares short-circuit, and prepared_ is true only when all three succeed. After any
  // failure a later Prepare rebuilds all three.
  prepared_ = s.Ok(db_.Prepare("SELECT SEQNO FROM QXTTLS WHERE SEQNO = ? AND GROUPBY = ?", &exists_,
                               "SQL SELECT error: %s  ")) &&
              s.Ok(db_.Prepare("UPDATE QXTTLS SET " + sets + " WHERE SEQNO = ? AND GROUPBY = ?",
                               &update_)) &&
              s.Ok(db_.Prepare("INSERT INTO QXTTLS (SEQNO, GROUPBY, SECTNO, ROWSEQ" + names +
                                   ") VALUES (?,?,?,?" + marks + ")",
                               &insert_));
  return s;
}

host::Status TotalsWriter::Write(const unsigned char seqNo[10], const std::string& groupBy,
                                 int32_t sectNo, int32_t rowSeq, const Cells& totals) {
  assert(prepared_);
  exists_.Reset();
  host::RunningStatus w;
  if (!w.Ok(db_.BindBlob(exists_, 1, seqNo, kPackedBytes)) ||
      !w.Ok(db_.BindText(exists_, 2, groupBy.data(), groupBy.size())))
    return w;
  // The existence test decides between update and insert. Any step result other than a row or the
  // end answers SQLite's code.
  const int rc = db_.Step(exists_);
  if (rc != kRow && rc != kDone) return static_cast<host::Status>(rc);
  Statement& write = rc == kRow ? update_ : insert_;
  write.Reset();
  // The parameter order differs between the two statements. The insert takes SEQNO, GROUPBY,
  // SECTNO and ROWSEQ at 1 to 4, then the amounts. The update takes the amounts first, then SEQNO
  // and GROUPBY for its WHERE. With two columns the update binds amounts at 1 and 2 and the key at
  // 3 and 4.
  int i = 1;
  if (rc == kDone &&
      (!w.Ok(db_.BindBlob(write, i++, seqNo, kPackedBytes)) ||
       !w.Ok(db_.BindText(write, i++, groupBy.data(), groupBy.size())) ||
       !w.Ok(db_.BindInt(write, i++, sectNo)) || !w.Ok(db_.BindInt(write, i++, rowSeq))))
    return w;
  for (int x : columns_)
    if (!w.Ok(db_.BindBlob(write, i++, totals.amount[static_cast<size_t>(x)].data(), kPackedBytes)))
      return w;
  if (rc == kRow && (!w.Ok(db_.BindBlob(write, i++, seqNo, kPackedBytes)) ||
                     !w.Ok(db_.BindText(write, i++, groupBy.data(), groupBy.size()))))
    return w;
  const int done = db_.Step(write);
  // A write that yields a row is posted as an error at level 3 and answered as 1.
  if (done == kRow) {
    db_.Post(3, db_.WithMessage("SQL error: %s\n"));
    return 1;
  }
  if (done != kDone) return static_cast<host::Status>(done);
  return w;
}

}  // namespace qxgen::work
