// The calculator of the calculation steps (calculator.h).
#include "calc/calculator.h"

#include <algorithm>
#include <cstring>

#include "design/cold_fields.h"
#include "design/formula_refs.h"

namespace qxgen::calc {

// Columns are worked out in `set_.order`, and each result goes back into `cells` before the next
// column. A column that reads one placed later in the order sees that column's old cell.
host::Status Calculator::Run(Cells* cells, int16_t decimals, const BaseSums* base) {
  host::RunningStatus s;
  for (const ColumnDef* d : set_.order) {
    const auto k = static_cast<size_t>(d->number);
    unsigned char amount[10] = {};
    int16_t type = kTypeStart;
    // The first failing column returns at once. Its cell and the cells of every later column are
    // left as they were.
    if (!s.Ok(Column(*d, *cells, base, amount, &type))) return s;
    std::memcpy(cells->amount[k].data(), amount, 10);
    cells->type[k] = type;
    // Every calculated column of the line or total gets the same decimals: the line's ledger
    // decimals, or 0 for totals.
    cells->decimals[k] = decimals;
  }
  return s;
}

host::Status Calculator::TooLarge(const ColumnDef& d) {
  // The refusal is flagged only in quiet mode, so a quiet caller can drop its calculated cells and
  // fall back.
  refused_ = quiet_;
  return Fail(v_, quiet_, host::HOST_OVERFLOW, Format(kMsgTooLarge, {d.colId, set_.id}));
}

host::Status Calculator::Operand(const ColumnDef& d, const Cells& cells, int x, bool subtract,
                                 unsigned char* amount, int16_t* type) {
  if (x < 1) return host::VIEW_OK;  // a blank operand
  const auto k = static_cast<size_t>(x);
  const ColumnDef* od = set_.Find(x);
  // A non-printing operand is skipped only when the column's SWINCNONP is 0 and the operand is a
  // column of the set. Its type still lowers the result's type.
  const bool zero = d.swIncNonP == 0 && od != nullptr && !Prints(*od, period_);
  if (!zero) {
    const host::Status sum = subtract ? host::decSub(amount, 10, 3, cells.amount[k].data(), 10, 3)
                                      : host::decAdd(amount, 10, 3, cells.amount[k].data(), 10, 3);
    if (host::isError(sum)) return TooLarge(d);
  }
  *type = std::min(*type, cells.type[k]);
  return host::VIEW_OK;
}

host::Status Calculator::Column(const ColumnDef& d, const Cells& cells, const BaseSums* base,
                                unsigned char* amount, int16_t* type) {
  using namespace qxdesign::cold;
  host::RunningStatus s;
  switch (d.calcType) {
    case kCalcColumns:
      for (size_t i = 0; i < kOperands; ++i)
        if (!s.Ok(Operand(d, cells, d.ops[i], d.subtract[i], amount, type))) return s;
      return s;
    case kCalcRange:
      // With a blank end the amount stays 0. When `from` > `to` the loop never runs, which also
      // gives 0.
      if (d.from < 1 || d.to < 1) return host::VIEW_OK;
      for (int x = d.from; x <= d.to; ++x)
        if (!s.Ok(Operand(d, cells, x, false, amount, type))) return s;
      return s;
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
      // Line passes no base, so this case is 0 on lines. In totals, a missing or zero base sum
      // also gives 0 rather than dividing.
      if (b == base->end() || host::decSign(b->second.data(), 10) == 0) return host::VIEW_OK;
      if (!Percentage(cells.amount[static_cast<size_t>(d.per1)].data(), b->second.data(), amount))
        return TooLarge(d);
      return host::VIEW_OK;
    }
    case kCalcFormula: return EvalFormula(d, cells, amount, type);
    default: return host::VIEW_OK;
  }
}

host::Status Calculator::EvalFormula(const ColumnDef& d, const Cells& cells, unsigned char* amount,
                                     int16_t* type) {
  auto it = compiled_.find(d.number);
  if (it == compiled_.end()) {
    Compiled c;
    if (!d.formula.empty()) {
      std::vector<std::string> placeholders;
      for (const qxdesign::FormulaRef& r : qxdesign::FindFormulaRefs(d.formula)) {
        if (r.number < 1 || r.number > kColumns) continue;
        // A column referenced twice becomes one variable. `placeholders[i]` and `columns[i]` stay
        // paired, and that pairing is what lets `set(i, …)` below feed the right cell.
        if (std::find(c.columns.begin(), c.columns.end(), r.number) != c.columns.end()) continue;
        c.columns.push_back(r.number);
        placeholders.push_back("{COL" + r.code + "}");
      }
      std::string why;
      c.formula = Formula::compile(d.formula, placeholders, &why);
      if (!c.formula) {
        refused_ = quiet_;
        return Fail(v_, quiet_, host::VIEW_CHECK_FAILED,
                    qxdesign::ColumnFormulaWords(d.colId, set_.id, why, d.formula));
      }
    }
    // Only successful compiles are cached, an empty formula included. A failed compile returns
    // before this line, so the next line compiles it again.
    it = compiled_.emplace(d.number, std::move(c)).first;
  }
  Compiled& c = it->second;
  if (!c.formula) {
    // The warning key is the set and column, so the once-per-run check counts each column once.
    Warn("C" + set_.id + "/" + d.colId, Format(kMsgEmptyColumnFormula, {d.colId, set_.id}));
    return host::VIEW_OK;
  }
  for (size_t i = 0; i < c.columns.size(); ++i) {
    const auto k = static_cast<size_t>(c.columns[i]);
    c.formula->set(i, host::decToDouble(cells.amount[k].data(), 10, 3));
    *type = std::min(*type, cells.type[k]);
  }
  double value = 0;
  // A formula that fails to evaluate or gives a value that does not fit 10 bytes with 3 decimals
  // leaves 0 and warns.
  if (!c.formula->evaluate(&value) || host::decFromDouble(amount, 10, 3, value) != 0) {
    host::decClear(amount, 10);
    Warn("C" + set_.id + "/" + d.colId, Format(kMsgNoNumberColumn, {d.colId, set_.id}));
  }
  return host::VIEW_OK;
}

void Calculator::Warn(const std::string& key, const std::string& text) {
  if (!quiet_) {
    // `warned_` is set only when WarnOnce reports the warning as newly posted. The step's status
    // then carries a warning through WithWarning.
    if (WarnOnce(run_, key, text)) warned_ = true;
    return;
  }
  // Quiet: a warning already given in this run would not be posted again.
  const std::vector<std::string>& warned = run_.defs.calcWarned;
  // Quiet mode refuses only when a warning with this key has not been given yet in the run, since
  // only that warning would be posted.
  if (std::find(warned.begin(), warned.end(), key) == warned.end()) refused_ = true;
}

host::Status ScopeColumnSet(GenRun& run, const CalcScope& scope, Ctx** c,
                            std::unique_ptr<Ctx>* hold, ColumnSet* set) {
  host::RunningStatus s;
  // A failure to make the context stops before any column set is read.
  if (!s.Ok(MakeCtx(run, scope.fiscPeriod, c, hold))) return s;
  return s.Merge(ReadColumnSet(**c, scope.colSetId, set));
}

}  // namespace qxgen::calc
