// The cells of the report lines as the calculation passes see them
// (cell_store.h).
#include "cell_store.h"

#include <cassert>

#include "columns.h"

namespace qxgen::work {
namespace {

constexpr WorkTableId kLine = WorkTableId::kLine;

// Lines are written back by SQLite's _rowid_, which a column of that name
// would hide.
static_assert(!Has<kLine>("_ROWID_"));

// Indexes of QXLINE's ROWSEQ, RECTYPE and GROUPBY, found by name at compile time, so a name the
// table lacks does not build.
constexpr size_t kRowSeq = Col<kLine>("ROWSEQ"), kRecType = Col<kLine>("RECTYPE"),
                 kGroupBy = Col<kLine>("GROUPBY");
// The COL, COLDEC and COLTYPE families run back to back over columns 1..99, so At(x) gives column
// x's index in each.
constexpr ColumnFamily kAmount = Letters<kLine>("COL"), kDecimals = Letters<kLine>("COLDEC"),
                       kType = Letters<kLine>("COLTYPE");

// The text after "WHERE SEQNO = ? AND SECTNO = ?" that selects `which`.
std::string WhereOf(const LineSelection& which) {
  using Kind = LineSelection::Kind;
  using Rowids = LineSelection::Rowids;
  // Every "?" added here is bound by BindSelection from parameter 3 on, in the same order, so the
  // two switches must change together.
  switch (which.kind) {
    case Kind::kRow: return " AND ROWSEQ = ?";
    case Kind::kRowOfCompany: return " AND ROWSEQ = ? AND ORGID = ?";
    case Kind::kCalculable: return " AND (RECTYPE = 0 OR (RECTYPE = 1 AND ORGID = ?))";
    case Kind::kCalculableOfRow: break;
  }
  // AND binds tighter than OR, so the rowid filter added below limits only the account lines
  // (RECTYPE 0); the company's calculated-row lines are always selected.
  std::string where = " AND ROWSEQ = ? AND (RECTYPE = 1 AND ORGID = ? OR RECTYPE = 0";
  switch (which.rowids) {
    case Rowids::kAll: break;
    // " AND 0" makes the account branch false, leaving only the calculated-row lines of the
    // company.
    case Rowids::kNone: where += " AND 0"; break;
    case Rowids::kFrom: where += " AND _rowid_ >= ?"; break;
    case Rowids::kBefore: where += " AND _rowid_ < ?"; break;
  }
  return where + ")";
}

// Binds what `which` selects by, from parameter 3 on.
host::Status BindSelection(WorkDb& db, Statement& st, const LineSelection& which) {
  using Kind = LineSelection::Kind;
  // Every kind but kRow binds orgId, which must be blank-padded to 6.
  assert(which.kind == Kind::kRow || which.orgId.size() == 6);
  switch (which.kind) {
    case Kind::kRow: return db.BindInt(st, 3, which.rowSeq);
    case Kind::kCalculable: return db.BindText(st, 3, which.orgId.data(), which.orgId.size());
    case Kind::kRowOfCompany:
    case Kind::kCalculableOfRow: break;
  }
  host::RunningStatus s;
  // Row at parameter 3 and company at 4, as WhereOf wrote them for both kinds.
  if (!s.Ok(db.BindInt(st, 3, which.rowSeq)) ||
      !s.Ok(db.BindText(st, 4, which.orgId.data(), which.orgId.size())))
    return s;
  // Parameter 5 exists only for kFrom and kBefore; it is bound only when rowid > 0.
  if (which.kind == Kind::kCalculableOfRow && which.rowid > 0 &&
      db.BindRowid(st, 5, which.rowid) != 0) {
    // BindRowid answers a plain int, so its failure is posted here with the update error text and
    // answered as 1.
    db.Post(3, db.WithMessage("SQL error: %s\n"));
    return 1;
  }
  return s;
}

}  // namespace

// The result holds _rowid_, ROWSEQ, RECTYPE and GROUPBY at 0..3, then three columns per requested
// cell column from 4. For cells {2, 5}, column 2 is read from 4..6 and column 5 from 7..9.
host::Status ReadLineCells(WorkDb& db, const WorkTable& line, const unsigned char seqNo[10],
                           int32_t sectNo, const LineSelection& which, const CellMask& cells,
                           const std::function<void(const CellLine&)>& take) {
  assert(db.IsOpen() && line.columns.size() == kColumnNames<kLine>.kCount);
  // Names come from the run-time catalogue at compile-time indexes; the assert checks that both
  // have the same column count.
  const auto name = [&](size_t col) -> const std::string& { return line.columns[col].name; };
  const auto isInt16 = [&](size_t col) { return line.columns[col].kind == ColumnKind::kInt16; };
  std::string sql =
      "SELECT _rowid_, " + name(kRowSeq) + ", " + name(kRecType) + ", " + name(kGroupBy);
  std::vector<int> read;  // the columns read, in result order
  // Bit 0 of the mask is never looked at, because column numbers start at 1.
  for (int x = 1; x <= kCellColumns; ++x) {
    if (!cells.test(static_cast<size_t>(x))) continue;
    read.push_back(x);
    sql += ", " + name(kAmount.At(x)) + ", " + name(kDecimals.At(x)) + ", " + name(kType.At(x));
  }
  Statement st;
  host::RunningStatus s;
  if (!s.Ok(db.Prepare(sql + " FROM QXLINE WHERE SEQNO = ? AND SECTNO = ?" + WhereOf(which) +
                           " ORDER BY ROWSEQ, SORTBY, ORGID, ACCTID",
                       &st, "SQL SELECT error: %s  ")) ||
      !s.Ok(db.BindBlob(st, 1, seqNo, kPackedBytes)) || !s.Ok(db.BindInt(st, 2, sectNo)) ||
      !s.Ok(BindSelection(db, st, which)))
    return s;
  const auto intAt = [&](int result, size_t col) {
    return isInt16(col) ? ColumnInt16(st.get(), result) : ColumnInt32(st.get(), result);
  };
  // The GROUPBY buffer is refilled with blanks to the column's width on every line before the text
  // is read into it.
  const size_t groupBySize = line.columns[kGroupBy].size;
  int rc;
  // One CellLine serves every line. Cells outside `read` are never assigned, so they keep their
  // zero start.
  CellLine l;
  while ((rc = db.Step(st)) == kRow) {
    l.rowid = ColumnInt64(st.get(), 0);
    l.rowSeq = intAt(1, kRowSeq);
    l.recType = static_cast<int16_t>(intAt(2, kRecType));
    l.groupBy.assign(groupBySize, ' ');
    ColumnText(st.get(), 3, l.groupBy.data(), l.groupBy.size());
    int at = 4;
    for (int x : read) {
      const auto k = static_cast<size_t>(x);
      ColumnPacked(st.get(), at, l.cells.amount[k].data());
      l.cells.decimals[k] = static_cast<int16_t>(intAt(at + 1, kDecimals.At(x)));
      l.cells.type[k] = static_cast<int16_t>(intAt(at + 2, kType.At(x)));
      at += 3;
    }
    // `take` gets the same buffer each time and must copy anything it keeps.
    take(l);
  }
  // The loop ends on kDone, which counts as success, or on the step's error code; either is merged
  // with any warning collected while binding.
  return s.Merge(rc == kDone ? host::VIEW_OK : static_cast<host::Status>(rc));
}

host::Status CellWriter::Write(const CellLine& l, const CellLine& before) {
  // A writer with nothing to write answers 0 without preparing a statement.
  if (columns_.empty() && !groupBy_) return host::VIEW_OK;
  if (!Changed(l, before)) return host::VIEW_OK;
  host::RunningStatus s;
  // The statement is built and prepared on first use only. Its "?" order is the order the binds
  // below follow.
  if (!st_) {
    std::string sql = "UPDATE QXLINE SET ";
    std::string sep;
    if (groupBy_) {
      sql += "GROUPBY = ?";
      sep = ", ";
    }
    for (int x : columns_) {
      const std::string n = qxdesign::ColumnName(x);
      sql += sep + "COL" + n + " = ?, COLDEC" + n + " = ?, COLTYPE" + n + " = ?";
      sep = ", ";
    }
    sql += " WHERE _rowid_ = ?";
    if (!s.Ok(db_.Prepare(sql, &st_))) return s;
  }
  // The reset lets the statement run for the previous line be bound and stepped again.
  st_.Reset();
  int i = 1;
  // For GROUPBY with columns {3}, parameter 1 is GROUPBY, 2..4 are column 3's amount, decimals and
  // type, and 5 is the rowid.
  if (groupBy_ && !s.Ok(db_.BindText(st_, i++, l.groupBy.data(), l.groupBy.size()))) return s;
  for (int x : columns_) {
    const auto k = static_cast<size_t>(x);
    // 16-bit values are stored without sign.
    if (!s.Ok(db_.BindBlob(st_, i++, l.cells.amount[k].data(), kPackedBytes)) ||
        !s.Ok(db_.BindInt(st_, i++, static_cast<uint16_t>(l.cells.decimals[k]))) ||
        !s.Ok(db_.BindInt(st_, i++, static_cast<uint16_t>(l.cells.type[k]))))
      return s;
  }
  const int bound = db_.BindRowid(st_, i, l.rowid);
  if (bound != 0) {
    db_.Post(3, db_.WithMessage("SQL error: %s\n"));
    return 1;
  }
  const int rc = db_.Step(st_);
  if (rc == kDone) return s;
  // An UPDATE that yields a row is treated as an error and answered as 1. Other step codes are
  // passed on as they are.
  if (rc == kRow) {
    db_.Post(3, db_.WithMessage("SQL error: %s\n"));
    return 1;
  }
  return static_cast<host::Status>(rc);
}

// Only the cells and GROUPBY that Write stores are compared. Differences in other fields do not
// cause a write.
bool CellWriter::Changed(const CellLine& l, const CellLine& before) const {
  if (groupBy_ && l.groupBy != before.groupBy) return true;
  for (int x : columns_) {
    const auto k = static_cast<size_t>(x);
    if (l.cells.amount[k] != before.cells.amount[k] ||
        l.cells.decimals[k] != before.cells.decimals[k] || l.cells.type[k] != before.cells.type[k])
      return true;
  }
  return false;
}

// Rows first..last are inclusive. Each requested column takes three result columns, starting at 0.
host::Status ForEachCellsOfRows(WorkDb& db, const unsigned char seqNo[10], int32_t sectNo,
                                int32_t first, int32_t last, const std::vector<int>& columns,
                                const std::function<host::Status(const std::vector<Cell>&)>& each) {
  assert(db.IsOpen() && !columns.empty());
  std::string sql = "SELECT ";
  for (size_t i = 0; i < columns.size(); ++i) {
    assert(columns[i] >= 1 && columns[i] <= kCellColumns);
    const std::string n = qxdesign::ColumnName(columns[i]);
    sql += std::string(i == 0 ? "" : ", ") + "COL" + n + ", COLDEC" + n + ", COLTYPE" + n;
  }
  sql +=
      " FROM QXLINE WHERE SEQNO = ? AND SECTNO = ? AND ROWSEQ >= ? AND ROWSEQ <= ? ORDER BY "
      "ROWSEQ, SORTBY, ORGID, ACCTID";
  Statement st;
  host::RunningStatus s;
  if (!s.Ok(db.Prepare(sql, &st, "SQL SELECT error: %s  ")) ||
      !s.Ok(db.BindBlob(st, 1, seqNo, kPackedBytes)) || !s.Ok(db.BindInt(st, 2, sectNo)) ||
      !s.Ok(db.BindInt(st, 3, first)) || !s.Ok(db.BindInt(st, 4, last)))
    return s;
  std::vector<Cell> cells(columns.size());
  int rc;
  while ((rc = db.Step(st)) == kRow) {
    for (size_t i = 0; i < cells.size(); ++i) {
      // Column i is read from result columns 3i..3i+2, so i = 2 reads 6, 7 and 8.
      const int at = static_cast<int>(3 * i);
      ColumnPacked(st.get(), at, cells[i].amount);
      // Decimals and type are always read as 16-bit here, whatever the catalogue says.
      cells[i].decimals = ColumnInt16(st.get(), at + 1);
      cells[i].type = ColumnInt16(st.get(), at + 2);
    }
    // A warning from `each` goes on to the next line and is answered at the end.
    if (!s.Ok(each(cells))) return s;
  }
  return s.Merge(rc == kDone ? host::VIEW_OK : static_cast<host::Status>(rc));
}

}  // namespace qxgen::work
