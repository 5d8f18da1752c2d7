// The cells of the report lines in QXLINE as the calculation passes see
// them: the amount, decimals and type of each column (COLx, COLDECx,
// COLTYPEx), read for the lines of a section, written back by the line's
// rowid, and summed over a range of rows. The SQL lives here; the callers
// see lines, cells and column numbers (1..99, A..CU).
//
// Every function answers 0, or SQLite's code after the work database's
// message ("SQL SELECT error: %s  " for a query that cannot be prepared,
// "SQL error: %s\n" for an update; the binder's or the step's message
// otherwise; work_db.h); a function that hands lines to a caller stops at
// the caller's first answer that is not 0 and answers it.
#ifndef QXGEN_WORK_CELL_STORE_H
#define QXGEN_WORK_CELL_STORE_H

#include <array>
#include <bitset>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "design/column_codes.h"
#include "host/status.h"
#include "work_catalogue.h"
#include "work_db.h"

namespace qxgen::work {

inline constexpr int kCellColumns = qxdesign::kMaxColumns;  // 99

// The amount, decimals and type of the 99 columns (index = column number).
struct Cells {
  std::array<std::array<unsigned char, kPackedBytes>, kCellColumns + 1> amount{};
  std::array<int16_t, kCellColumns + 1> decimals{};
  std::array<int16_t, kCellColumns + 1> type{};
};

// A line as a pass reads it: its row, its group, and the cells the pass
// asked for (the others stay 0 and are never written back).
struct CellLine {
  int64_t rowid = 0;  // the line's _rowid_ in QXLINE (it has a column ROWID)
  int32_t rowSeq = 0;
  int16_t recType = 0;
  std::string groupBy;  // as stored (full width)
  Cells cells;
};

// The columns (numbers 1..99) whose cells a pass reads.
using CellMask = std::bitset<kCellColumns + 1>;

// Which lines of a section a pass reads (besides run and section).
struct LineSelection {
  enum class Kind : uint8_t {
    kRow,             // the lines of row `rowSeq`
    kRowOfCompany,    // the lines of row `rowSeq` and company `orgId`
    kCalculable,      // account lines, and calculated-row lines of company `orgId`
    kCalculableOfRow  // the same, of row `rowSeq` only
  };
  // Of kCalculableOfRow's account lines: all, none, those from rowid
  // `rowid` on, or those before it.
  enum class Rowids : uint8_t { kAll, kNone, kFrom, kBefore };
  Kind kind = Kind::kRow;
  int32_t rowSeq = 0;
  std::string orgId;  // blank-padded to 6
  Rowids rowids = Rowids::kAll;
  int64_t rowid = 0;  // > 0 with kFrom and kBefore
};

// The lines of run `seqNo`, section `sectNo` that `which` selects, in key
// order, with the cells of the columns of `cells` only (a line has
// hundreds of columns and a pass needs a few), each handed to `take` in
// one buffer, reused from line to line. `line` is QXLINE's catalogue entry.
host::Status ReadLineCells(WorkDb& db, const WorkTable& line, const unsigned char seqNo[10],
                           int32_t sectNo, const LineSelection& which, const CellMask& cells,
                           const std::function<void(const CellLine&)>& take);

// Writes the cells of `columns` (numbers 1..99, already checked) of a line
// by its rowid, and GROUPBY when `withGroupBy`; prepared on first use and
// kept while the writer lives. A line none of whose written cells differs
// from `before` (the line as read) is left as it is. An update that
// returns a row, or a rowid that cannot be bound, posts "SQL error: %s\n"
// and answers 1.
class CellWriter {
 public:
  CellWriter(WorkDb& db, std::vector<int> columns, bool withGroupBy)
      : db_(db), columns_(std::move(columns)), groupBy_(withGroupBy) {}
  host::Status Write(const CellLine& l, const CellLine& before);

 private:
  bool Changed(const CellLine& l, const CellLine& before) const;

  WorkDb& db_;
  std::vector<int> columns_;
  bool groupBy_;
  Statement st_;
};

// One column's cells of a line.
struct Cell {
  unsigned char amount[kPackedBytes] = {};
  int16_t decimals = 0, type = 0;
};

// The cells of `columns` (numbers 1..99) of every line of run `seqNo`,
// section `sectNo` and rows `first` to `last`, in key order: `each` is
// handed one line's cells at a time, in the order of `columns`; an error
// from it stops the walk, a warning goes on and is answered at the end.
host::Status ForEachCellsOfRows(WorkDb& db, const unsigned char seqNo[10], int32_t sectNo,
                                int32_t first, int32_t last, const std::vector<int>& columns,
                                const std::function<host::Status(const std::vector<Cell>&)>& each);

}  // namespace qxgen::work

#endif  // QXGEN_WORK_CELL_STORE_H
