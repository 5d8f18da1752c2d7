// What the calculation steps share (gen_calc.cc, calc_rows.cc,
// calc_totals.cc): their messages and small helpers, and report lines in
// memory: a line's cells as a pass reads them, the pass's context, the
// reading of a section's lines and the writing back of their cells.
//
// Internal to the calculation steps; the run reaches them through
// gen_steps.h.
//
// Map: messages and small helpers; report lines in memory (positions,
// cells, reading, writing); the row set.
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
#include "work/columns.h"

namespace qxgen::calc {

using work::Statement;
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

// A 16- or 32-bit integer column of the current row.
inline int32_t IntAt(sqlite3_stmt* st, const WorkTable& t, int col) {
  if (t.columns[static_cast<size_t>(col)].kind == work::ColumnKind::kInt16)
    return work::ColumnInt16(st, col);
  return work::ColumnInt32(st, col);
}
inline std::string TextAt(sqlite3_stmt* st, const WorkTable& t, int col) {
  std::string s(t.columns[static_cast<size_t>(col)].size, ' ');
  work::ColumnText(st, col, s.data(), s.size());
  return s;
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

// The amount, decimals and type of the 99 columns (index = column number).
struct Cells {
  std::array<std::array<unsigned char, 10>, kColumns + 1> amount{};
  std::array<int16_t, kColumns + 1> decimals{};
  std::array<int16_t, kColumns + 1> type{};
};

// A line as a pass reads it: its row, its group, and the cells the pass
// asked for (the others stay 0 and are never written back).
struct Line {
  int64_t rowid = 0;  // the line's _rowid_ in QXLINE (it has a column ROWID)
  int32_t rowSeq = 0;
  int16_t recType = 0;
  std::string groupBy;  // as stored (full width)
  Cells cells;
};

// Lines are held in a deque: a line is large, and a deque never moves
// the lines it already holds as it grows.
using Lines = std::deque<Line>;

// The columns (numbers 1..99) whose cells a pass reads.
using ColumnMask = std::bitset<kColumns + 1>;

// Lines are written back by SQLite's _rowid_, which a column of that name
// would hide.
static_assert(!work::Has<WorkTableId::kLine>("_ROWID_"));

// Where the columns of QXLINE stand in its catalogue entry.
struct LineColumns {
  int rowSeq = 0, recType = 0, groupBy = 0;
  std::array<int, kColumns + 1> amount{}, decimals{}, type{};
};

// What every pass needs: the instance, the work database and its
// catalogue, the run number.
struct Ctx {
  tmpl::ViewInstance* v;
  work::WorkDb& db;
  const work::WorkCatalogue& cat;
  const unsigned char* seqNo;
  LineColumns lc;
  bool quiet = false;  // no message posted (the column set read ahead)
};

inline host::Status MakeCtx(tmpl::ViewInstance* v, work::WorkDb& db, const work::WorkCatalogue& cat,
                            Ctx** out, std::unique_ptr<Ctx>* hold) {
  auto c = std::make_unique<Ctx>(Ctx{v, db, cat, tmpl::FieldData(v, kSeqNo, v->images), {}});
  constexpr WorkTableId kT = WorkTableId::kLine;
  c->lc.rowSeq = work::Col<kT>("ROWSEQ");
  c->lc.recType = work::Col<kT>("RECTYPE");
  c->lc.groupBy = work::Col<kT>("GROUPBY");
  constexpr work::ColumnFamily amount = work::Letters<kT>("COL"),
                               decimals = work::Letters<kT>("COLDEC"),
                               type = work::Letters<kT>("COLTYPE");
  for (int x = 1; x <= kColumns; ++x) {
    c->lc.amount[static_cast<size_t>(x)] = static_cast<int>(amount.At(x));
    c->lc.decimals[static_cast<size_t>(x)] = static_cast<int>(decimals.At(x));
    c->lc.type[static_cast<size_t>(x)] = static_cast<int>(type.At(x));
  }
  *out = c.get();
  *hold = std::move(c);
  return host::VIEW_OK;
}

// The lines of section `sectNo` whose `where` (after SEQNO and SECTNO,
// its parameters bound by `bind` from 3 on) holds, in key order, with the
// cells of the columns of `cells` only: a line has hundreds of columns
// and a pass needs a few.
// Each line is handed to `take` in one buffer, reused from line to line.
template <typename Bind, typename Take>
inline host::Status ReadLinesEach(Ctx& c, int32_t sectNo, const std::string& where, Bind bind,
                                  const ColumnMask& cells, Take take) {
  const WorkTable& t = c.cat[WorkTableId::kLine];
  const auto name = [&](int col) { return t.columns[static_cast<size_t>(col)].name; };
  const auto isInt16 = [&](int col) {
    return t.columns[static_cast<size_t>(col)].kind == work::ColumnKind::kInt16;
  };
  std::string sql = "SELECT _rowid_, " + name(c.lc.rowSeq) + ", " + name(c.lc.recType) + ", " +
                    name(c.lc.groupBy);
  std::vector<size_t> read;  // the columns read, in result order
  for (size_t x = 1; x <= kColumns; ++x) {
    if (!cells.test(x)) continue;
    read.push_back(x);
    sql += ", " + name(c.lc.amount[x]) + ", " + name(c.lc.decimals[x]) + ", " + name(c.lc.type[x]);
  }
  Statement st;
  host::Status s = c.db.Prepare(sql + " FROM QXLINE WHERE SEQNO = ? AND SECTNO = ?" + where +
                                    " ORDER BY ROWSEQ, SORTBY, ORGID, ACCTID",
                                &st, "SQL SELECT error: %s  ");
  if (s == 0) s = c.db.BindBlob(st, 1, c.seqNo, 10);
  if (s == 0) s = c.db.BindInt(st, 2, sectNo);
  if (s == 0) s = bind(st);
  if (s != 0) return s;
  const auto intAt = [&](int result, int col) {
    return isInt16(col) ? work::ColumnInt16(st.get(), result) : work::ColumnInt32(st.get(), result);
  };
  const size_t groupBySize = t.columns[static_cast<size_t>(c.lc.groupBy)].size;
  int rc;
  Line l;
  while ((rc = c.db.Step(st)) == work::kRow) {
    l.rowid = work::ColumnInt64(st.get(), 0);
    l.rowSeq = intAt(1, c.lc.rowSeq);
    l.recType = static_cast<int16_t>(intAt(2, c.lc.recType));
    l.groupBy.assign(groupBySize, ' ');
    work::ColumnText(st.get(), 3, l.groupBy.data(), l.groupBy.size());
    int at = 4;
    for (size_t x : read) {
      work::ColumnPacked(st.get(), at, l.cells.amount[x].data());
      l.cells.decimals[x] = static_cast<int16_t>(intAt(at + 1, c.lc.decimals[x]));
      l.cells.type[x] = static_cast<int16_t>(intAt(at + 2, c.lc.type[x]));
      at += 3;
    }
    take(l);
  }
  return rc == work::kDone ? host::VIEW_OK : static_cast<host::Status>(rc);
}

template <typename Bind>
inline host::Status ReadLines(Ctx& c, int32_t sectNo, const std::string& where, Bind bind,
                              const ColumnMask& cells, Lines* out) {
  return ReadLinesEach(c, sectNo, where, bind, cells, [&](const Line& l) { out->push_back(l); });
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
template <typename Bind, typename Update>
inline host::Status UpdateLines(Ctx& c, int32_t sectNo, const std::string& where, Bind bind,
                                const ColumnMask& cells, Update update) {
  CompactLines lines(cells);
  host::Status s =
      ReadLinesEach(c, sectNo, where, bind, cells, [&](const Line& l) { lines.Add(l); });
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

// Writes the cells of `columns` (numbers 1..99, already checked) of a
// line by its rowid, and GROUPBY when `withGroupBy`; prepared once. A
// line none of whose written cells differs from `before` (the line as
// read) is left as it is.
class CellWriter {
 public:
  CellWriter(Ctx& c, std::vector<int> columns, bool withGroupBy)
      : c_(c), columns_(std::move(columns)), groupBy_(withGroupBy) {}

  host::Status Write(const Line& l, const Line& before) {
    if (columns_.empty() && !groupBy_) return host::VIEW_OK;
    if (!Changed(l, before)) return host::VIEW_OK;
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
      const host::Status s = c_.db.Prepare(sql, &st_);
      if (s != 0) return s;
    }
    st_.Reset();
    int i = 1;
    host::Status s = host::VIEW_OK;
    if (groupBy_) s = c_.db.BindText(st_, i++, l.groupBy.data(), l.groupBy.size());
    for (int x : columns_) {
      const auto k = static_cast<size_t>(x);
      if (s == 0) s = c_.db.BindBlob(st_, i++, l.cells.amount[k].data(), 10);
      if (s == 0) s = c_.db.BindInt(st_, i++, static_cast<uint16_t>(l.cells.decimals[k]));
      if (s == 0) s = c_.db.BindInt(st_, i++, static_cast<uint16_t>(l.cells.type[k]));
    }
    if (s != 0) return s;
    const int bound = c_.db.BindRowid(st_, i, l.rowid);
    if (bound != 0) return Fail(c_.v, 1, c_.db.WithMessage("SQL error: %s\n"));
    const int rc = c_.db.Step(st_);
    if (rc == work::kDone) return host::VIEW_OK;
    if (rc == work::kRow) return Fail(c_.v, 1, c_.db.WithMessage("SQL error: %s\n"));
    return static_cast<host::Status>(rc);
  }

 private:
  bool Changed(const Line& l, const Line& before) const {
    if (groupBy_ && l.groupBy != before.groupBy) return true;
    for (int x : columns_) {
      const auto k = static_cast<size_t>(x);
      if (l.cells.amount[k] != before.cells.amount[k] ||
          l.cells.decimals[k] != before.cells.decimals[k] ||
          l.cells.type[k] != before.cells.type[k])
        return true;
    }
    return false;
  }

  Ctx& c_;
  std::vector<int> columns_;
  bool groupBy_;
  Statement st_;
};

// --- the row set ---------------------------------------------------------------------

// The rows of the row set in SEQNO order, as the order check sees them.
inline host::Status ReadRows(Ctx& c, std::vector<qxdesign::rowd::RowRefs>* out) {
  const WorkTable& t = c.cat[WorkTableId::kRowd];
  constexpr WorkTableId kT = WorkTableId::kRowd;
  constexpr int seqNo = work::Col<kT>("SEQNO"), rowId = work::Col<kT>("ROWID"),
                type = work::Col<kT>("TYPE"), calcType = work::Col<kT>("CALCTYPE"),
                rowFrom = work::Col<kT>("ROWFROM"), rowTo = work::Col<kT>("ROWTO"),
                baseRow = work::Col<kT>("BASEROW");
  constexpr work::ColumnFamily rowRef = work::Numbered<kT>("ROW", qxdesign::rowd::kRowRefCount);
  constexpr work::ColumnFamily formulaPart = work::Numbered<kT>("FORMULA", 3);
  std::array<int, qxdesign::rowd::kRowRefCount> rows{};
  for (size_t i = 0; i < rows.size(); ++i)
    rows[i] = static_cast<int>(rowRef.At(static_cast<int>(i) + 1));
  std::array<int, 3> formula{};
  for (size_t i = 0; i < formula.size(); ++i)
    formula[i] = static_cast<int>(formulaPart.At(static_cast<int>(i) + 1));
  Statement st;
  host::Status s =
      c.db.Prepare("SELECT * FROM QXROWD ORDER BY SEQNO", &st, "SQL SELECT error: %s  ");
  if (s != 0) return s;
  int rc;
  while ((rc = c.db.Step(st)) == work::kRow) {
    qxdesign::rowd::RowRefs r;
    r.seqNo = IntAt(st.get(), t, seqNo);
    r.rowId = TrimRight(TextAt(st.get(), t, rowId));
    r.type = static_cast<int16_t>(IntAt(st.get(), t, type));
    r.calcType = static_cast<int16_t>(IntAt(st.get(), t, calcType));
    for (size_t i = 0; i < rows.size(); ++i) r.rows[i] = TrimRight(TextAt(st.get(), t, rows[i]));
    r.rowFrom = TrimRight(TextAt(st.get(), t, rowFrom));
    r.rowTo = TrimRight(TextAt(st.get(), t, rowTo));
    r.baseRow = TrimRight(TextAt(st.get(), t, baseRow));
    std::string f;
    for (int col : formula) f += TextAt(st.get(), t, col);
    r.formula = TrimRight(f);
    out->push_back(std::move(r));
  }
  return rc == work::kDone ? host::VIEW_OK : static_cast<host::Status>(rc);
}

}  // namespace qxgen::calc

#endif  // QXGEN_CALC_LINES_H
