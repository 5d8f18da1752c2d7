// Report lines: the one place that writes a line into the work table
// QXLINE. Every other step of a run reads lines, updates its own cells of
// them (calculations, totals) or deletes them; only this file inserts.
//
// A line's key is (SEQNO run number, SECTNO, ROWSEQ, SORTBY 60, ORGID 6,
// ACCTID 45); the key texts are always bound blank-padded at full width,
// so a line written by one column is found again by the next one.
//
// What it offers:
//   InsertTextLine     the line of a calculated row (RECTYPE 1) or of a
//                      description or title row (RECTYPE 2): key with blank
//                      SORTBY and ACCTID, GROUPBY of the section and row,
//                      the row's DESC in the one text column its TYPE names
//                      (blanks in the other three), the row's print
//                      switches and its 128 cell-format columns; amounts
//                      keep the table's packed zero
//   LineWriter         account lines (RECTYPE 0) of one row and column:
//     Exists           whether the line of a key is there
//     InsertAccount    a new line: key, GROUPBY, descriptions, the row's
//                      print switches (SUPRAUDT too) and format columns,
//                      the account's fields and one column's three cells
//                      (InsertAccountCells with that one cell)
//     UpdateCell       the three cells (COLx, COLDECx, COLTYPEx) of one
//                      column of an existing line
//     AnyLine          whether any line of a run, section, row and company
//                      is there already
//     InsertAccountCells  a new line as InsertAccount writes it, with the
//                      cells of several columns at once; the row's columns
//                      are copied once per row and the insert is prepared
//                      once per set of cell columns, then reused
//
// Column names are never taken from stored text: cells are named from a
// column number 1..99 (design/column_codes.h), every other column by the
// work catalogue. The row's values are copied by column name from a
// QXROWD row buffer (work_db.h RowBuffer over cat[kRowd]).
//
// Statuses: 0; SQLite's code after "SQL error: %s\n" when a statement
// cannot be prepared (the binder's message for a failing bind); 1 after
// "SQL error: %s\n" when an insert or update does not complete (a line
// whose key exists already, for one); HOST_BAD_ARGUMENT for a column
// number outside 1..99 or a row buffer of another table. Nothing is
// rolled back: lines written before stay.
#ifndef QXGEN_GEN_LINES_H
#define QXGEN_GEN_LINES_H

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/status.h"
#include "work/line_store.h"
#include "work/work_catalogue.h"
#include "work/work_db.h"

namespace qxgen {

// RECTYPE of a line.
inline constexpr int16_t kRecAccount = 0;
inline constexpr int16_t kRecCalcRow = 1;
inline constexpr int16_t kRecText = 2;

// The text column that holds a text line's description.
enum class TextColumn : uint8_t { kGroupDesc, kTitleLeft, kTitleCentre, kTitleRight };

// The text column and RECTYPE of the line of a row of TYPE `rowType`:
// 1 calculated row (GROUPDESC, 1), 2 description (GROUPDESC, 2), 3, 4, 5
// titles left, centred, right (2). False for any other TYPE (no line).
bool TextLineOfRowType(int16_t rowType, TextColumn* column, int16_t* recType);

// The 125 characters of GROUPBY that open every key of section `sectNo`
// and row `rowSeq`: both as ten digits with leading zeros; `rest` follows,
// the whole blank-padded (or cut) to 125.
std::string GroupByKey(int32_t sectNo, int32_t rowSeq, const std::string& rest = std::string());

// The key of a line. Texts are padded to 60, 6 and 45 when bound.
struct LineKey {
  unsigned char seqNo[10] = {};  // run number, packed
  int32_t sectNo = 1;
  int32_t rowSeq = 0;
  std::string sortBy;
  std::string orgId;
  std::string acctId;
};

// One column's three cells.
struct LineCell {
  int column = 0;                 // 1..99 (A..CU)
  unsigned char amount[10] = {};  // packed, 3 decimals
  int16_t decimals = 0;           // COLDECx
  int16_t type = 0;               // COLTYPEx
};

// What an account line carries besides its key and cells (texts are
// padded to their columns' widths when bound).
struct AccountLine {
  std::string groupBy;    // 125
  std::string groupDesc;  // 255
  std::string acctDesc, acctBal, acctType, acctFmttd, acctGrpCod, acctGrpScd;
  std::string acctGrpDes;              // the account group's description
  int16_t acctGrpCat = 0;              // its category code
  std::string accGrpCatD;              // the category's name
  std::array<std::string, 10> segVal;  // ACSEGVAL01..10
  std::string acctSegVal;
  std::array<std::string, 10> segValDesc;  // SEGVALD01..10
};

// Writes the text line of `row` (a QXROWD row buffer) for run `seqNo`,
// section `sectNo` and company `orgId`, its description in `column`.
host::Status InsertTextLine(work::WorkDb& db, const work::WorkCatalogue& cat,
                            const work::RowBuffer& row, const unsigned char seqNo[10],
                            int32_t sectNo, const std::string& orgId, TextColumn column,
                            int16_t recType);

// Account lines of one row: statements prepared on first use and kept
// for the writer's life (one writer per row and column, or per row).
class LineWriter {
 public:
  LineWriter(work::WorkDb& db, const work::WorkCatalogue& cat);
  ~LineWriter();
  LineWriter(const LineWriter&) = delete;
  LineWriter& operator=(const LineWriter&) = delete;

  host::Status Exists(const LineKey& key, bool* exists);
  // A new line for the account, the row's values from `row` (QXROWD).
  host::Status InsertAccount(const work::RowBuffer& row, const LineKey& key, const AccountLine& a,
                             const LineCell& cell);
  host::Status UpdateCell(const LineKey& key, const LineCell& cell);
  // Whether a line of key.seqNo, key.sectNo, key.rowSeq and key.orgId
  // (any SORTBY and ACCTID) is there.
  host::Status AnyLine(const LineKey& key, bool* any);
  // A new line for the account with every cell of `cells` (a later cell
  // of the same column replaces an earlier one); `row` must stay alive
  // while the writer writes its lines.
  host::Status InsertAccountCells(const work::RowBuffer& row, const LineKey& key,
                                  const AccountLine& a, const std::vector<LineCell>& cells);

 private:
  struct AccountInsert;
  // `key` below its run number, texts padded to their columns.
  work::LineKey StoreKey(const LineKey& key) const;

  work::WorkDb& db_;
  const work::WorkCatalogue& cat_;
  work::KeyedLines keyed_;
  std::unique_ptr<AccountInsert> insert_;
};

// --- the column set of each row (gen_lines.cc) ----------------------------
// The column set in force for each row of the row set in QXROWD, by its
// SEQNO: `reportSet` (trimmed), switched by a row of type 8 to that row's
// COLSETID (a blank one switches nothing) for the rows that follow it, and
// back to `reportSet` by a row of type 9. The passes over every row of a
// section (calculations, percentages, totals, the cube) finish each row
// with its set.
host::Status RowColumnSets(work::WorkDb& db, const work::WorkCatalogue& cat,
                           const std::string& reportSet, std::map<int32_t, std::string>* out);

}  // namespace qxgen

#endif  // QXGEN_GEN_LINES_H
