// Row calculations (calc/calc.h): CalcRows, the calculated rows of a
// section worked out in dependency order.
#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "calc/calc.h"
#include "calc/calculator.h"
#include "template/messages.h"

namespace qxgen {

using namespace calc;  // the calculation steps' own helpers (calc/lines.h)

// --- CalcRows ---------------------------------------------------------------------------

namespace {

// The sign of operand i of a list row (ROWnOP), read apart from RowRefs.
host::Status ReadRowSigns(Ctx& c, std::map<int32_t, std::array<bool, 10>>* out) {
  constexpr WorkTableId kT = WorkTableId::kRowd;
  constexpr size_t seqNo = work::Col<kT>("SEQNO");
  constexpr work::ColumnFamily rowOp = work::Numbered<kT>("ROW", 10, "OP");
  return work::ForEachListRow(c.db, c.cat[kT], [&](const work::RowBuffer& row) {
    std::array<bool, 10> sub{};
    for (int k = 1; k <= rowOp.count; ++k)
      sub[static_cast<size_t>(k - 1)] = row.Int(rowOp.At(k)) != 0;
    out->emplace(row.Int(seqNo), sub);
    return host::Status{host::VIEW_OK};
  });
}

// What the row calculations keep per column set: the calculator and the
// writer of every column and GROUPBY.
struct RowWork {
  RowWork(Ctx& c, const ColumnSet& set)
      : calc(c.run, set, c.period), writer(c, set.Numbers(), true) {}
  Calculator calc;
  CellWriter writer;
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
    if (WarnOnce(c.run, key, text)) warned = true;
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
      return Fail(c.v, host::VIEW_CHECK_FAILED, qxdesign::RowFormulaWords(r.rowId, why, r.formula));
    if (placeholders.empty()) {
      Warn("R" + r.rowId, Format(kMsgRowNotCalculated, {r.rowId, "its formula names no row"}));
      return host::VIEW_OK;
    }
    host::RunningStatus s;
    std::vector<std::vector<ColumnSum>> values;
    for (int32_t seq : seqs) {
      values.push_back(NewSums(set));
      if (!s.Ok(AddRow(c.v, c.db, c.cat, scope.sectNo, seq, false, &values.back()))) return s;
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
    return s;
  }

  // CalcRow: the sums of row `r` into its line of scope.orgId, whose
  // calculation columns are then worked out from the line's own cells, in
  // the columns of the set in force for the row.
  host::Status CalcRow(const qxdesign::rowd::RowRefs& r) {
    const ColumnSet* set = nullptr;
    RowWork* work = nullptr;
    host::RunningStatus s;
    if (!s.Ok(sets.Of(r.seqNo, &set, &work))) return s;
    std::vector<ColumnSum> sums = NewSums(*set);
    switch (r.calcType) {
      case qxdesign::rowd::kCalcList: {
        const auto sign = signs.find(r.seqNo);
        for (size_t i = 0; i < qxdesign::rowd::kRowRefCount; ++i) {
          const bool sub = sign != signs.end() && sign->second[i];
          if (!s.Ok(AddRow(c.v, c.db, c.cat, scope.sectNo, Seq(r.rows[i]), sub, &sums))) return s;
        }
        break;
      }
      case qxdesign::rowd::kCalcRange:
        if (!s.Ok(TotalRows(c.v, c.db, c.cat, scope.sectNo, Seq(r.rowFrom), Seq(r.rowTo), &sums)))
          return s;
        break;
      case qxdesign::rowd::kCalcFormula: {
        bool calculated = false;
        if (!s.Ok(FormulaRow(r, *set, &sums, &calculated)) || !calculated) return s;
        break;
      }
      default: break;
    }

    // The decimals of the amounts read, for a column no line was read for.
    int16_t anyDec = -1;
    for (const ColumnSum& sum : sums)
      if (sum.read) anyDec = std::max(anyDec, sum.decimals);
    LineSelection which;
    which.kind = LineSelection::Kind::kRowOfCompany;
    which.rowSeq = r.seqNo;
    which.orgId = Padded(scope.orgId, 6);
    const auto update = [&](Line& l, const Line& before) -> host::Status {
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
      host::RunningStatus u;
      if (!u.Ok(work->calc.Line(&l.cells))) return u;
      return u.Merge(work->writer.Write(l, before));
    };
    return s.Merge(UpdateLines(c, scope.sectNo, which, CellsOf(*set), update));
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

host::Status CalcRows(GenRun& run, const CompanyRun& company) {
  tmpl::ViewInstance* v = run.v;
  const CalcScope scope = ScopeOf(company);
  const host::MeterId meter = run.meter;
  host::meterSetText(meter, "Calculating Rows...");
  if (host::meterCancelled(meter)) return CancelledByUser(v);
  Ctx* c = nullptr;
  std::unique_ptr<Ctx> hold;
  host::RunningStatus s;
  if (!s.Ok(MakeCtx(run, scope.fiscPeriod, &c, &hold))) return s;
  std::vector<qxdesign::rowd::RowRefs> rows;
  if (!s.Ok(ReadRows(*c, &rows))) return s;
  bool anyCalc = false;
  for (const auto& r : rows) anyCalc = anyCalc || r.type == qxdesign::rowd::kTypeCalc;
  if (!anyCalc) return s;
  RowPass pass(*c, scope, rows);
  if (!s.Ok(pass.sets.LoadEvery(
          [](const ColumnSet&, const RowWork&) { return host::Status{host::VIEW_OK}; })) ||
      !s.Ok(ReadRowSigns(*c, &pass.signs)))
    return s;

  // A range the calculation order cannot place (a blank end, an end that
  // names no fiscal-data or calculation row, ends the wrong way round)
  // stops the run in the order's words: left out, its row printed nothing
  // and every total over it was wrong. A run has refused such a row as it
  // loaded the set (the row view's rule), so this meets only a set loaded
  // around it.
  qxdesign::rowd::RowProblem problem;
  if (!qxdesign::rowd::CheckRangeEnds(rows, &problem)) {
    problem.args.resize(3);
    host::msgPost(v->hpib, "QX", problem.text, tmpl::kSeverityError, problem.args[0].c_str(),
                  problem.args[1].c_str(), problem.args[2].c_str());
    return 1;
  }
  const qxdesign::rowd::CalcOrder order = qxdesign::rowd::RowCalcOrder(rows);
  if (order.circular) {
    host::msgPost(v->hpib, "QX", kTextCircular, tmpl::kSeverityError);
    return 1;
  }
  for (size_t i : order.order) {
    const auto& r = rows[i];
    if (r.type != qxdesign::rowd::kTypeCalc) continue;
    if (host::meterTextDue(meter)) host::meterSetText(meter, "Calculating Rows:   Row " + r.rowId);
    if (host::meterCancelled(meter)) return CancelledByUser(v);
    if (!s.Ok(pass.CalcRow(r))) return s;
  }
  return WithWarning(s, pass.warned || pass.CalcWarned());
}

}  // namespace qxgen
