// Column and row calculations, totals and percentages (gen_steps.h).
//
// Map: messages and small helpers; report lines in memory (positions,
// cells, reading, writing); the column set (loading, checks, order,
// printability); the calculator of one line or one group total;
// CalcColumns; row sums (AddRow, TotalRows, GetRowSeq); CalcRows; the row
// walk of the last two passes; CalcPercentages; CalcTotals.
//
// Amounts are packed decimals with three decimals. Sums and percentages
// stay packed (percentages through 128-bit integers, rounded half away
// from zero); only formulas work on doubles, their placeholders bound as
// variables of one compiled formula (formula.h), so no text, locale or
// buffer size ever stands between an amount and a formula.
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

namespace qxgen {
namespace {

using work::Statement;
using work::WorkTable;
using work::WorkTableId;

constexpr int kSeverityWarning = 2;
constexpr int kSeverityError = 3;
constexpr int kColumns = qxdesign::kMaxColumns;  // 99
constexpr int kOperands = 14;
constexpr int16_t kFunctionCalc = 9;
constexpr int16_t kTypePercent = 1;
constexpr int16_t kTypeStart = 2;  // a calculated column's type before its operands
constexpr int32_t kTextCircular = qxdesign::rowd::kTextCircular;  // 2120

constexpr char kMsgBadColumnId[] =
    "Incorrect procedure. Column ID \"%s\" of column set %s is not a column from A to CU.";
constexpr char kMsgBadReference[] =
    "Incorrect procedure. Column %s of column set %s refers to \"%s\", which is not a column "
    "from A to CU.";
constexpr char kMsgFormulaColumn[] =
    "Invalid Input. The formula of column %s of column set %s cannot be evaluated (%s): %s";
constexpr char kMsgFormulaRow[] =
    "Invalid Input. The formula of calculation row %s cannot be evaluated (%s): %s";
constexpr char kMsgNoNumberColumn[] =
    "Warning. The formula of column %s of column set %s gives no number (a division by zero?) "
    "on some lines or totals; those amounts are 0.";
constexpr char kMsgNoNumberRow[] =
    "Warning. The formula of calculation row %s gives no number (a division by zero?) in some "
    "columns; those amounts are 0.";
constexpr char kMsgEmptyColumnFormula[] =
    "Warning. Column %s of column set %s has no formula; its amounts are 0.";
constexpr char kMsgRowNotCalculated[] = "Warning. Calculation row %s is not calculated: %s.";
constexpr char kMsgTooLarge[] =
    "Incorrect procedure. Column %s of column set %s: an amount does not fit in 19 digits.";
constexpr char kMsgSumTooLarge[] =
    "Incorrect procedure. The sum of column %s over the lines of rows %s to %s does not fit in "
    "19 digits.";

// `format` with each "%s" replaced by the next argument.
std::string Format(const char* format, const std::vector<std::string>& args) {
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

host::Status Fail(tmpl::ViewInstance* v, host::Status status, const std::string& text) {
  host::msgPostText(v->hpib, kSeverityError, text);
  return status;
}
// The same failure, posted only when not `quiet` (work done ahead that is
// given up on any message, the usual way then posting it).
host::Status Fail(tmpl::ViewInstance* v, bool quiet, host::Status status, const std::string& text) {
  return quiet ? status : Fail(v, status, text);
}

// Posts `text` as a warning once per run under `key`; answers whether it
// was posted now.
bool WarnOnce(tmpl::ViewInstance* v, const std::string& key, const std::string& text) {
  std::vector<std::string>& warned = State(v)->run.calcWarned;
  if (std::find(warned.begin(), warned.end(), key) != warned.end()) return false;
  warned.push_back(key);
  host::msgPostText(v->hpib, kSeverityWarning, text);
  return true;
}

// A 16- or 32-bit integer column of the current row.
int32_t IntAt(sqlite3_stmt* st, const WorkTable& t, int col) {
  if (t.columns[static_cast<size_t>(col)].kind == work::ColumnKind::kInt16)
    return work::ColumnInt16(st, col);
  return work::ColumnInt32(st, col);
}
std::string TextAt(sqlite3_stmt* st, const WorkTable& t, int col) {
  std::string s(t.columns[static_cast<size_t>(col)].size, ' ');
  work::ColumnText(st, col, s.data(), s.size());
  return s;
}
std::string TrimRight(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
  return s;
}

// 128-bit thousandths of a packed amount (invalid bytes read as 0).
__int128 Scaled(const unsigned char* amount) {
  __int128 x = 0;
  if (host::decToScaled(amount, 10, &x) != 0) return 0;
  return x;
}

// a × 100 / b in thousandths, rounded half away from zero; 0 when b is 0.
// False when the result does not fit an amount.
bool Percentage(const unsigned char* a, const unsigned char* b, unsigned char out[10]) {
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

host::Status MakeCtx(tmpl::ViewInstance* v, work::WorkDb& db, const work::WorkCatalogue& cat,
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
host::Status ReadLinesEach(Ctx& c, int32_t sectNo, const std::string& where, Bind bind,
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
host::Status ReadLines(Ctx& c, int32_t sectNo, const std::string& where, Bind bind,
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
host::Status UpdateLines(Ctx& c, int32_t sectNo, const std::string& where, Bind bind,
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
class LineWriter {
 public:
  LineWriter(Ctx& c, std::vector<int> columns, bool withGroupBy)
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

// --- the column set -------------------------------------------------------------------

struct ColumnDef {
  int number = 0;
  std::string colId;  // trimmed
  int16_t function = 0, calcType = 0, fieldName = 0, fieldHash = 0, printCtrl = 0, swIncNonP = 0;
  std::array<int, kOperands> ops{};  // operand numbers, 0 blank
  std::array<bool, kOperands> subtract{};
  int from = 0, to = 0, per1 = 0, per2 = 0;
  std::string formula;  // pieces joined, trailing blanks removed
  std::array<std::string, qxdesign::cold::kRefCount> refs;  // as stored
};

struct ColumnSet {
  std::string id;  // trimmed
  std::vector<ColumnDef> defs;
  std::array<int, kColumns + 1> index{};  // number -> defs index + 1, 0 none
  std::vector<const ColumnDef*> order;    // calculation columns in TOPOSORT order

  const ColumnDef* Find(int x) const {
    if (x < 1 || x > kColumns || index[static_cast<size_t>(x)] == 0) return nullptr;
    return &defs[static_cast<size_t>(index[static_cast<size_t>(x)] - 1)];
  }
  std::vector<int> Numbers() const {
    std::vector<int> out;
    for (const ColumnDef& d : defs) out.push_back(d.number);
    std::sort(out.begin(), out.end());
    return out;
  }
  std::vector<int> CalcNumbers() const {
    std::vector<int> out;
    for (const ColumnDef* d : order) out.push_back(d->number);
    return out;
  }
};

// A reference code of column `d` checked: 0 for blank, else 1..99; a
// malformed code stops with a message.
host::Status CheckedRef(tmpl::ViewInstance* v, bool quiet, const ColumnSet& set, const ColumnDef& d,
                        const std::string& code, int* out) {
  const int n = qxdesign::ColumnNumber(code);
  if (n == qxdesign::kNotAColumn)
    return Fail(v, quiet, host::VIEW_CHECK_FAILED,
                Format(kMsgBadReference, {d.colId, set.id, TrimRight(code)}));
  *out = n;
  return host::VIEW_OK;
}

// The calculation order: TOPOSORT of the column set header when the run's
// header is the set in force, else worked out from the set's lines by the
// same check the header's command runs. Every entry goes through the
// column codes.
host::Status OrderColumns(tmpl::ViewInstance* v, bool quiet, ColumnSet* set) {
  const DefinitionRecord& colh = State(v)->run.colh;
  std::string topo;
  if (!colh.Empty() && colh.Text(qxdesign::colh::kColSetId) == set->id)
    topo = colh.Text(qxdesign::colh::kTopoSort);
  if (topo.empty() || topo.rfind(qxdesign::cold::kCycleText, 0) == 0) {
    std::vector<qxdesign::cold::ColumnLine> lines;
    for (const ColumnDef& d : set->defs) {
      qxdesign::cold::ColumnLine l;
      l.colId = d.colId;
      l.function = d.function;
      l.calcType = d.calcType;
      l.refs = d.refs;
      l.formula = d.formula;
      lines.push_back(std::move(l));
    }
    const qxdesign::cold::CalcOrderResult r = qxdesign::cold::CalcOrder(lines);
    if (r.kind == qxdesign::cold::CalcOrderResult::kRefused) {
      if (quiet) return host::VIEW_CHECK_FAILED;
      const auto arg = [&](size_t i) { return i < r.args.size() ? r.args[i].c_str() : nullptr; };
      host::msgPost(v->hpib, "QX", r.message, kSeverityError, arg(0), arg(1), arg(2));
      return host::VIEW_CHECK_FAILED;
    }
    topo = r.order;
  }
  std::set<int> seen;
  size_t pos = 0;
  while (pos <= topo.size()) {
    size_t comma = topo.find(',', pos);
    if (comma == std::string::npos) comma = topo.size();
    std::string code = topo.substr(pos, comma - pos);
    pos = comma + 1;
    while (!code.empty() && code.front() == ' ') code.erase(0, 1);
    const int n = qxdesign::ColumnNumber(code);
    if (n == qxdesign::kNotAColumn)
      return Fail(v, quiet, host::VIEW_CHECK_FAILED,
                  Format(kMsgBadColumnId, {TrimRight(code), set->id}));
    const ColumnDef* d = set->Find(n);
    if (d != nullptr && d->function == kFunctionCalc && seen.insert(n).second)
      set->order.push_back(d);
  }
  // A calculation column the order does not name (an order saved before
  // the column was added) comes last, in column order, rather than never.
  for (int n : set->Numbers()) {
    const ColumnDef* d = set->Find(n);
    if (d->function == kFunctionCalc && seen.insert(n).second) set->order.push_back(d);
  }
  return host::VIEW_OK;
}

// Loads column set `id` from QXCOLD, checks its codes and orders its
// calculation columns.
host::Status ReadColumnSet(Ctx& c, const std::string& id, ColumnSet* set) {
  set->id = TrimRight(id);
  const WorkTable& t = c.cat[WorkTableId::kCold];
  constexpr WorkTableId kT = WorkTableId::kCold;
  constexpr int colId = work::Col<kT>("COLID"), function = work::Col<kT>("FUNCTION"),
                calcType = work::Col<kT>("CALCTYPE"), fieldName = work::Col<kT>("FIELDNAME"),
                fieldHash = work::Col<kT>("FIELDHASH"), printCtrl = work::Col<kT>("PRINTCTRL"),
                swIncNonP = work::Col<kT>("SWINCNONP");
  constexpr work::ColumnFamily hdrTo = work::Numbered<kT>("HDRTO", qxdesign::cold::kHeadingLines);
  constexpr work::ColumnFamily operand = work::Numbered<kT>("COL", kOperands);
  constexpr work::ColumnFamily operandOp = work::Numbered<kT>("COL", kOperands, "OP");
  constexpr work::ColumnFamily formulaPart = work::Numbered<kT>("FORMULA", 4);
  // Reference fields in the order of ColumnLine::refs.
  std::array<int, qxdesign::cold::kRefCount> refs{};
  for (int i = 0; i < qxdesign::cold::kHeadingLines; ++i)
    refs[static_cast<size_t>(qxdesign::cold::kRefHdrTo1 + i)] = static_cast<int>(hdrTo.At(i + 1));
  std::array<int, kOperands> opSign{};
  for (int i = 0; i < kOperands; ++i) {
    refs[static_cast<size_t>(qxdesign::cold::kRefCol1 + i)] = static_cast<int>(operand.At(i + 1));
    opSign[static_cast<size_t>(i)] = static_cast<int>(operandOp.At(i + 1));
  }
  refs[qxdesign::cold::kRefColFrom] = work::Col<kT>("COLFROM");
  refs[qxdesign::cold::kRefColTo] = work::Col<kT>("COLTO");
  refs[qxdesign::cold::kRefColPer1] = work::Col<kT>("COLPER1");
  refs[qxdesign::cold::kRefColPer2] = work::Col<kT>("COLPER2");
  std::array<int, 5> formula{};
  for (int i = 0; i < 4; ++i)
    formula[static_cast<size_t>(i)] = static_cast<int>(formulaPart.At(i + 1));
  formula[4] = work::Col<kT>("FORMULA5");

  Statement st;
  host::Status s = c.db.Prepare("SELECT * FROM QXCOLD WHERE COLSETID = ? ORDER BY COLID", &st,
                                "SQL SELECT error: %s  ");
  const std::string key = Padded(set->id, 12);
  if (s == 0) s = c.db.BindText(st, 1, key.data(), key.size());
  if (s != 0) return s;
  int rc;
  while ((rc = c.db.Step(st)) == work::kRow) {
    ColumnDef d;
    const std::string code = TextAt(st.get(), t, colId);
    d.colId = TrimRight(code);
    d.number = qxdesign::ColumnNumber(code);
    if (d.number < 1 || d.number > kColumns)
      return Fail(c.v, c.quiet, host::VIEW_CHECK_FAILED,
                  Format(kMsgBadColumnId, {d.colId, set->id}));
    d.function = static_cast<int16_t>(IntAt(st.get(), t, function));
    d.calcType = static_cast<int16_t>(IntAt(st.get(), t, calcType));
    d.fieldName = static_cast<int16_t>(IntAt(st.get(), t, fieldName));
    d.fieldHash = static_cast<int16_t>(IntAt(st.get(), t, fieldHash));
    d.printCtrl = static_cast<int16_t>(IntAt(st.get(), t, printCtrl));
    d.swIncNonP = static_cast<int16_t>(IntAt(st.get(), t, swIncNonP));
    for (size_t i = 0; i < refs.size(); ++i) d.refs[i] = TextAt(st.get(), t, refs[i]);
    for (size_t i = 0; i < kOperands; ++i) d.subtract[i] = IntAt(st.get(), t, opSign[i]) != 0;
    std::string f;
    for (int col : formula) f += TextAt(st.get(), t, col);
    d.formula = TrimRight(f);
    set->index[static_cast<size_t>(d.number)] = static_cast<int>(set->defs.size()) + 1;
    set->defs.push_back(std::move(d));
  }
  if (rc != work::kDone) return static_cast<host::Status>(rc);
  st.Finalize();

  // The references each calculation column uses, checked once.
  for (ColumnDef& d : set->defs) {
    if (d.function != kFunctionCalc) continue;
    using namespace qxdesign::cold;
    s = host::VIEW_OK;
    switch (d.calcType) {
      case kCalcColumns:
        for (size_t i = 0; i < kOperands && s == 0; ++i)
          s = CheckedRef(c.v, c.quiet, *set, d, d.refs[static_cast<size_t>(kRefCol1) + i],
                         &d.ops[i]);
        break;
      case kCalcRange:
        s = CheckedRef(c.v, c.quiet, *set, d, d.refs[kRefColFrom], &d.from);
        if (s == 0) s = CheckedRef(c.v, c.quiet, *set, d, d.refs[kRefColTo], &d.to);
        break;
      case kCalcPercent2:
        s = CheckedRef(c.v, c.quiet, *set, d, d.refs[kRefColPer1], &d.per1);
        if (s == 0) s = CheckedRef(c.v, c.quiet, *set, d, d.refs[kRefColPer2], &d.per2);
        break;
      case kCalcPercent1:
        s = CheckedRef(c.v, c.quiet, *set, d, d.refs[kRefColPer1], &d.per1);
        break;
      default: break;
    }
    if (s != 0) return s;
  }
  return OrderColumns(c.v, c.quiet, set);
}

// Hands `each` every column number column `d` refers to: its operands,
// its range, its percentage bases and its formula's placeholders (a
// reference only its calculation type reads is set only for that type; a
// number can be 0 or out of 1..99).
template <typename Each>
void ForEachReference(const ColumnDef& d, Each each) {
  for (int x : d.ops) each(x);
  if (d.from >= 1 && d.to >= 1)
    for (int x = d.from; x <= d.to; ++x) each(x);
  each(d.per1);
  each(d.per2);
  if (d.function == kFunctionCalc && !d.formula.empty())
    for (const qxdesign::FormulaRef& r : qxdesign::FindFormulaRefs(d.formula)) each(r.number);
}

// The columns whose cells the calculations of `set` read or write: its
// own columns and every column one of them refers to.
ColumnMask CellsOf(const ColumnSet& set) {
  ColumnMask m;
  const auto add = [&](int x) {
    if (x >= 1 && x <= kColumns) m.set(static_cast<size_t>(x));
  };
  for (const ColumnDef& d : set.defs) {
    add(d.number);
    ForEachReference(d, add);
  }
  return m;
}

// Whether column `d` prints for report period `period`.
bool Prints(const ColumnDef& d, int period) {
  if (d.function == 0) return false;
  if (d.function != kFunctionCalc && (d.fieldName == 3 || d.fieldName == 20)) {
    switch (d.printCtrl) {
      case 1: return false;
      case 2: return d.fieldHash >= period;
      case 3: return d.fieldHash <= period;
      case 4: return d.fieldHash != period;
      case 5: return d.fieldHash > period;
      case 6: return d.fieldHash < period;
      default: return true;
    }
  }
  return d.printCtrl != 1;
}

// The decimals of the currency a line's amounts end in: the largest
// COLDEC of its ledger columns (FUNCTION 1 to 8).
int16_t LineDecimals(const ColumnSet& set, const Cells& cells) {
  int16_t dec = 0;
  for (const ColumnDef& d : set.defs)
    if (d.function > 0 && d.function < kFunctionCalc)
      dec = std::max(dec, cells.decimals[static_cast<size_t>(d.number)]);
  return dec;
}

// --- the calculator -----------------------------------------------------------------

// Works out the calculation columns of one line, or of one group's
// totals, in the set's order; formulas compiled once per calculator.
class Calculator {
 public:
  Calculator(tmpl::ViewInstance* v, const ColumnSet& set)
      : v_(v), set_(set), period_(State(v)->run.fiscPeriod) {}
  // A calculator that posts nothing: every message it would post makes
  // refused() true instead (a failure also stops the line).
  Calculator(tmpl::ViewInstance* v, const ColumnSet& set, bool quiet)
      : v_(v), set_(set), period_(State(v)->run.fiscPeriod), quiet_(quiet) {}

  // The base row's sum of each column a percentage of the base row takes
  // (by column number); none without a base row.
  using BaseSums = std::map<int, std::array<unsigned char, 10>>;

  // A line: percentages of the base row (CALCTYPE 3) are 0 here.
  host::Status Line(Cells* cells) { return Run(cells, LineDecimals(set_, *cells), nullptr); }
  // Group totals: a percentage of the base row is its column's total as a
  // percentage of the base row's sum (0 when that sum is 0 or missing).
  host::Status Totals(Cells* cells, const BaseSums& base) { return Run(cells, 0, &base); }
  bool warned() const { return warned_; }
  bool refused() const { return refused_; }

 private:
  struct Compiled {
    std::unique_ptr<Formula> formula;  // nullptr: empty formula
    std::vector<int> columns;          // variable i is column columns[i]
  };

  host::Status Run(Cells* cells, int16_t decimals, const BaseSums* base) {
    for (const ColumnDef* d : set_.order) {
      const auto k = static_cast<size_t>(d->number);
      unsigned char amount[10] = {};
      int16_t type = kTypeStart;
      host::Status s = Column(*d, *cells, base, amount, &type);
      if (s != 0) return s;
      std::memcpy(cells->amount[k].data(), amount, 10);
      cells->type[k] = type;
      cells->decimals[k] = decimals;
    }
    return host::VIEW_OK;
  }

  host::Status TooLarge(const ColumnDef& d) {
    refused_ = quiet_;
    return Fail(v_, quiet_, host::HOST_OVERFLOW, Format(kMsgTooLarge, {d.colId, set_.id}));
  }

  // Adds operand column x of `cells` into `amount` (AddColumn).
  host::Status Operand(const ColumnDef& d, const Cells& cells, int x, bool subtract,
                       unsigned char* amount, int16_t* type) {
    if (x < 1) return host::VIEW_OK;  // a blank operand
    const auto k = static_cast<size_t>(x);
    const ColumnDef* od = set_.Find(x);
    const bool zero = d.swIncNonP == 0 && od != nullptr && !Prints(*od, period_);
    if (!zero) {
      const host::Status s = subtract ? host::decSub(amount, 10, 3, cells.amount[k].data(), 10, 3)
                                      : host::decAdd(amount, 10, 3, cells.amount[k].data(), 10, 3);
      if (s != 0) return TooLarge(d);
    }
    *type = std::min(*type, cells.type[k]);
    return host::VIEW_OK;
  }

  host::Status Column(const ColumnDef& d, const Cells& cells, const BaseSums* base,
                      unsigned char* amount, int16_t* type) {
    using namespace qxdesign::cold;
    switch (d.calcType) {
      case kCalcColumns:
        for (size_t i = 0; i < kOperands; ++i) {
          const host::Status s = Operand(d, cells, d.ops[i], d.subtract[i], amount, type);
          if (s != 0) return s;
        }
        return host::VIEW_OK;
      case kCalcRange:
        if (d.from < 1 || d.to < 1) return host::VIEW_OK;
        for (int x = d.from; x <= d.to; ++x) {
          const host::Status s = Operand(d, cells, x, false, amount, type);
          if (s != 0) return s;
        }
        return host::VIEW_OK;
      case kCalcPercent2:
        *type = kTypePercent;
        if (d.per1 < 1 || d.per2 < 1) return host::VIEW_OK;
        if (!Percentage(cells.amount[static_cast<size_t>(d.per1)].data(),
                        cells.amount[static_cast<size_t>(d.per2)].data(), amount))
          return TooLarge(d);
        return host::VIEW_OK;
      case kCalcPercent1: {
        *type = kTypePercent;
        if (base == nullptr || d.per1 < 1) return host::VIEW_OK;
        const auto b = base->find(d.per1);
        if (b == base->end() || host::decSign(b->second.data(), 10) == 0) return host::VIEW_OK;
        if (!Percentage(cells.amount[static_cast<size_t>(d.per1)].data(), b->second.data(), amount))
          return TooLarge(d);
        return host::VIEW_OK;
      }
      case kCalcFormula: return EvalFormula(d, cells, amount, type);
      default: return host::VIEW_OK;
    }
  }

  host::Status EvalFormula(const ColumnDef& d, const Cells& cells, unsigned char* amount,
                           int16_t* type) {
    auto it = compiled_.find(d.number);
    if (it == compiled_.end()) {
      Compiled c;
      if (!d.formula.empty()) {
        std::vector<std::string> placeholders;
        for (const qxdesign::FormulaRef& r : qxdesign::FindFormulaRefs(d.formula)) {
          if (r.number < 1 || r.number > kColumns) continue;
          if (std::find(c.columns.begin(), c.columns.end(), r.number) != c.columns.end()) continue;
          c.columns.push_back(r.number);
          placeholders.push_back("{COL" + r.code + "}");
        }
        std::string why;
        c.formula = Formula::compile(d.formula, placeholders, &why);
        if (!c.formula) {
          refused_ = quiet_;
          return Fail(v_, quiet_, host::VIEW_CHECK_FAILED,
                      Format(kMsgFormulaColumn, {d.colId, set_.id, why, d.formula}));
        }
      }
      it = compiled_.emplace(d.number, std::move(c)).first;
    }
    Compiled& c = it->second;
    if (!c.formula) {
      Warn("C" + set_.id + "/" + d.colId, Format(kMsgEmptyColumnFormula, {d.colId, set_.id}));
      return host::VIEW_OK;
    }
    for (size_t i = 0; i < c.columns.size(); ++i) {
      const auto k = static_cast<size_t>(c.columns[i]);
      c.formula->set(i, host::decToDouble(cells.amount[k].data(), 10, 3));
      *type = std::min(*type, cells.type[k]);
    }
    double value = 0;
    if (!c.formula->evaluate(&value) || host::decFromDouble(amount, 10, 3, value) != 0) {
      host::decClear(amount, 10);
      Warn("C" + set_.id + "/" + d.colId, Format(kMsgNoNumberColumn, {d.colId, set_.id}));
    }
    return host::VIEW_OK;
  }

  void Warn(const std::string& key, const std::string& text) {
    if (!quiet_) {
      if (WarnOnce(v_, key, text)) warned_ = true;
      return;
    }
    // Quiet: a warning already given in this run would not be posted again.
    const std::vector<std::string>& warned = State(v_)->run.calcWarned;
    if (std::find(warned.begin(), warned.end(), key) == warned.end()) refused_ = true;
  }

  tmpl::ViewInstance* v_;
  const ColumnSet& set_;
  int period_;
  std::map<int, Compiled> compiled_;
  bool warned_ = false;
  bool quiet_ = false;
  bool refused_ = false;
};

// The calculation context of the run and the column set of `scope`.
host::Status ScopeColumnSet(tmpl::ViewInstance* v, work::WorkDb& db, const work::WorkCatalogue& cat,
                            const CalcScope& scope, Ctx** c, std::unique_ptr<Ctx>* hold,
                            ColumnSet* set) {
  const host::Status s = MakeCtx(v, db, cat, c, hold);
  if (s != 0) return s;
  return ReadColumnSet(**c, scope.colSetId, set);
}

host::Status WithWarning(host::Status s, bool warned) {
  return warned ? host::mergeStatus(s, host::VIEW_WARNING) : s;
}

// The column sets of a pass over the rows of a section: the set in force
// for each row (the report's, scope.colSetId, or a switch's), each set
// read from QXCOLD once, and per set what the pass keeps for it (`Work`,
// made from the set on first use).
template <typename Work>
class RowSets {
 public:
  RowSets(Ctx& c, std::string reportSet) : c_(c), reportSet_(TrimRight(std::move(reportSet))) {}

  host::Status Load() { return RowColumnSets(c_.db, c_.cat, reportSet_, &rowSet_); }

  // Every set some row of the row set has, the report's first.
  std::vector<std::string> Ids() const {
    std::vector<std::string> ids{reportSet_};
    for (const auto& [seq, id] : rowSet_)
      if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
    return ids;
  }

  // The set in force for row `seq` (the report's for a row QXROWD lacks).
  host::Status Of(int32_t seq, const ColumnSet** set, Work** work) {
    const auto it = rowSet_.find(seq);
    return Named(it == rowSet_.end() ? reportSet_ : it->second, set, work);
  }

  host::Status Named(const std::string& id, const ColumnSet** set, Work** work) {
    auto it = sets_.find(id);
    if (it == sets_.end()) {
      Entry e;
      e.set = std::make_unique<ColumnSet>();
      const host::Status s = ReadColumnSet(c_, id, e.set.get());
      if (s != 0) return s;
      e.work = std::make_unique<Work>(c_, *e.set);
      it = sets_.emplace(id, std::move(e)).first;
    }
    *set = it->second.set.get();
    if (work != nullptr) *work = it->second.work.get();
    return host::VIEW_OK;
  }

  template <typename F>
  void ForEach(F f) const {
    for (const auto& [id, e] : sets_) f(*e.work);
  }

 private:
  struct Entry {
    std::unique_ptr<ColumnSet> set;
    std::unique_ptr<Work> work;
  };
  Ctx& c_;
  std::string reportSet_;
  std::map<int32_t, std::string> rowSet_;
  std::map<std::string, Entry> sets_;
};

// What the column calculations keep per set: the calculator and the writer
// of its calculation columns.
struct ColumnWork {
  ColumnWork(Ctx& c, const ColumnSet& set) : calc(c.v, set), writer(c, set.CalcNumbers(), false) {}
  Calculator calc;
  LineWriter writer;
};

}  // namespace

// --- CalcColumns ------------------------------------------------------------------------

namespace {

// The calculation columns of every row's lines of the section, each row
// with the column set in force for it.
host::Status CalcColumnsOfEveryRow(tmpl::ViewInstance* v, work::WorkDb& db,
                                   const work::WorkCatalogue& cat, const CalcScope& scope) {
  Ctx* c = nullptr;
  std::unique_ptr<Ctx> hold;
  host::Status s = MakeCtx(v, db, cat, &c, &hold);
  if (s != 0) return s;
  RowSets<ColumnWork> sets(*c, scope.colSetId);
  s = sets.Load();
  if (s != 0) return s;
  bool any = false;
  ColumnMask cells;
  for (const std::string& id : sets.Ids()) {
    const ColumnSet* set = nullptr;
    s = sets.Named(id, &set, nullptr);
    if (s != 0) return s;
    any = any || !set->order.empty();
    cells |= CellsOf(*set);
  }
  if (!any) return host::VIEW_OK;
  const std::string org = Padded(scope.orgId, 6);
  s = UpdateLines(
      *c, scope.sectNo, " AND (RECTYPE = 0 OR (RECTYPE = 1 AND ORGID = ?))",
      [&](Statement& st) { return db.BindText(st, 3, org.data(), org.size()); }, cells,
      [&](Line& l, const Line& before) {
        const ColumnSet* set = nullptr;
        ColumnWork* work = nullptr;
        host::Status u = sets.Of(l.rowSeq, &set, &work);
        if (u != 0 || set->order.empty()) return u;
        u = work->calc.Line(&l.cells);
        if (u == 0) u = work->writer.Write(l, before);
        return u;
      });
  if (s != 0) return s;
  bool warned = false;
  sets.ForEach([&](const ColumnWork& w) { warned = warned || w.calc.warned(); });
  return WithWarning(s, warned);
}

// True when working a line out twice gives what working it out once does:
// every calculation column refers only to ledger columns and calculation
// columns worked out before it.
bool Settled(const ColumnSet& set) {
  std::array<int, kColumns + 1> position{};  // 0: not a calculation column
  for (size_t i = 0; i < set.order.size(); ++i) {
    const int n = set.order[i]->number;
    if (n >= 1 && n <= kColumns) position[static_cast<size_t>(n)] = static_cast<int>(i) + 1;
  }
  bool settled = true;
  for (size_t i = 0; i < set.order.size(); ++i)
    ForEachReference(*set.order[i], [&](int x) {
      if (x >= 1 && x <= kColumns && position[static_cast<size_t>(x)] > static_cast<int>(i))
        settled = false;
    });
  return settled;
}

// CalcColumns of one row, or of the lines of one company's pass over it
// (see CalcColumnsAfterPass) when `pass` is given.
host::Status CalcColumnsOfRow(tmpl::ViewInstance* v, work::WorkDb& db,
                              const work::WorkCatalogue& cat, const CalcScope& scope,
                              const AccountRowPass* pass) {
  Ctx* c = nullptr;
  std::unique_ptr<Ctx> hold;
  ColumnSet set;
  host::Status s = ScopeColumnSet(v, db, cat, scope, &c, &hold, &set);
  if (s != 0 || set.order.empty()) return s;
  // Account lines of every company; calculated-row lines of the company
  // whose calculated rows are written; no text lines. After a pass, the
  // account lines it inserted with their cells worked out are left out,
  // and the earlier ones as well when they cannot change.
  std::string where = " AND ROWSEQ = ? AND (RECTYPE = 1 AND ORGID = ? OR RECTYPE = 0";
  int64_t rowid = 0;
  if (pass != nullptr && !pass->updated && Settled(set)) {
    if (pass->newCalculated || pass->firstNew <= 0) {
      where += " AND 0";
    } else {
      where += " AND _rowid_ >= ?";
      rowid = pass->firstNew;
    }
  } else if (pass != nullptr && pass->newCalculated && pass->firstNew > 0) {
    where += " AND _rowid_ < ?";
    rowid = pass->firstNew;
  }
  where += ")";
  const std::string org = Padded(scope.orgId, 6);
  Calculator calc(v, set);
  LineWriter writer(*c, set.CalcNumbers(), false);
  s = UpdateLines(
      *c, scope.sectNo, where,
      [&](Statement& st) {
        host::Status b = db.BindInt(st, 3, scope.rowSeq);
        if (b == 0) b = db.BindText(st, 4, org.data(), org.size());
        if (b == 0 && rowid > 0 && db.BindRowid(st, 5, rowid) != 0)
          b = Fail(v, 1, db.WithMessage("SQL error: %s\n"));
        return b;
      },
      CellsOf(set),
      [&](Line& l, const Line& before) {
        host::Status u = calc.Line(&l.cells);
        if (u == 0) u = writer.Write(l, before);
        return u;
      });
  if (s != 0) return s;
  return WithWarning(s, calc.warned());
}

}  // namespace

host::Status CalcColumns(tmpl::ViewInstance* v, work::WorkDb& db, const work::WorkCatalogue& cat,
                         const CalcScope& scope) {
  if (scope.rowSeq <= 0) return CalcColumnsOfEveryRow(v, db, cat, scope);
  return CalcColumnsOfRow(v, db, cat, scope, nullptr);
}

host::Status CalcColumnsAfterPass(tmpl::ViewInstance* v, work::WorkDb& db,
                                  const work::WorkCatalogue& cat, const CalcScope& scope,
                                  const AccountRowPass& pass) {
  if (scope.rowSeq <= 0) return host::HOST_BAD_ARGUMENT;
  return CalcColumnsOfRow(v, db, cat, scope, &pass);
}

// --- calculated cells of new lines ----------------------------------------------------

struct NewLineCalc::Impl {
  std::unique_ptr<Ctx> ctx;
  ColumnSet set;
  std::unique_ptr<Calculator> calc;
  std::vector<int> numbers;  // the calculation columns, in the set's order
  ColumnMask cells;          // the cells the calculations read or write
};

NewLineCalc::NewLineCalc() = default;
NewLineCalc::~NewLineCalc() = default;

std::unique_ptr<NewLineCalc> NewLineCalc::Make(tmpl::ViewInstance* v, work::WorkDb& db,
                                               const work::WorkCatalogue& cat,
                                               const CalcScope& scope) {
  if (scope.rowSeq <= 0) return nullptr;
  auto impl = std::make_unique<Impl>();
  Ctx* c = nullptr;
  if (MakeCtx(v, db, cat, &c, &impl->ctx) != 0) return nullptr;
  c->quiet = true;
  if (ReadColumnSet(*c, scope.colSetId, &impl->set) != 0 || impl->set.order.empty()) return nullptr;
  impl->calc = std::make_unique<Calculator>(v, impl->set, true);
  impl->numbers = impl->set.CalcNumbers();
  impl->cells = CellsOf(impl->set);
  auto out = std::unique_ptr<NewLineCalc>(new NewLineCalc);
  out->impl_ = std::move(impl);
  return out;
}

bool NewLineCalc::Append(std::vector<LineCell>* cells) {
  // The line as CalcColumns reads it back once written: the cells the
  // calculations use, each not written holding the table's packed zero,
  // decimals 0 and type 0 (a later cell of a column replacing an earlier
  // one); the other cells all zero.
  const ColumnMask& used = impl_->cells;
  Cells line;
  for (size_t x = 1; x <= kColumns; ++x)
    if (used.test(x)) work::PackedZero(line.amount[x].data());
  for (const LineCell& cell : *cells) {
    if (cell.column < 1 || cell.column > kColumns) return false;
    const auto k = static_cast<size_t>(cell.column);
    if (!used.test(k)) continue;
    std::memcpy(line.amount[k].data(), cell.amount, 10);
    line.decimals[k] = cell.decimals;
    line.type[k] = cell.type;
  }
  Calculator& calc = *impl_->calc;
  if (calc.Line(&line) != 0 || calc.refused()) return false;
  for (int x : impl_->numbers) {
    const auto k = static_cast<size_t>(x);
    LineCell cell;
    cell.column = x;
    std::memcpy(cell.amount, line.amount[k].data(), 10);
    cell.decimals = line.decimals[k];
    cell.type = line.type[k];
    cells->push_back(cell);
  }
  return true;
}

// --- row sums ---------------------------------------------------------------------------

namespace {

host::Status SumLines(tmpl::ViewInstance* v, work::WorkDb& db, const work::WorkCatalogue& cat,
                      int32_t sectNo, int32_t first, int32_t last, bool subtract,
                      std::vector<ColumnSum>* sums) {
  for (const ColumnSum& sum : *sums)
    if (sum.column < 1 || sum.column > kColumns) return host::HOST_BAD_ARGUMENT;
  if (first < 1 || first > last || sums->empty()) return host::VIEW_OK;
  std::string sql = "SELECT ";
  std::vector<std::array<int, 3>> at;  // result columns of each sum
  int next = 0;
  for (const ColumnSum& sum : *sums) {
    const std::string n = qxdesign::ColumnName(sum.column);
    sql += std::string(next == 0 ? "" : ", ") + "COL" + n + ", COLDEC" + n + ", COLTYPE" + n;
    at.push_back({next, next + 1, next + 2});
    next += 3;
  }
  sql +=
      " FROM QXLINE WHERE SEQNO = ? AND SECTNO = ? AND ROWSEQ >= ? AND ROWSEQ <= ? ORDER BY "
      "ROWSEQ, SORTBY, ORGID, ACCTID";
  Statement st;
  host::Status s = db.Prepare(sql, &st, "SQL SELECT error: %s  ");
  if (s == 0) s = db.BindBlob(st, 1, tmpl::FieldData(v, kSeqNo, v->images), 10);
  if (s == 0) s = db.BindInt(st, 2, sectNo);
  if (s == 0) s = db.BindInt(st, 3, first);
  if (s == 0) s = db.BindInt(st, 4, last);
  if (s != 0) return s;
  int rc;
  while ((rc = db.Step(st)) == work::kRow) {
    for (size_t i = 0; i < sums->size(); ++i) {
      ColumnSum& sum = (*sums)[i];
      unsigned char amount[10];
      work::ColumnPacked(st.get(), at[i][0], amount);
      const host::Status a = subtract ? host::decSub(sum.amount, 10, 3, amount, 10, 3)
                                      : host::decAdd(sum.amount, 10, 3, amount, 10, 3);
      if (a != 0)
        return Fail(v, host::HOST_OVERFLOW,
                    Format(kMsgSumTooLarge, {qxdesign::ColumnName(sum.column),
                                             std::to_string(first), std::to_string(last)}));
      const auto dec = static_cast<int16_t>(work::ColumnInt16(st.get(), at[i][1]));
      sum.decimals = sum.read ? std::max(sum.decimals, dec) : dec;
      sum.type = work::ColumnInt16(st.get(), at[i][2]);
      sum.read = true;
    }
  }
  return rc == work::kDone ? host::VIEW_OK : static_cast<host::Status>(rc);
}

}  // namespace

host::Status AddRow(tmpl::ViewInstance* v, work::WorkDb& db, const work::WorkCatalogue& cat,
                    int32_t sectNo, int32_t rowSeq, bool subtract, std::vector<ColumnSum>* sums) {
  return SumLines(v, db, cat, sectNo, rowSeq, rowSeq, subtract, sums);
}

host::Status TotalRows(tmpl::ViewInstance* v, work::WorkDb& db, const work::WorkCatalogue& cat,
                       int32_t sectNo, int32_t rowFrom, int32_t rowTo,
                       std::vector<ColumnSum>* sums) {
  return SumLines(v, db, cat, sectNo, rowFrom, rowTo, false, sums);
}

host::Status GetRowSeq(work::WorkDb& db, const std::string& rowId, int32_t* seq) {
  *seq = 0;
  const std::string id = TrimRight(rowId);
  if (id.empty() || id.size() > qxdesign::rowd::kRowIdSize) return host::VIEW_OK;
  Statement st;
  host::Status s = db.Prepare("SELECT SEQNO FROM QXROWD WHERE ROWID = ? ORDER BY SEQNO LIMIT 1",
                              &st, "SQL SELECT error: %s  ");
  const std::string key = Padded(id, qxdesign::rowd::kRowIdSize);
  if (s == 0) s = db.BindText(st, 1, key.data(), key.size());
  if (s != 0) return s;
  const int rc = db.Step(st);
  if (rc == work::kRow) *seq = work::ColumnInt32(st.get(), 0);
  return rc == work::kRow || rc == work::kDone ? host::VIEW_OK : static_cast<host::Status>(rc);
}

// --- CalcRows ---------------------------------------------------------------------------

namespace {

// The rows of the row set in SEQNO order, as the order check sees them.
host::Status ReadRows(Ctx& c, std::vector<qxdesign::rowd::RowRefs>* out) {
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

// The sign of operand i of a list row (ROWnOP), read apart from RowRefs.
host::Status ReadRowSigns(Ctx& c, std::map<int32_t, std::array<bool, 10>>* out) {
  const WorkTable& t = c.cat[WorkTableId::kRowd];
  constexpr WorkTableId kT = WorkTableId::kRowd;
  constexpr int seqNo = work::Col<kT>("SEQNO");
  constexpr work::ColumnFamily rowOp = work::Numbered<kT>("ROW", 10, "OP");
  std::array<int, 10> ops{};
  for (size_t i = 0; i < ops.size(); ++i)
    ops[i] = static_cast<int>(rowOp.At(static_cast<int>(i) + 1));
  Statement st;
  host::Status s = c.db.Prepare("SELECT * FROM QXROWD WHERE TYPE = 1 ORDER BY SEQNO", &st,
                                "SQL SELECT error: %s  ");
  if (s != 0) return s;
  int rc;
  while ((rc = c.db.Step(st)) == work::kRow) {
    std::array<bool, 10> sub{};
    for (size_t i = 0; i < ops.size(); ++i) sub[i] = IntAt(st.get(), t, ops[i]) != 0;
    out->emplace(IntAt(st.get(), t, seqNo), sub);
  }
  return rc == work::kDone ? host::VIEW_OK : static_cast<host::Status>(rc);
}

// What the row calculations keep per column set: the calculator and the
// writer of every column and GROUPBY.
struct RowWork {
  RowWork(Ctx& c, const ColumnSet& set) : calc(c.v, set), writer(c, set.Numbers(), true) {}
  Calculator calc;
  LineWriter writer;
};

struct RowPass {
  Ctx& c;
  const CalcScope& scope;
  RowSets<RowWork> sets;  // the set of each calculated row
  const std::vector<qxdesign::rowd::RowRefs>& rows;
  std::map<std::string, int32_t> seqOf;  // row ID -> SEQNO (the first row)
  std::map<int32_t, std::array<bool, 10>> signs;
  bool warned = false;

  RowPass(Ctx& cx, const CalcScope& sc, const std::vector<qxdesign::rowd::RowRefs>& rs)
      : c(cx), scope(sc), sets(cx, sc.colSetId), rows(rs) {
    for (const auto& r : rows)
      if (!r.rowId.empty()) seqOf.emplace(r.rowId, r.seqNo);
  }

  bool CalcWarned() const {
    bool any = false;
    sets.ForEach([&](const RowWork& w) { any = any || w.calc.warned(); });
    return any;
  }

  int32_t Seq(const std::string& id) const {
    auto it = seqOf.find(TrimRight(id));
    return it == seqOf.end() ? 0 : it->second;
  }

  static std::vector<ColumnSum> NewSums(const ColumnSet& set) {
    std::vector<ColumnSum> sums;
    for (int x : set.Numbers()) {
      ColumnSum sum;
      sum.column = x;
      sums.push_back(sum);
    }
    return sums;
  }

  void Warn(const std::string& key, const std::string& text) {
    if (WarnOnce(c.v, key, text)) warned = true;
  }

  // A formula row: the formula with a placeholder for each row whose
  // token it holds, evaluated per column on those rows' sums.
  host::Status FormulaRow(const qxdesign::rowd::RowRefs& r, const ColumnSet& set,
                          std::vector<ColumnSum>* sums, bool* calculated) {
    *calculated = false;
    if (r.formula.empty()) {
      Warn("R" + r.rowId, Format(kMsgRowNotCalculated, {r.rowId, "it has no formula"}));
      return host::VIEW_OK;
    }
    std::vector<std::string> placeholders;
    std::vector<int32_t> seqs;
    for (const auto& o : rows) {
      const std::string token = "{ROW" + o.rowId + "}";
      if (o.rowId.empty() || Seq(o.rowId) != o.seqNo) continue;
      if (r.formula.find(token) == std::string::npos) continue;
      placeholders.push_back(token);
      seqs.push_back(o.seqNo);
    }
    std::string why;
    std::unique_ptr<Formula> f = Formula::compile(r.formula, placeholders, &why);
    if (!f)
      return Fail(c.v, host::VIEW_CHECK_FAILED, Format(kMsgFormulaRow, {r.rowId, why, r.formula}));
    if (placeholders.empty()) {
      Warn("R" + r.rowId, Format(kMsgRowNotCalculated, {r.rowId, "its formula names no row"}));
      return host::VIEW_OK;
    }
    std::vector<std::vector<ColumnSum>> values;
    for (int32_t seq : seqs) {
      values.push_back(NewSums(set));
      const host::Status s = AddRow(c.v, c.db, c.cat, scope.sectNo, seq, false, &values.back());
      if (s != 0) return s;
    }
    for (size_t k = 0; k < sums->size(); ++k) {
      ColumnSum& out = (*sums)[k];
      for (size_t i = 0; i < values.size(); ++i) {
        const ColumnSum& in = values[i][k];
        f->set(i, host::decToDouble(in.amount, 10, 3));
        if (in.read) {
          out.type = in.type;
          out.decimals = out.read ? std::max(out.decimals, in.decimals) : in.decimals;
          out.read = true;
        }
      }
      double value = 0;
      if (!f->evaluate(&value) || host::decFromDouble(out.amount, 10, 3, value) != 0) {
        host::decClear(out.amount, 10);
        Warn("R" + r.rowId, Format(kMsgNoNumberRow, {r.rowId}));
      }
    }
    *calculated = true;
    return host::VIEW_OK;
  }

  // CalcRow: the sums of row `r` into its line of scope.orgId, whose
  // calculation columns are then worked out from the line's own cells, in
  // the columns of the set in force for the row.
  host::Status CalcRow(const qxdesign::rowd::RowRefs& r) {
    const ColumnSet* set = nullptr;
    RowWork* work = nullptr;
    host::Status s = sets.Of(r.seqNo, &set, &work);
    if (s != 0) return s;
    std::vector<ColumnSum> sums = NewSums(*set);
    switch (r.calcType) {
      case qxdesign::rowd::kCalcList: {
        const auto sign = signs.find(r.seqNo);
        for (size_t i = 0; i < qxdesign::rowd::kRowRefCount && s == 0; ++i) {
          const bool sub = sign != signs.end() && sign->second[i];
          s = AddRow(c.v, c.db, c.cat, scope.sectNo, Seq(r.rows[i]), sub, &sums);
        }
        break;
      }
      case qxdesign::rowd::kCalcRange:
        s = TotalRows(c.v, c.db, c.cat, scope.sectNo, Seq(r.rowFrom), Seq(r.rowTo), &sums);
        break;
      case qxdesign::rowd::kCalcFormula: {
        bool calculated = false;
        s = FormulaRow(r, *set, &sums, &calculated);
        if (s != 0 || !calculated) return s;
        break;
      }
      default: break;
    }
    if (s != 0) return s;

    // The decimals of the amounts read, for a column no line was read for.
    int16_t anyDec = -1;
    for (const ColumnSum& sum : sums)
      if (sum.read) anyDec = std::max(anyDec, sum.decimals);
    const std::string org = Padded(scope.orgId, 6);
    return UpdateLines(
        c, scope.sectNo, " AND ROWSEQ = ? AND ORGID = ?",
        [&](Statement& st) {
          host::Status b = c.db.BindInt(st, 3, r.seqNo);
          if (b == 0) b = c.db.BindText(st, 4, org.data(), org.size());
          return b;
        },
        CellsOf(*set),
        [&](Line& l, const Line& before) {
          l.groupBy = GroupBy(r.seqNo);
          for (const ColumnSum& sum : sums) {
            const auto k = static_cast<size_t>(sum.column);
            std::memcpy(l.cells.amount[k].data(), sum.amount, 10);
            if (sum.read) {
              l.cells.type[k] = sum.type;
              l.cells.decimals[k] = sum.decimals;
            } else if (anyDec >= 0) {
              l.cells.decimals[k] = anyDec;
            }
          }
          host::Status u = work->calc.Line(&l.cells);
          if (u == 0) u = work->writer.Write(l, before);
          return u;
        });
  }

  // The section (ten digits), the row's SEQNO (ten digits), blanks: 125.
  std::string GroupBy(int32_t seq) const {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%010d%010d", static_cast<int>(scope.sectNo),
                  static_cast<int>(seq));
    return Padded(buf, 125);
  }
};

}  // namespace

host::Status CalcRows(tmpl::ViewInstance* v, work::WorkDb& db, const work::WorkCatalogue& cat,
                      const CalcScope& scope) {
  GeneratorState* st = State(v);
  host::meterSetText(st->run.meter, "Calculating Rows...");
  if (host::meterCancelled(st->run.meter)) return CancelledByUser(v);
  Ctx* c = nullptr;
  std::unique_ptr<Ctx> hold;
  host::Status s = MakeCtx(v, db, cat, &c, &hold);
  if (s != 0) return s;
  std::vector<qxdesign::rowd::RowRefs> rows;
  s = ReadRows(*c, &rows);
  if (s != 0) return s;
  bool anyCalc = false;
  for (const auto& r : rows) anyCalc = anyCalc || r.type == qxdesign::rowd::kTypeCalc;
  if (!anyCalc) return host::VIEW_OK;
  RowPass pass(*c, scope, rows);
  s = pass.sets.Load();
  if (s != 0) return s;
  // Every set a row is under is read (and checked) before any row is
  // calculated.
  for (const std::string& id : pass.sets.Ids()) {
    const ColumnSet* set = nullptr;
    s = pass.sets.Named(id, &set, nullptr);
    if (s != 0) return s;
  }
  s = ReadRowSigns(*c, &pass.signs);
  if (s != 0) return s;

  // A range whose end names no fiscal-data or calculation row is left out
  // (with a warning), and takes part in the order as a row that depends
  // on nothing, so that it is never taken for a circle.
  std::vector<qxdesign::rowd::RowRefs> checked = rows;
  std::set<size_t> leftOut;
  qxdesign::rowd::RowProblem problem;
  while (!qxdesign::rowd::CheckRangeEnds(checked, &problem)) {
    const std::string id = problem.args.empty() ? std::string() : problem.args[0];
    const std::string end = problem.args.size() > 1 ? problem.args[1] : std::string();
    size_t i = 0;
    while (i < checked.size() &&
           !(checked[i].type == qxdesign::rowd::kTypeCalc &&
             checked[i].calcType == qxdesign::rowd::kCalcRange && checked[i].rowId == id))
      ++i;
    if (i == checked.size()) break;
    checked[i].calcType = qxdesign::rowd::kCalcList;
    for (std::string& ref : checked[i].rows) ref.clear();
    leftOut.insert(i);
    const std::string why = end.empty() ? std::string("an end of its range is blank")
                                        : "row " + end +
                                              " of its range is no fiscal data or "
                                              "calculation row of the row set";
    pass.Warn("R" + id, Format(kMsgRowNotCalculated, {id, why}));
  }
  const qxdesign::rowd::CalcOrder order = qxdesign::rowd::RowCalcOrder(checked);
  if (order.circular) {
    host::msgPost(v->hpib, "QX", kTextCircular, kSeverityError);
    return 1;
  }
  for (size_t i : order.order) {
    const auto& r = rows[i];
    if (r.type != qxdesign::rowd::kTypeCalc || leftOut.count(i) != 0) continue;
    if (host::meterTextDue(st->run.meter))
      host::meterSetText(st->run.meter, "Calculating Rows:   Row " + r.rowId);
    if (host::meterCancelled(st->run.meter)) return CancelledByUser(v);
    s = pass.CalcRow(r);
    if (s != 0) return s;
  }
  return WithWarning(s, pass.warned || pass.CalcWarned());
}

// --- the row walk of the percentage and total passes -----------------------------------

namespace {

// Calls `each(row, baseSeq)` for every row of TYPE 0 or 1 in SEQNO order,
// baseSeq the row named by the BASEROW of the last row of TYPE 6 before
// it (0: none).
template <typename Each>
host::Status WalkRows(Ctx& c, const char* meterText, Each each) {
  GeneratorState* st = State(c.v);
  host::meterSetText(st->run.meter, meterText);
  if (host::meterCancelled(st->run.meter)) return CancelledByUser(c.v);
  std::vector<qxdesign::rowd::RowRefs> rows;
  host::Status s = ReadRows(c, &rows);
  if (s != 0) return s;
  std::map<std::string, int32_t> seqOf;
  for (const auto& r : rows)
    if (!r.rowId.empty()) seqOf.emplace(r.rowId, r.seqNo);
  int32_t base = 0;
  for (const auto& r : rows) {
    if (r.type == qxdesign::rowd::kTypeBase) {
      auto it = seqOf.find(r.baseRow);
      base = r.baseRow.empty() || it == seqOf.end() ? 0 : it->second;
      continue;
    }
    if (r.type != qxdesign::rowd::kTypeFiscal && r.type != qxdesign::rowd::kTypeCalc) continue;
    if (host::meterTextDue(st->run.meter))
      host::meterSetText(st->run.meter, std::string(meterText) + "   Row " + r.rowId);
    if (host::meterCancelled(st->run.meter)) return CancelledByUser(c.v);
    s = host::mergeStatus(s, each(r, base));
    if (host::isError(s)) return s;
  }
  return s;
}

// Every line of row `seq` in the section, with the cells of `cells`.
host::Status RowLines(Ctx& c, int32_t sectNo, int32_t seq, const ColumnMask& cells, Lines* out) {
  return ReadLines(
      c, sectNo, " AND ROWSEQ = ?", [&](Statement& st) { return c.db.BindInt(st, 3, seq); }, cells,
      out);
}

// The sum of column x over the lines of the base row; false on overflow.
bool BaseSum(const Lines& lines, int x, unsigned char out[10]) {
  host::decClear(out, 10);
  for (const Line& l : lines)
    if (host::decAdd(out, 10, 3, l.cells.amount[static_cast<size_t>(x)].data(), 10, 3) != 0)
      return false;
  return true;
}

}  // namespace

// --- CalcPercentages --------------------------------------------------------------------

namespace {

// What the percentage pass keeps per column set: its percentages of two
// columns and of the base row, and the writer of those columns.
struct PercentWork {
  PercentWork(Ctx& c, const ColumnSet& set) : cells(CellsOf(set)) {
    for (const ColumnDef* d : set.order) {
      if (d->calcType == qxdesign::cold::kCalcPercent2) pct2.push_back(d);
      if (d->calcType == qxdesign::cold::kCalcPercent1) pct3.push_back(d);
    }
    std::vector<int> written;
    for (const ColumnDef* d : pct2) written.push_back(d->number);
    for (const ColumnDef* d : pct3) written.push_back(d->number);
    writer = std::make_unique<LineWriter>(c, written, false);
  }
  bool Empty() const { return pct2.empty() && pct3.empty(); }
  ColumnMask cells;
  std::vector<const ColumnDef*> pct2, pct3;
  std::unique_ptr<LineWriter> writer;
};

}  // namespace

host::Status CalcPercentages(tmpl::ViewInstance* v, work::WorkDb& db,
                             const work::WorkCatalogue& cat, const CalcScope& scope) {
  Ctx* c = nullptr;
  std::unique_ptr<Ctx> hold;
  host::Status s = MakeCtx(v, db, cat, &c, &hold);
  if (s != 0) return s;
  RowSets<PercentWork> sets(*c, scope.colSetId);
  s = sets.Load();
  if (s != 0) return s;
  bool any = false;
  for (const std::string& id : sets.Ids()) {
    const ColumnSet* set = nullptr;
    PercentWork* work = nullptr;
    s = sets.Named(id, &set, &work);
    if (s != 0) return s;
    any = any || !work->Empty();
  }
  if (!any) return host::VIEW_OK;
  return WalkRows(*c, "Calculating Percentages...", [&](const auto& r, int32_t base) {
    const ColumnSet* rowSet = nullptr;
    PercentWork* work = nullptr;
    host::Status w = sets.Of(r.seqNo, &rowSet, &work);
    if (w != 0 || work->Empty()) return w;
    const ColumnSet& set = *rowSet;
    const std::vector<const ColumnDef*>& pct2 = work->pct2;
    const std::vector<const ColumnDef*>& pct3 = work->pct3;
    Lines lines, baseLines;
    w = RowLines(*c, scope.sectNo, r.seqNo, work->cells, &lines);
    if (w == 0 && base > 0) w = RowLines(*c, scope.sectNo, base, work->cells, &baseLines);
    if (w != 0) return w;
    // The base row's sums, per column.
    std::map<int, std::array<unsigned char, 10>> baseSum;
    for (const ColumnDef* d : pct3) {
      std::array<unsigned char, 10> b{};
      if (base > 0 && d->per1 > 0 && !BaseSum(baseLines, d->per1, b.data()))
        return Fail(v, host::HOST_OVERFLOW, Format(kMsgTooLarge, {d->colId, set.id}));
      baseSum[d->number] = b;
    }
    for (Line& l : lines) {
      const Line before = l;
      for (const ColumnDef* d : pct2) {
        const auto k = static_cast<size_t>(d->number);
        if (d->per1 > 0 && d->per2 > 0 &&
            !Percentage(l.cells.amount[static_cast<size_t>(d->per1)].data(),
                        l.cells.amount[static_cast<size_t>(d->per2)].data(),
                        l.cells.amount[k].data()))
          return Fail(v, host::HOST_OVERFLOW, Format(kMsgTooLarge, {d->colId, set.id}));
        l.cells.type[k] = kTypePercent;
      }
      for (const ColumnDef* d : pct3) {
        const auto k = static_cast<size_t>(d->number);
        const std::array<unsigned char, 10>& b = baseSum[d->number];
        if (base < 1 || d->per1 < 1 || host::decSign(b.data(), 10) == 0) continue;
        if (!Percentage(l.cells.amount[static_cast<size_t>(d->per1)].data(), b.data(),
                        l.cells.amount[k].data()))
          return Fail(v, host::HOST_OVERFLOW, Format(kMsgTooLarge, {d->colId, set.id}));
        l.cells.type[k] = kTypePercent;
      }
      w = work->writer->Write(l, before);
      if (w != 0) return w;
    }
    return host::Status{host::VIEW_OK};
  });
}

// --- CalcTotals -------------------------------------------------------------------------

namespace {

// Every column number names a group-total column GRPTTLA..GRPTTLCU.
static_assert(work::Letters<WorkTableId::kTotals>("GRPTTL").count == kColumns);

// What the total pass keeps per column set: its columns, its calculator
// and the three statements on QXTTLS, prepared on first use.
struct TotalWork {
  TotalWork(Ctx& c, const ColumnSet& set)
      : ctx(c), numbers(set.Numbers()), cells(CellsOf(set)), calc(c.v, set) {}

  host::Status Prepare() {
    if (prepared) return host::VIEW_OK;
    std::string names, marks, sets;
    for (int x : numbers) {
      const std::string n = "GRPTTL" + qxdesign::ColumnName(x);
      names += ", " + n;
      marks += ",?";
      sets += std::string(sets.empty() ? "" : ", ") + n + " = ?";
    }
    host::Status s = ctx.db.Prepare("SELECT SEQNO FROM QXTTLS WHERE SEQNO = ? AND GROUPBY = ?",
                                    &exists, "SQL SELECT error: %s  ");
    if (s == 0)
      s = ctx.db.Prepare("UPDATE QXTTLS SET " + sets + " WHERE SEQNO = ? AND GROUPBY = ?", &update);
    if (s == 0)
      s = ctx.db.Prepare("INSERT INTO QXTTLS (SEQNO, GROUPBY, SECTNO, ROWSEQ" + names +
                             ") VALUES (?,?,?,?" + marks + ")",
                         &insert);
    prepared = s == 0;
    return s;
  }

  Ctx& ctx;
  std::vector<int> numbers;
  ColumnMask cells;
  Calculator calc;
  Statement exists, update, insert;
  bool prepared = false;
};

}  // namespace

host::Status CalcTotals(tmpl::ViewInstance* v, work::WorkDb& db, const work::WorkCatalogue& cat,
                        const CalcScope& scope) {
  Ctx* c = nullptr;
  std::unique_ptr<Ctx> hold;
  host::Status s = MakeCtx(v, db, cat, &c, &hold);
  if (s != 0) return s;
  RowSets<TotalWork> sets(*c, scope.colSetId);
  s = sets.Load();
  if (s != 0) return s;
  bool any = false;
  for (const std::string& id : sets.Ids()) {
    const ColumnSet* set = nullptr;
    TotalWork* work = nullptr;
    s = sets.Named(id, &set, &work);
    if (s == 0 && !work->numbers.empty()) {
      any = true;
      s = work->Prepare();
    }
    if (s != 0) return s;
  }
  if (!any) return host::VIEW_OK;

  const host::Status walked =
      WalkRows(*c, "Calculating Totals...", [&](const auto& r, int32_t base) {
        const ColumnSet* rowSet = nullptr;
        TotalWork* work = nullptr;
        host::Status w = sets.Of(r.seqNo, &rowSet, &work);
        if (w != 0 || work->numbers.empty()) return w;
        const ColumnSet& set = *rowSet;
        const std::vector<int>& numbers = work->numbers;
        Calculator& calc = work->calc;
        Statement& exists = work->exists;
        Statement& update = work->update;
        Statement& insert = work->insert;
        Lines lines, baseLines;
        w = RowLines(*c, scope.sectNo, r.seqNo, work->cells, &lines);
        if (w == 0 && base > 0) w = RowLines(*c, scope.sectNo, base, work->cells, &baseLines);
        if (w != 0) return w;
        // Each group's sums of every column, in GROUPBY order.
        std::map<std::string, Cells> groups;
        for (const Line& l : lines) {
          Cells& g = groups[l.groupBy];
          for (int x : numbers) {
            const auto k = static_cast<size_t>(x);
            if (host::decAdd(g.amount[k].data(), 10, 3, l.cells.amount[k].data(), 10, 3) != 0)
              return Fail(v, host::HOST_OVERFLOW,
                          Format(kMsgTooLarge, {qxdesign::ColumnName(x), set.id}));
          }
        }
        // The base row's sums of the columns the percentages of the base row
        // take.
        Calculator::BaseSums baseSums;
        if (base > 0)
          for (const ColumnDef* d : set.order) {
            if (d->calcType != qxdesign::cold::kCalcPercent1 || d->per1 < 1) continue;
            if (!BaseSum(baseLines, d->per1, baseSums[d->per1].data()))
              return Fail(v, host::HOST_OVERFLOW, Format(kMsgTooLarge, {d->colId, set.id}));
          }
        for (auto& [groupBy, cells] : groups) {
          w = calc.Totals(&cells, baseSums);
          if (w != 0) return w;

          exists.Reset();
          w = db.BindBlob(exists, 1, c->seqNo, 10);
          if (w == 0) w = db.BindText(exists, 2, groupBy.data(), groupBy.size());
          if (w != 0) return w;
          const int rc = db.Step(exists);
          if (rc != work::kRow && rc != work::kDone) return static_cast<host::Status>(rc);
          Statement& write = rc == work::kRow ? update : insert;
          write.Reset();
          int i = 1;
          if (rc == work::kDone) {
            w = db.BindBlob(write, i++, c->seqNo, 10);
            if (w == 0) w = db.BindText(write, i++, groupBy.data(), groupBy.size());
            if (w == 0) w = db.BindInt(write, i++, scope.sectNo);
            if (w == 0) w = db.BindInt(write, i++, r.seqNo);
          }
          for (int x : numbers)
            if (w == 0)
              w = db.BindBlob(write, i++, cells.amount[static_cast<size_t>(x)].data(), 10);
          if (rc == work::kRow) {
            if (w == 0) w = db.BindBlob(write, i++, c->seqNo, 10);
            if (w == 0) w = db.BindText(write, i++, groupBy.data(), groupBy.size());
          }
          if (w != 0) return w;
          const int done = db.Step(write);
          if (done == work::kRow) return Fail(v, 1, db.WithMessage("SQL error: %s\n"));
          if (done != work::kDone) return static_cast<host::Status>(done);
        }
        return host::Status{host::VIEW_OK};
      });
  bool warned = false;
  sets.ForEach([&](const TotalWork& w) { warned = warned || w.calc.warned(); });
  return WithWarning(walked, warned);
}

}  // namespace qxgen
