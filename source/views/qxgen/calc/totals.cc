// Percentages and group totals (calc/calc.h): the row walk of the last
// two passes, CalcPercentages and CalcTotals.
#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "calc/calc.h"
#include "calc/calculator.h"
#include "work/totals_store.h"

namespace qxgen {

using namespace calc;  // the calculation steps' own helpers (calc/lines.h)

// --- the row walk of the percentage and total passes -----------------------------------

namespace {

// Calls `each(row, baseSeq)` for every row of TYPE 0 or 1 in SEQNO order,
// baseSeq the row named by the BASEROW of the last row of TYPE 6 before
// it (0: none). The meter shows `meterText`, then "Calculating Totals:
// Row <ROWID>" for the row at hand in both passes (percentages and totals).
template <typename Each>
host::Status WalkRows(Ctx& c, const char* meterText, Each each) {
  const host::MeterId meter = c.run.meter;
  host::meterSetText(meter, meterText);
  if (host::meterCancelled(meter)) return CancelledByUser(c.v);
  std::vector<qxdesign::rowd::RowRefs> rows;
  host::RunningStatus s;
  if (!s.Ok(ReadRows(c, &rows))) return s;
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
    if (host::meterTextDue(meter))
      host::meterSetText(meter, "Calculating Totals:   Row " + r.rowId);
    if (host::meterCancelled(meter)) return CancelledByUser(c.v);
    if (!s.Ok(each(r, base))) return s;
  }
  return s;
}

// Every line of row `seq` in the section, with the cells of `cells`.
host::Status RowLines(Ctx& c, int32_t sectNo, int32_t seq, const ColumnMask& cells, Lines* out) {
  LineSelection which;
  which.rowSeq = seq;
  return ReadLines(c, sectNo, which, cells, out);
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
    writer = std::make_unique<CellWriter>(c, written, false);
  }
  bool Empty() const { return pct2.empty() && pct3.empty(); }
  ColumnMask cells;
  std::vector<const ColumnDef*> pct2, pct3;
  std::unique_ptr<CellWriter> writer;
};

}  // namespace

host::Status CalcPercentages(GenRun& run, const CompanyRun& company) {
  tmpl::ViewInstance* v = run.v;
  const CalcScope scope = ScopeOf(company);
  Ctx* c = nullptr;
  std::unique_ptr<Ctx> hold;
  host::RunningStatus s;
  if (!s.Ok(MakeCtx(run, scope.fiscPeriod, &c, &hold))) return s;
  RowSets<PercentWork> sets(*c, scope.colSetId);
  bool any = false;
  const auto load = [&](const ColumnSet&, const PercentWork& work) {
    any = any || !work.Empty();
    return host::Status{host::VIEW_OK};
  };
  if (!s.Ok(sets.LoadEvery(load)) || !any) return s;
  const auto eachRow = [&](const auto& r, int32_t base) -> host::Status {
    const ColumnSet* rowSet = nullptr;
    PercentWork* work = nullptr;
    host::RunningStatus w;
    if (!w.Ok(sets.Of(r.seqNo, &rowSet, &work)) || work->Empty()) return w;
    const ColumnSet& set = *rowSet;
    const std::vector<const ColumnDef*>& pct2 = work->pct2;
    const std::vector<const ColumnDef*>& pct3 = work->pct3;
    Lines lines, baseLines;
    if (!w.Ok(RowLines(*c, scope.sectNo, r.seqNo, work->cells, &lines)) ||
        (base > 0 && !w.Ok(RowLines(*c, scope.sectNo, base, work->cells, &baseLines))))
      return w;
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
      if (!w.Ok(work->writer->Write(l, before))) return w;
    }
    return w;
  };
  return s.Merge(WalkRows(*c, "Calculating Percentages...", eachRow));
}

// --- CalcTotals -------------------------------------------------------------------------

namespace {

// What the total pass keeps per column set: its columns, its calculator
// and the writer of its group totals (its statements prepared before the
// walk).
struct TotalWork {
  TotalWork(Ctx& c, const ColumnSet& set)
      : numbers(set.Numbers()),
        cells(CellsOf(set)),
        calc(c.run, set, c.period),
        writer(c.db, numbers) {}

  std::vector<int> numbers;
  ColumnMask cells;
  Calculator calc;
  work::TotalsWriter writer;
};

}  // namespace

host::Status CalcTotals(GenRun& run, const CompanyRun& company) {
  tmpl::ViewInstance* v = run.v;
  const CalcScope scope = ScopeOf(company);
  Ctx* c = nullptr;
  std::unique_ptr<Ctx> hold;
  host::RunningStatus s;
  if (!s.Ok(MakeCtx(run, scope.fiscPeriod, &c, &hold))) return s;
  RowSets<TotalWork> sets(*c, scope.colSetId);
  bool any = false;
  const auto load = [&](const ColumnSet&, TotalWork& work) {
    if (work.numbers.empty()) return host::Status{host::VIEW_OK};
    any = true;
    return work.writer.Prepare();
  };
  if (!s.Ok(sets.LoadEvery(load)) || !any) return s;

  const host::Status walked =
      WalkRows(*c, "Calculating Totals...", [&](const auto& r, int32_t base) -> host::Status {
        const ColumnSet* rowSet = nullptr;
        TotalWork* work = nullptr;
        host::RunningStatus w;
        if (!w.Ok(sets.Of(r.seqNo, &rowSet, &work)) || work->numbers.empty()) return w;
        const ColumnSet& set = *rowSet;
        const std::vector<int>& numbers = work->numbers;
        Calculator& calc = work->calc;
        Lines lines, baseLines;
        if (!w.Ok(RowLines(*c, scope.sectNo, r.seqNo, work->cells, &lines)) ||
            (base > 0 && !w.Ok(RowLines(*c, scope.sectNo, base, work->cells, &baseLines))))
          return w;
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
        for (auto& [groupBy, cells] : groups)
          if (!w.Ok(calc.Totals(&cells, baseSums)) ||
              !w.Ok(work->writer.Write(c->seqNo, groupBy, scope.sectNo, r.seqNo, cells)))
            return w;
        return w;
      });
  bool warned = false;
  sets.ForEach([&](const TotalWork& w) { warned = warned || w.calc.warned(); });
  return WithWarning(s.Merge(walked), warned);
}

}  // namespace qxgen
