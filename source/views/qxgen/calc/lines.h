// What the calculation steps share (calc/columns.cc, calc/rows.cc,
// calc/totals.cc): their messages and small helpers, and report lines in
// memory: a line's cells as a pass reads them, the pass's context, the
// reading of a section's lines and the writing back of their cells (the
// SQL of both in work/cell_store.h).
//
// Private to the calc room: the run reaches it through its face,
// calc/calc.h.
//
// Map: messages and small helpers; report lines in memory (cells,
// reading, writing); the row set.
#ifndef QXGEN_CALC_LINES_H
#define QXGEN_CALC_LINES_H

#include <algorithm>
#include <array>
#include <bitset>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "calc/calc.h"
#include "design/colh_fields.h"
#include "design/column_calc_order.h"
#include "design/column_codes.h"
#include "design/formula_check.h"
#include "design/formula_refs.h"
#include "design/row_calc_order.h"
#include "formula.h"
#include "gen_state.h"
#include "gen_steps.h"
#include "gen_trace.h"
#include "gen_view.h"
#include "host/decimal.h"
#include "host/message.h"
#include "host/meter.h"
#include "template/messages.h"
#include "work/cell_store.h"
#include "work/columns.h"
#include "work/set_store.h"

namespace qxgen::calc {

using work::WorkTable;
using work::WorkTableId;

inline constexpr int kColumns = qxdesign::kMaxColumns;  // 99
inline constexpr int kOperands = 14;
inline constexpr int16_t kFunctionCalc = 9;
inline constexpr int16_t kTypePercent = 1;
inline constexpr int16_t kTypeStart = 2;  // a calculated column's type before its operands
inline constexpr int32_t kTextCircular = qxdesign::rowd::kTextCircular;  // 2120

inline constexpr char kMsgBadColumnId[] =
    "Incorrect procedure. Column ID \"%s\" of column set %s is not a column from A to CU.";
inline constexpr char kMsgBadReference[] =
    "Incorrect procedure. Column %s of column set %s refers to \"%s\", which is not a column "
    "from A to CU.";
// A formula that does not compile is refused in the words of the row and
// column views (design/formula_check.h: RowFormulaWords, ColumnFormulaWords).
inline constexpr char kMsgNoNumberColumn[] =
    "Warning. The formula of column %s of column set %s gives no number (a division by zero?) "
    "on some lines or totals; those amounts are 0.";
inline constexpr char kMsgNoNumberRow[] =
    "Warning. The formula of calculation row %s gives no number (a division by zero?) in some "
    "columns; those amounts are 0.";
inline constexpr char kMsgEmptyColumnFormula[] =
    "Warning. Column %s of column set %s has no formula; its amounts are 0.";
inline constexpr char kMsgRowNotCalculated[] = "Warning. Calculation row %s is not calculated: %s.";
inline constexpr char kMsgTooLarge[] =
    "Incorrect procedure. Column %s of column set %s: an amount does not fit in 19 digits.";
inline constexpr char kMsgSumTooLarge[] =
    "Incorrect procedure. The sum of column %s over the lines of rows %s to %s does not fit in "
    "19 digits.";

// `format` with each "%s" replaced by the next argument.
std::string Format(const char* format, const std::vector<std::string>& args);

inline host::Status Fail(tmpl::ViewInstance* v, host::Status status, const std::string& text) {
  host::msgPostText(v->hpib, tmpl::kSeverityError, text);
  return status;
}
// The same failure, posted only when not `quiet` (work done ahead that is
// given up on any message, the usual way then posting it).
inline host::Status Fail(tmpl::ViewInstance* v, bool quiet, host::Status status,
                         const std::string& text) {
  return quiet ? status : Fail(v, status, text);
}

// Posts `text` as a warning once per run under `key`; answers whether it
// was posted now.
bool WarnOnce(GenRun& run, const std::string& key, const std::string& text);

// AddRow and TotalRows (calc/calc.h) over a section named by its number,
// for the passes that hold the scope and not the company context.
host::Status AddRow(tmpl::ViewInstance* v, work::WorkDb& db, const work::WorkCatalogue& cat,
                    int32_t sectNo, int32_t rowSeq, bool subtract, std::vector<ColumnSum>* sums);
host::Status TotalRows(tmpl::ViewInstance* v, work::WorkDb& db, const work::WorkCatalogue& cat,
                       int32_t sectNo, int32_t rowFrom, int32_t rowTo,
                       std::vector<ColumnSum>* sums);

inline std::string TrimRight(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
  return s;
}

// 128-bit thousandths of a packed amount (invalid bytes read as 0).
inline __int128 Scaled(const unsigned char* amount) {
  __int128 x = 0;
  if (host::isError(host::decToScaled(amount, 10, &x))) return 0;
  return x;
}

// a × 100 / b in thousandths, rounded half away from zero; 0 when b is 0.
// False when the result does not fit an amount.
bool Percentage(const unsigned char* a, const unsigned char* b, unsigned char out[10]);

// --- report lines in memory ---------------------------------------------------------

// The cells of a line, a line as a pass reads it and the columns a pass
// reads: the line cells of the work database (work/cell_store.h).
using Cells = work::Cells;
using Line = work::CellLine;
using ColumnMask = work::CellMask;
using work::LineSelection;

// Lines are held in a deque: a line is large, and a deque never moves
// the lines it already holds as it grows.
using Lines = std::deque<Line>;

// The lines a calculation works on, taken from the company context at the
// face (ScopeOf) and fixed for the call: one section; a row (rowSeq > 0) or
// every row (0); the company whose calculated-row lines are written.
struct CalcScope {
  int32_t sectNo = 1;
  int32_t rowSeq = 0;
  std::string orgId;       // trimmed
  std::string colSetId;    // column set whose QXCOLD rows apply (trimmed): for
                           // one row the set in force for it; for every row
                           // (rowSeq 0, CalcRows, CalcPercentages, CalcTotals)
                           // the report's, each row then finished with the set
                           // in force for it (RowColumnSets)
  int16_t fiscPeriod = 0;  // the report period in the company's calendar
                           // (what a column prints by period depends on it)
};

// The scope of company `c`'s section as it stands: its section number,
// company, column set in force and period; row `rowSeq` (0: every row).
inline CalcScope ScopeOf(const CompanyRun& c, int32_t rowSeq = 0) {
  CalcScope scope;
  scope.sectNo = c.sectNo;
  scope.rowSeq = rowSeq;
  scope.orgId = c.id.orgId;
  scope.colSetId = c.colSetId;
  scope.fiscPeriod = c.fiscPeriod;
  return scope;
}

// What every pass needs: the run (its instance, work database and
// catalogue, meter and definitions), the run number.
struct Ctx {
  GenRun& run;
  tmpl::ViewInstance* v;  // v, db and cat: the run's, at hand
  work::WorkDb& db;
  const work::WorkCatalogue& cat;
  const unsigned char* seqNo;
  bool quiet = false;  // no message posted (the column set read ahead)
  int16_t period = 0;  // the report period (CalcScope::fiscPeriod)
};

inline host::Status MakeCtx(GenRun& run, int16_t period, Ctx** out, std::unique_ptr<Ctx>* hold) {
  tmpl::ViewInstance* v = run.v;
  auto c =
      std::make_unique<Ctx>(Ctx{run, v, run.db, run.cat, tmpl::FieldData(v, kSeqNo, v->images)});
  c->period = period;
  *out = c.get();
  *hold = std::move(c);
  return host::VIEW_OK;
}

// The lines of section `sectNo` that `which` selects, in key order, with
// the cells of the columns of `cells` only, each handed to `take` in one
// buffer, reused from line to line.
template <typename Take>
inline host::Status ReadLinesEach(Ctx& c, int32_t sectNo, const LineSelection& which,
                                  const ColumnMask& cells, Take take) {
  return work::ReadLineCells(c.db, c.cat[WorkTableId::kLine], c.seqNo, sectNo, which, cells, take);
}

inline host::Status ReadLines(Ctx& c, int32_t sectNo, const LineSelection& which,
                              const ColumnMask& cells, Lines* out) {
  return ReadLinesEach(c, sectNo, which, cells, [&](const Line& l) { out->push_back(l); });
}

// Lines held with only the cells a pass reads: a row can have many lines
// (every account of every company of a consolidation), and a full line's
// cells take some 1.4 KB.
class CompactLines {
 public:
  explicit CompactLines(const ColumnMask& cells) {
    for (size_t x = 1; x <= kColumns; ++x)
      if (cells.test(x)) columns_.push_back(x);
  }
  void Add(const Line& l) {
    heads_.push_back(Head{l.rowid, l.rowSeq, l.recType, l.groupBy});
    for (size_t x : columns_)
      cells_.push_back(Cell{l.cells.amount[x], l.cells.decimals[x], l.cells.type[x]});
  }
  size_t size() const { return heads_.size(); }
  // Line `i` into `out`, the cells not held zero as when read.
  void Get(size_t i, Line* out) const {
    const Head& h = heads_[i];
    out->rowid = h.rowid;
    out->rowSeq = h.rowSeq;
    out->recType = h.recType;
    out->groupBy = h.groupBy;
    out->cells = Cells{};
    const Cell* cell = cells_.data() + i * columns_.size();
    for (size_t x : columns_) {
      out->cells.amount[x] = cell->amount;
      out->cells.decimals[x] = cell->decimals;
      out->cells.type[x] = cell->type;
      ++cell;
    }
  }

