// Column calculations (calc/calc.h): CalcColumns over a section's lines,
// the calculated cells of new lines (calc/calc.h) and the row sums
// (AddRow, TotalRows, GetRowSeq).
//
// Amounts are packed decimals with three decimals. Sums and percentages
// stay packed (percentages through 128-bit integers, rounded half away
// from zero); only formulas work on doubles, their placeholders bound as
// variables of one compiled formula (formula.h), so no text, locale or
// buffer size ever stands between an amount and a formula.
//
// Map: CalcColumns; calculated cells of new lines; row sums.
#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "calc/calc.h"
#include "calc/calculator.h"

namespace qxgen {

using namespace calc;  // the calculation steps' own helpers (calc/lines.h)

// --- CalcColumns ------------------------------------------------------------------------

namespace {

// The calculation columns of every row's lines of the section, each row
// with the column set in force for it.
host::Status CalcColumnsOfEveryRow(GenRun& run, const CalcScope& scope) {
  Ctx* c = nullptr;
  std::unique_ptr<Ctx> hold;
  host::RunningStatus s;
  if (!s.Ok(MakeCtx(run, scope.fiscPeriod, &c, &hold))) return s;
  RowSets<ColumnWork> sets(*c, scope.colSetId);
  bool any = false;
  ColumnMask cells;
  const auto load = [&](const ColumnSet& set, const ColumnWork&) {
    any = any || !set.order.empty();
    cells |= CellsOf(set);
    return host::Status{host::VIEW_OK};
  };
  if (!s.Ok(sets.LoadEvery(load)) || !any) return s;
  LineSelection which;
  which.kind = LineSelection::Kind::kCalculable;
  which.orgId = Padded(scope.orgId, 6);
  const auto update = [&](Line& l, const Line& before) -> host::Status {
    const ColumnSet* set = nullptr;
    ColumnWork* work = nullptr;
    host::RunningStatus u;
    if (!u.Ok(sets.Of(l.rowSeq, &set, &work)) || set->order.empty()) return u;
    if (!u.Ok(work->calc.Line(&l.cells))) return u;
    return u.Merge(work->writer.Write(l, before));
  };
  if (!s.Ok(UpdateLines(*c, scope.sectNo, which, cells, update))) return s;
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
host::Status CalcColumnsOfRow(GenRun& run, const CalcScope& scope, const AccountRowPass* pass) {
  Ctx* c = nullptr;
  std::unique_ptr<Ctx> hold;
  ColumnSet set;
  host::RunningStatus s;
  if (!s.Ok(ScopeColumnSet(run, scope, &c, &hold, &set)) || set.order.empty()) return s;
  // Account lines of every company; calculated-row lines of the company
  // whose calculated rows are written; no text lines. After a pass, the
  // account lines it inserted with their cells worked out are left out,
  // and the earlier ones as well when they cannot change.
  LineSelection which;
  which.kind = LineSelection::Kind::kCalculableOfRow;
  which.rowSeq = scope.rowSeq;
  which.orgId = Padded(scope.orgId, 6);
  if (pass != nullptr && !pass->updated && Settled(set)) {
    if (pass->newCalculated || pass->firstNew <= 0) {
      which.rowids = LineSelection::Rowids::kNone;
    } else {
      which.rowids = LineSelection::Rowids::kFrom;
      which.rowid = pass->firstNew;
    }
  } else if (pass != nullptr && pass->newCalculated && pass->firstNew > 0) {
    which.rowids = LineSelection::Rowids::kBefore;
    which.rowid = pass->firstNew;
  }
  Calculator calc(run, set, scope.fiscPeriod);
  CellWriter writer(*c, set.CalcNumbers(), false);
  const auto update = [&](Line& l, const Line& before) -> host::Status {
    host::RunningStatus u;
    if (!u.Ok(calc.Line(&l.cells))) return u;
    return u.Merge(writer.Write(l, before));
  };
  if (!s.Ok(UpdateLines(*c, scope.sectNo, which, CellsOf(set), update))) return s;
  return WithWarning(s, calc.warned());
}

}  // namespace

host::Status CalcColumns(GenRun& run, const CompanyRun& company, int32_t rowSeq) {
  const CalcScope scope = ScopeOf(company, rowSeq);
  if (scope.rowSeq <= 0) return CalcColumnsOfEveryRow(run, scope);
  return CalcColumnsOfRow(run, scope, nullptr);
}

host::Status CalcColumnsAfterPass(GenRun& run, const CompanyRun& company, int32_t rowSeq,
                                  const AccountRowPass& pass) {
  const CalcScope scope = ScopeOf(company, rowSeq);
  if (scope.rowSeq <= 0) return host::HOST_BAD_ARGUMENT;
  return CalcColumnsOfRow(run, scope, &pass);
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

std::unique_ptr<NewLineCalc> NewLineCalc::Make(GenRun& run, const CompanyRun& company,
                                               int32_t rowSeq) {
  const CalcScope scope = ScopeOf(company, rowSeq);
  if (scope.rowSeq <= 0) return nullptr;
  auto impl = std::make_unique<Impl>();
  // Anything but plain success refuses, a warning too: the usual way then
  // answers it.
  Ctx* c = nullptr;
  if (MakeCtx(run, scope.fiscPeriod, &c, &impl->ctx) != host::VIEW_OK) return nullptr;
  c->quiet = true;
  if (ReadColumnSet(*c, scope.colSetId, &impl->set) != host::VIEW_OK || impl->set.order.empty())
    return nullptr;
  impl->calc = std::make_unique<Calculator>(run, impl->set, scope.fiscPeriod, true);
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
  if (calc.Line(&line) != host::VIEW_OK || calc.refused()) return false;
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
  std::vector<int> columns;
  for (const ColumnSum& sum : *sums) columns.push_back(sum.column);
  return work::ForEachCellsOfRows(
      db, tmpl::FieldData(v, kSeqNo, v->images), sectNo, first, last, columns,
      [&](const std::vector<work::Cell>& cells) {
        for (size_t i = 0; i < sums->size(); ++i) {
          ColumnSum& sum = (*sums)[i];
          const work::Cell& cell = cells[i];
          const host::Status a = subtract ? host::decSub(sum.amount, 10, 3, cell.amount, 10, 3)
                                          : host::decAdd(sum.amount, 10, 3, cell.amount, 10, 3);
          if (a != 0)
            return Fail(v, host::HOST_OVERFLOW,
                        Format(kMsgSumTooLarge, {qxdesign::ColumnName(sum.column),
                                                 std::to_string(first), std::to_string(last)}));
          sum.decimals = sum.read ? std::max(sum.decimals, cell.decimals) : cell.decimals;
          sum.type = cell.type;
          sum.read = true;
        }
        return host::Status{host::VIEW_OK};
      });
}

}  // namespace

host::Status calc::AddRow(tmpl::ViewInstance* v, work::WorkDb& db, const work::WorkCatalogue& cat,
                          int32_t sectNo, int32_t rowSeq, bool subtract,
                          std::vector<ColumnSum>* sums) {
  return SumLines(v, db, cat, sectNo, rowSeq, rowSeq, subtract, sums);
}

host::Status calc::TotalRows(tmpl::ViewInstance* v, work::WorkDb& db,
                             const work::WorkCatalogue& cat, int32_t sectNo, int32_t rowFrom,
                             int32_t rowTo, std::vector<ColumnSum>* sums) {
  return SumLines(v, db, cat, sectNo, rowFrom, rowTo, false, sums);
}

host::Status AddRow(GenRun& run, const CompanyRun& company, int32_t rowSeq, bool subtract,
                    std::vector<ColumnSum>* sums) {
  return SumLines(run.v, run.db, run.cat, company.sectNo, rowSeq, rowSeq, subtract, sums);
}

host::Status TotalRows(GenRun& run, const CompanyRun& company, int32_t rowFrom, int32_t rowTo,
                       std::vector<ColumnSum>* sums) {
  return SumLines(run.v, run.db, run.cat, company.sectNo, rowFrom, rowTo, false, sums);
}

host::Status GetRowSeq(work::WorkDb& db, const std::string& rowId, int32_t* seq) {
  *seq = 0;
  const std::string id = TrimRight(rowId);
  if (id.empty() || id.size() > qxdesign::rowd::kRowIdSize) return host::VIEW_OK;
  return work::FirstSeqOfRowId(db, Padded(id, qxdesign::rowd::kRowIdSize), seq);
}

}  // namespace qxgen
