// The two statements report_bench measures, as the floor computes them and
// as the product's predefined row sets BS and IS define them: which group
// categories each account row selects, and which rows each total adds.
//
// Amounts are raw signed (debits positive), unscaled with 3 decimals, as
// the fiscal sets hold them; the rows that print credits as positive
// numbers turn only the printed sign, so the totals compared are raw.
#ifndef KLV_BENCH_REPORT_STATEMENTS_H
#define KLV_BENCH_REPORT_STATEMENTS_H

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace bench {

// What a row selects among the accounts without a group category (0).
enum class Unclassified : uint8_t {
  kNone,       // none of them
  kNotIncome,  // those whose account type is not "I" (and only those)
  kIncome,     // also those of type "I"
};

struct AccountRow {
  const char* id;  // ROWID
  int catFrom, catTo;
  Unclassified unclassified;
};

// A calculated row: the sum of the rows it names (a range of rows in
// sequence order is written out).
struct TotalRow {
  const char* id;
  std::vector<const char*> rows;
};

struct Statement {
  const char* rowSet;     // ROWSETID
  const char* columnSet;  // COLSETID
  std::vector<AccountRow> accounts;
  std::vector<TotalRow> totals;  // in order: a total adds rows computed before it
};

// BS over CYPYV: amount columns A (current year), B (prior year).
const Statement& balanceSheet();
// IS over P12: amount columns A..L (periods 1..12).
const Statement& incomeStatement();

// The account row of `statement` that selects an account of group category
// `category` and account type `type`, or nullptr.
const AccountRow* rowOf(const Statement& statement, int category, char type);

// Figures of one report: (section, row ID, column ID) -> amount.
struct Key {
  int section;
  std::string row, column;
  bool operator<(const Key& o) const {
    if (section != o.section) return section < o.section;
    if (row != o.row) return row < o.row;
    return column < o.column;
  }
};
using Figures = std::map<Key, int64_t>;

// The calculated rows of `statement` from its account rows' sums in
// `figures` (every section and column found there), added into `figures`.
void addTotals(const Statement& statement, Figures* figures);

// The calculated columns of the compared lines, from the amount columns
// in `figures`: the variance C = A - B of the balance sheet, the total
// M = A + ... + L of the twelve periods.
void addCalculatedColumns(const Statement& statement, Figures* figures);

// The columns compared: the amount columns, then the calculated ones.
const std::vector<std::string>& comparedColumns(const Statement& statement);

// Writes one figure as the line "total SECTION ROW COLUMN AMOUNT" (amount
// with its 3 decimals), the form the benchmark reads back.
std::string totalLine(const Key& k, int64_t amount);
// Parses such a line; false when it is none.
bool parseTotalLine(const std::string& line, Key* k, int64_t* amount);

// Rounds an amount with 3 decimals half away from zero to whole cents.
int64_t cents(int64_t amount);

}  // namespace bench

#endif  // KLV_BENCH_REPORT_STATEMENTS_H