 private:
  struct Head {
    int64_t rowid;
    int32_t rowSeq;
    int16_t recType;
    std::string groupBy;
  };
  struct Cell {
    std::array<unsigned char, 10> amount;
    int16_t decimals;
    int16_t type;
  };
  std::vector<size_t> columns_;
  std::vector<Head> heads_;
  std::vector<Cell> cells_;
};

// Reads the lines as ReadLines does, held compact, and once the read has
// ended hands each to `update(line, before)`, `before` the line as read;
// the first error stops, a warning goes on to the next line and is
// answered at the end.
template <typename Update>
inline host::Status UpdateLines(Ctx& c, int32_t sectNo, const LineSelection& which,
                                const ColumnMask& cells, Update update) {
  CompactLines lines(cells);
  host::RunningStatus s;
  if (!s.Ok(ReadLinesEach(c, sectNo, which, cells, [&](const Line& l) { lines.Add(l); }))) return s;
  Line l, before;
  for (size_t i = 0; i < lines.size(); ++i) {
    lines.Get(i, &l);
    before = l;
    if (!s.Ok(update(l, before))) return s;
  }
  return s;
}

// The writer of the cells of `columns` (numbers 1..99, already checked) of
// a line, and of GROUPBY when `withGroupBy` (work/cell_store.h).
class CellWriter : public work::CellWriter {
 public:
  CellWriter(Ctx& c, std::vector<int> columns, bool withGroupBy)
      : work::CellWriter(c.db, std::move(columns), withGroupBy) {}
};

// --- the row set ---------------------------------------------------------------------

// The rows of the row set in SEQNO order, as the order check sees them
// (ReadRowSet, calc.h).
inline host::Status ReadRows(Ctx& c, std::vector<qxdesign::rowd::RowRefs>* out) {
  return ReadRowSet(c.db, c.cat, out);
}

}  // namespace qxgen::calc

#endif  // QXGEN_CALC_LINES_H
