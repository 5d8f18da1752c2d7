// The calc room: column and row calculations, row arithmetic, group
// totals and percentages, and the calculated cells of new account lines.
//
// Inside the room: columns.cc (the column calculations, NewLineCalc, the
// row sums), rows.cc (calculated rows), totals.cc (percentages, group
// totals), lines.h/.cc (report lines in memory, the passes' context and
// messages), column_set.h/.cc (a set's columns and their order),
// calculator.h/.cc (the calculator and the sets in force per row). Only
// this header is included from outside.
//
// NewLineCalc:
//   Calculated cells of new account lines, worked out before the lines are
//   written, so that a row's new lines are inserted once with every cell
//   instead of inserted and then updated by CalcColumns.
//
//   The cells are those CalcColumns would write: the line is taken as it
//   reads back once inserted (cells not written hold the table's packed
//   zero, decimals 0, type 0) and calculated by the same calculator. Nothing
//   is posted: a column set or a line whose calculation would post a message
//   (a malformed set, an amount too large, a formula that does not compile,
//   a warning not given yet in the run) is refused, and the caller then
//   writes the row's lines without calculated cells and calls CalcColumns
//   as usual, which posts the message.
#ifndef QXGEN_CALC_CALC_H
#define QXGEN_CALC_CALC_H

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "design/row_refs.h"
#include "gen_lines.h"
#include "gen_steps.h"
#include "host/status.h"
#include "work/work_catalogue.h"
#include "work/work_db.h"

namespace qxgen {

// The lines the calculations work on are those of company `c` as it
// stands: section c.sectNo; a row (rowSeq > 0) or every row (0); c's
// calculated-row lines (ORGID c.id.orgId); the report period c.fiscPeriod
// (what a column prints by period depends on it). The column set is
// c.colSetId: for one row the set in force for it; for every row (rowSeq
// 0, CalcRows, CalcPercentages, CalcTotals) the report's, each row then
// finished with the set in force for it (RowColumnSets).
//
// The calculations of the column set in force (QXCOLD rows of
// c.colSetId; column codes and their references checked, a malformed
// one stops with a message naming the set and column):
//   CalcColumns      the calculation columns (FUNCTION 9) of every account
//                    line of the row (every row when rowSeq is 0) and
//                    of c's calculated-row lines, in the order of
//                    the set header's TOPOSORT: sums (CALCTYPE 0, 1),
//                    percentages of two columns (2), 0 for percentages of
//                    the base row (3, the percentage pass), formulas (4)
//   CalcRows         the calculated rows (TYPE 1) of the section in
//                    dependency order, written into c's line of
//                    each, whose calculation columns are then worked out
//                    again from the line's own cells; a circle stops with
//                    text 2120 and status 1, a range the order cannot
//                    place with its text and status 1 (a blank end, 2124
//                    or 2125; an end naming no row, 2126, or no
//                    fiscal-data or calculation row, 2127; ROWFROM after
//                    ROWTO, 2130)
//   CalcPercentages  the percentages of two columns and of the base row on
//                    the lines of every row of TYPE 0 and 1
//   CalcTotals       the group totals (QXTTLS) of those rows: sums, the
//                    calculation columns worked out on the totals
// Calculated cells take the decimals of the line's ledger columns. A
// formula that does not compile stops the run with a message naming the
// column (row) and the formula; a formula without a finite result gives 0
// and one warning per column (row) and run (the step then answers 10).
host::Status CalcColumns(GenRun& run, const CompanyRun& c, int32_t rowSeq = 0);
host::Status CalcRows(GenRun& run, const CompanyRun& c);
host::Status CalcPercentages(GenRun& run, const CompanyRun& c);
host::Status CalcTotals(GenRun& run, const CompanyRun& c);
// ReadRowSet: the rows of the row set in QXROWD in SEQNO order, with the
// fields that name other rows (design/row_refs.h).
host::Status ReadRowSet(work::WorkDb& db, const work::WorkCatalogue& cat,
                        std::vector<qxdesign::rowd::RowRefs>* out);
// GetRowSeq: the SEQNO of row `rowId` of the row set in QXROWD; 0 when
// the ID is blank or names no row.
host::Status GetRowSeq(work::WorkDb& db, const std::string& rowId, int32_t* seq);

// One column's sum over report lines (AddRow, TotalRows). The caller
// starts `amount` at zero (all-zero bytes read as +0).
struct ColumnSum {
  int column = 0;                 // 1..99 (A..CU)
  unsigned char amount[10] = {};  // packed, three decimals
  int16_t type = 0;      // COLTYPE of the last line read (line key order); kept without lines
  int16_t decimals = 0;  // the largest COLDEC of the lines read; kept without lines
  bool read = false;     // a line was read
};
// AddRow: adds (or, `subtract`, subtracts) into every sum of `sums` its
// column of every line of row `rowSeq` in section c.sectNo of the run (any
// company, account or record type), the lines in key order. A row below 1
// adds nothing. TotalRows: the same over the rows `rowFrom` to `rowTo`
// (nothing when the first is greater). A sum that no longer fits an
// amount stops with a message naming the column and the rows and
// HOST_OVERFLOW (the sums are then partly added); a column outside 1..99
// answers HOST_BAD_ARGUMENT before any SQL is made of it.
host::Status AddRow(GenRun& run, const CompanyRun& c, int32_t rowSeq, bool subtract,
                    std::vector<ColumnSum>* sums);
host::Status TotalRows(GenRun& run, const CompanyRun& c, int32_t rowFrom, int32_t rowTo,
                       std::vector<ColumnSum>* sums);

class NewLineCalc {
 public:
  ~NewLineCalc();
  NewLineCalc(const NewLineCalc&) = delete;
  NewLineCalc& operator=(const NewLineCalc&) = delete;

  // The calculations of the column set in force for row `rowSeq` (above
  // 0) of company `c`; nullptr when the set has no calculation columns or
  // reading it would post a message.
  static std::unique_ptr<NewLineCalc> Make(GenRun& run, const CompanyRun& c, int32_t rowSeq);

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

// CalcColumns for one row (rowSeq above 0) after a company's pass
// over it. Left out: the lines the pass inserted with their calculated
// cells, and the account lines from before the pass when the pass changed
// none of them and working a line out again cannot change it (no
// calculation column reads itself or one worked out after it), which keeps
// a consolidation from working out every earlier company's lines once more
// per company. HOST_BAD_ARGUMENT for rowSeq 0.
host::Status CalcColumnsAfterPass(GenRun& run, const CompanyRun& c, int32_t rowSeq,
                                  const AccountRowPass& pass);

}  // namespace qxgen

#endif  // QXGEN_CALC_CALC_H
