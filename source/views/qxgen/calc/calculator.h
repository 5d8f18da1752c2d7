// The calculator of the calculation steps: the calculation columns of one
// line or one group total worked out, and the column sets in force per row
// with each set's calculator and cell writer.
//
// Private to the calc room (calc/calc.h is its face).
#ifndef QXGEN_CALC_CALCULATOR_H
#define QXGEN_CALC_CALCULATOR_H

#include "calc/calc.h"
#include "calc/column_set.h"
#include "gen_lines.h"

namespace qxgen::calc {

// --- the calculator -----------------------------------------------------------------

// Works out the calculation columns of one line, or of one group's
// totals, in the set's order; formulas compiled once per calculator.
class Calculator {
 public:
  Calculator(GenRun& run, const ColumnSet& set, int16_t period)
      : run_(run), v_(run.v), set_(set), period_(period) {}
  // A calculator that posts nothing: every message it would post makes
  // refused() true instead (a failure also stops the line).
  Calculator(GenRun& run, const ColumnSet& set, int16_t period, bool quiet)
      : run_(run), v_(run.v), set_(set), period_(period), quiet_(quiet) {}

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

  host::Status Run(Cells* cells, int16_t decimals, const BaseSums* base);

  host::Status TooLarge(const ColumnDef& d);

  // Adds operand column x of `cells` into `amount` (AddColumn).
  host::Status Operand(const ColumnDef& d, const Cells& cells, int x, bool subtract,
                       unsigned char* amount, int16_t* type);

  host::Status Column(const ColumnDef& d, const Cells& cells, const BaseSums* base,
                      unsigned char* amount, int16_t* type);

  host::Status EvalFormula(const ColumnDef& d, const Cells& cells, unsigned char* amount,
                           int16_t* type);

  void Warn(const std::string& key, const std::string& text);

  GenRun& run_;  // its warnings once per run
  tmpl::ViewInstance* v_;
  const ColumnSet& set_;
  int period_;
  std::map<int, Compiled> compiled_;
  bool warned_ = false;
  bool quiet_ = false;
  bool refused_ = false;
};

// The calculation context of the run and the column set of `scope`.
host::Status ScopeColumnSet(GenRun& run, const CalcScope& scope, Ctx** c,
                            std::unique_ptr<Ctx>* hold, ColumnSet* set);

// `s` with the warning of a calculation that posted one merged in.
inline host::Status WithWarning(host::Status s, bool warned) {
  return host::RunningStatus(s).Merge(warned ? host::VIEW_WARNING : host::VIEW_OK);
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

  // Load, then every set some row has read (and checked) before any row
  // is worked on, the report's first, each handed to `each(set, work)`;
  // the first error stops, a warning is answered at the end.
  template <typename Each>
  host::Status LoadEvery(Each each) {
    host::RunningStatus s;
    if (!s.Ok(Load())) return s;
    for (const std::string& id : Ids()) {
      const ColumnSet* set = nullptr;
      Work* work = nullptr;
      if (!s.Ok(Named(id, &set, &work)) || !s.Ok(each(*set, *work))) return s;
    }
    return s;
  }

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
    host::RunningStatus s;
    auto it = sets_.find(id);
    if (it == sets_.end()) {
      Entry e;
      e.set = std::make_unique<ColumnSet>();
      if (!s.Ok(ReadColumnSet(c_, id, e.set.get()))) return s;
      e.work = std::make_unique<Work>(c_, *e.set);
      it = sets_.emplace(id, std::move(e)).first;
    }
    *set = it->second.set.get();
    if (work != nullptr) *work = it->second.work.get();
    return s;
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
  ColumnWork(Ctx& c, const ColumnSet& set)
      : calc(c.run, set, c.period), writer(c, set.CalcNumbers(), false) {}
  Calculator calc;
  CellWriter writer;
};

}  // namespace qxgen::calc

#endif  // QXGEN_CALC_CALCULATOR_H
