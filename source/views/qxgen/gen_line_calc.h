// Calculated cells of new account lines, worked out before the lines are
// written, so that a row's new lines are inserted once with every cell
// instead of inserted and then updated by CalcColumns.
//
// The cells are those CalcColumns would write: the line is taken as it
// reads back once inserted (cells not written hold the table's packed
// zero, decimals 0, type 0) and calculated by the same calculator. Nothing
// is posted: a column set or a line whose calculation would post a message
// (a malformed set, an amount too large, a formula that does not compile,
// a warning not given yet in the run) is refused, and the caller then
// writes the row's lines without calculated cells and calls CalcColumns
// as usual, which posts the message.
#ifndef QXGEN_GEN_LINE_CALC_H
#define QXGEN_GEN_LINE_CALC_H

#include <memory>
#include <vector>

#include "gen_lines.h"
#include "gen_steps.h"
#include "host/status.h"
#include "work/work_catalogue.h"
#include "work/work_db.h"

namespace qxgen {

class NewLineCalc {
 public:
  ~NewLineCalc();
  NewLineCalc(const NewLineCalc&) = delete;
  NewLineCalc& operator=(const NewLineCalc&) = delete;

  // The calculations of the column set of `scope` (one row: rowSeq above
  // 0); nullptr when the set has no calculation columns or reading it
  // would post a message.
  static std::unique_ptr<NewLineCalc> Make(tmpl::ViewInstance* v, work::WorkDb& db,
                                           const work::WorkCatalogue& cat, const CalcScope& scope);

  // Appends to `cells`, the cells of a line about to be inserted, the
  // cells of the set's calculation columns; false (cells unchanged) when
  // the calculation would post a message.
  bool Append(std::vector<LineCell>* cells);

 private:
  NewLineCalc();
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// What one company's pass over an account row did to the row's lines.
struct AccountRowPass {
  bool updated = false;        // a line there before the pass got cells
  int64_t firstNew = 0;        // rowid of the first line inserted, 0 none
  bool newCalculated = false;  // the inserted lines carry NewLineCalc's cells
};

// CalcColumns for one row (scope.rowSeq above 0) after a company's pass
// over it. Left out: the lines the pass inserted with their calculated
// cells, and the account lines from before the pass when the pass changed
// none of them and working a line out again cannot change it (no
// calculation column reads itself or one worked out after it), which keeps
// a consolidation from working out every earlier company's lines once more
// per company. HOST_BAD_ARGUMENT for rowSeq 0.
host::Status CalcColumnsAfterPass(tmpl::ViewInstance* v, work::WorkDb& db,
                                  const work::WorkCatalogue& cat, const CalcScope& scope,
                                  const AccountRowPass& pass);

}  // namespace qxgen

#endif  // QXGEN_GEN_LINE_CALC_H
