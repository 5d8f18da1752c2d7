// What the calculation steps share (gen_calc.cc, calc_rows.cc,
// calc_totals.cc): their messages and small helpers, and report lines in
// memory: a line's cells as a pass reads them, the pass's context, the
// reading of a section's lines and the writing back of their cells (the
// SQL of both in work/cell_store.h).
//
// Internal to the calculation steps; the run reaches them through
// gen_steps.h.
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

#include "design/colh_fields.h"
#include "design/column_calc_order.h"
#include "design/column_codes.h"
#include "design/formula_refs.h"
#include "design/row_calc_order.h"
#include "formula.h"
#include "gen_line_calc.h"
#include "gen_state.h"
#include "gen_steps.h"
#include "gen_trace.h"
#include "gen_view.h"
#include "host/decimal.h"
#include "host/message.h"
#include "host/meter.h"
#include "work/cell_store.h"
#include "work/columns.h"
#include "work/set_store.h"

namespace qxgen::calc {

using work::WorkTable;
using work::WorkTableId;

inline constexpr int kSeverityWarning = 2;
inline constexpr int kSeverityError = 3;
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
inline constexpr char kMsgFormulaColumn[] =
    "Invalid Input. The formula of column %s of column set %s cannot be evaluated (%s): %s";
inline constexpr char kMsgFormulaRow[] =
    "Invalid Input. The formula of calculation row %s cannot be evaluated (%s): %s";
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
inline std::string Format(const char* format, const std::vector<std::string>& args) {
  std::string out;
  size_t next = 0;
  for (const char* p = format; *p != '\0'; ++p) {
    if (p[0] == '%' && p[1] == 's') {
      if (next < args.size()) out += args[next];
      ++next;
      ++p;
    } else {
      out += *p;
    }
  }
  return out;
}

inline host::Status Fail(tmpl::ViewInstance* v, host::Status status, const std::string& text) {
  host::msgPostText(v->hpib, kSeverityError, text);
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
inline bool WarnOnce(tmpl::ViewInstance* v, const std::string& key, const std::string& text) {
  std::vector<std::string>& warned = State(v)->run.calcWarned;
  if (std::find(warned.begin(), warned.end(), key) != warned.end()) return false;
  warned.push_back(key);
  host::msgPostText(v->hpib, kSeverityWarning, text);
  return true;
}

inline std::string TrimRight(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
  return s;
}

// 128-bit thousandths of a packed amount (invalid bytes read as 0).
inline __int128 Scaled(const unsigned char* amount) {
  __int128 x = 0;
  if (host::decToScaled(amount, 10, &x) != 0) return 0;
  return x;
}

// a × 100 / b in thousandths, rounded half away from zero; 0 when b is 0.
// False when the result does not fit an amount.
inline bool Percentage(const unsigned char* a, const unsigned char* b, unsigned char out[10]) {
  const __int128 den = Scaled(b);
  if (den == 0) {
    host::decClear(out, 10);
    return true;
  }
  const __int128 num = Scaled(a) * 100000;
  const __int128 an = num < 0 ? -num : num;
  const __int128 ad = den < 0 ? -den : den;
  const __int128 q = (2 * an + ad) / (2 * ad);
  const bool negative = (num < 0) != (den < 0);
  return host::decFromScaled(out, 10, negative ? -q : q) == 0;
}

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

// What every pass needs: the instance, the work database and its
// catalogue, the run number.
struct Ctx {
  tmpl::ViewInstance* v;
  work::WorkDb& db;
  const work::WorkCatalogue& cat;
  const unsigned char* seqNo;
  bool quiet = false;  // no message posted (the column set read ahead)
};

inline host::Status MakeCtx(tmpl::ViewInstance* v, work::WorkDb& db, const work::WorkCatalogue& cat,
                            Ctx** out, std::unique_ptr<Ctx>* hold) {
  auto c = std::make_unique<Ctx>(Ctx{v, db, cat, tmpl::FieldData(v, kSeqNo, v->images)});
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
// the first failure stops.
template <typename Update>
inline host::Status UpdateLines(Ctx& c, int32_t sectNo, const LineSelection& which,
                                const ColumnMask& cells, Update update) {
  CompactLines lines(cells);
  host::Status s = ReadLinesEach(c, sectNo, which, cells, [&](const Line& l) { lines.Add(l); });
  if (s != 0) return s;
  Line l, before;
  for (size_t i = 0; i < lines.size(); ++i) {
    lines.Get(i, &l);
    before = l;
    s = update(l, before);
    if (s != 0) return s;
  }
  return host::VIEW_OK;
}

// The writer of the cells of `columns` (numbers 1..99, already checked) of
// a line, and of GROUPBY when `withGroupBy` (work/cell_store.h).
class CellWriter : public work::CellWriter {
 public:
  CellWriter(Ctx& c, std::vector<int> columns, bool withGroupBy)
      : work::CellWriter(c.db, std::move(columns), withGroupBy) {}
};

// --- the row set ---------------------------------------------------------------------

// The rows of the row set in SEQNO order, as the order check sees them.
inline host::Status ReadRows(Ctx& c, std::vector<qxdesign::rowd::RowRefs>* out) {
  constexpr WorkTableId kT = WorkTableId::kRowd;
  constexpr size_t seqNo = work::Col<kT>("SEQNO"), rowId = work::Col<kT>("ROWID"),
                   type = work::Col<kT>("TYPE"), calcType = work::Col<kT>("CALCTYPE"),
                   rowFrom = work::Col<kT>("ROWFROM"), rowTo = work::Col<kT>("ROWTO"),
                   baseRow = work::Col<kT>("BASEROW");
  constexpr work::ColumnFamily rowRef = work::Numbered<kT>("ROW", qxdesign::rowd::kRowRefCount);
  constexpr work::ColumnFamily formulaPart = work::Numbered<kT>("FORMULA", 3);
  return work::ForEachRow(c.db, c.cat[kT], [&](const work::RowBuffer& row) {
    qxdesign::rowd::RowRefs r;
    r.seqNo = row.Int(seqNo);
    r.rowId = row.Text(rowId);
    r.type = static_cast<int16_t>(row.Int(type));
    r.calcType = static_cast<int16_t>(row.Int(calcType));
    for (int k = 1; k <= rowRef.count; ++k)
      r.rows[static_cast<size_t>(k - 1)] = row.Text(rowRef.At(k));
    r.rowFrom = row.Text(rowFrom);
    r.rowTo = row.Text(rowTo);
    r.baseRow = row.Text(baseRow);
    std::string f;
    for (int k = 1; k <= formulaPart.count; ++k) f += row.Full(formulaPart.At(k));
    r.formula = TrimRight(f);
    out->push_back(std::move(r));
    return host::Status{host::VIEW_OK};
  });
}

}  // namespace qxgen::calc

#endif  // QXGEN_CALC_LINES_H
