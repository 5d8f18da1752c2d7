// The row calculations of QX0900 (CalcRows, CalcPercentages, CalcTotals):
// calculated rows in dependency order, percentages of the base row and of
// groups, group totals, a consolidated row.
#include <gtest/gtest.h>

#include "calc/calc_testing.h"

namespace qxgen {
namespace {

using namespace calc_testing;

// --- rows, percentages and totals ---------------------------------------------------------

// Sales and cost of sales by two accounts each, Gross Profit = Sales -
// Cost, a base row on Sales; columns A, B from the ledger, C the margin
// formula, D A as a percentage of the base row, E A as a percentage of B.
// Gross Profit's margin is the ratio of its own cells, and every group
// total of C is the ratio of the totals, never a sum of ratios.
TEST_F(CalcTest, RatioFormulaOnCalculatedRowAndGroupTotals) {
  Ledger({"A", "B"});
  Column({.id = "C", .function = 9, .calcType = 4, .formula = "{COLA} / {COLB} * 100"});
  Column({.id = "D", .function = 9, .calcType = 3, .per1 = "A"});
  Column({.id = "E", .function = 9, .calcType = 2, .per1 = "A", .per2 = "B"});
  Row({.seq = 5, .id = "R05", .type = 6, .base = "R10"});
  Row({.seq = 10, .id = "R10"});
  Row({.seq = 20, .id = "R20"});
  Row({.seq = 30, .id = "R30", .type = 1, .rows = {"R10", "R20"}, .ops = {0, 1}});
  const struct {
    int32_t row;
    const char* acct;
    int64_t a, b;
  } accounts[] = {{10, "4000-10", 600000, 1500000},
                  {10, "4000-20", 400000, 800000},
                  {20, "5000-10", 360000, 900000},
                  {20, "5000-20", 240000, 700000}};
  for (const auto& x : accounts) Line(x.row, x.acct, {{"A", x.a}, {"B", x.b}});
  Line(30, "", {}, 1);
  ASSERT_EQ(CalcColumns(run_, company_, 10), 0);
  ASSERT_EQ(CalcColumns(run_, company_, 20), 0);
  ASSERT_EQ(CalcRows(run_, company_), 0) << ::testing::PrintToString(Messages(3));
  ASSERT_EQ(CalcPercentages(run_, company_), 0);
  ASSERT_EQ(CalcTotals(run_, company_), 0);

  std::map<int32_t, std::pair<int64_t, int64_t>> rowSum;
  for (const auto& x : accounts) {
    rowSum[x.row].first += x.a;
    rowSum[x.row].second += x.b;
  }
  rowSum[30] = {rowSum[10].first - rowSum[20].first, rowSum[10].second - rowSum[20].second};
  const int64_t base = rowSum[10].first;
  auto ratio = [](int64_t a, int64_t b) { return Th(a / 1000.0 / (b / 1000.0) * 100); };
  for (const auto& x : accounts) {
    SCOPED_TRACE(x.acct);
    EXPECT_EQ(Read(x.row, x.acct, "C").amount, ratio(x.a, x.b));
    EXPECT_EQ(Read(x.row, x.acct, "D").amount, Pct(x.a, base));
    EXPECT_EQ(Read(x.row, x.acct, "E").amount, Pct(x.a, x.b));
    EXPECT_EQ(Read(x.row, x.acct, "E").type, 1);
  }
  const auto [gpA, gpB] = rowSum[30];
  EXPECT_EQ(Read(30, "", "A").amount, gpA);
  EXPECT_EQ(Read(30, "", "B").amount, gpB);
  EXPECT_EQ(Read(30, "", "C").amount, ratio(gpA, gpB));
  EXPECT_EQ(Read(30, "", "D").amount, Pct(gpA, base));
  EXPECT_EQ(Read(30, "", "E").amount, Pct(gpA, gpB));
  EXPECT_EQ(Read(30, "", "A").decimals, 2);
  for (int32_t row : {10, 20, 30}) {
    SCOPED_TRACE(row);
    const auto [a, b] = rowSum[row];
    const std::string g = GroupBy(1, row);
    EXPECT_EQ(Total(g, "A"), a);
    EXPECT_EQ(Total(g, "B"), b);
    EXPECT_EQ(Total(g, "C"), ratio(a, b));
    EXPECT_EQ(Total(g, "D"), Pct(a, base));
    EXPECT_EQ(Total(g, "E"), Pct(a, b));
  }
  EXPECT_EQ(Count("SELECT COUNT(*) FROM QXTTLS"), 3);
  // A second pass updates the totals instead of adding records.
  ASSERT_EQ(CalcTotals(run_, company_), 0);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM QXTTLS"), 3);
  EXPECT_EQ(Total(GroupBy(1, 30), "C"), ratio(gpA, gpB));
}

// Rows before the first base row get no percentage of it; a base row whose
// column sums to zero leaves the percentages at 0; a blank BASEROW ends
// them. Totals of two groups of one row.
TEST_F(CalcTest, PercentagesOfTheBaseRowAndGroups) {
  Ledger({"A"});
  Column({.id = "D", .function = 9, .calcType = 3, .per1 = "A"});
  Row({.seq = 10, .id = "R10"});
  Row({.seq = 20, .id = "R20"});
  Row({.seq = 25, .id = "B1", .type = 6, .base = "R20"});
  Row({.seq = 30, .id = "R30"});
  Row({.seq = 35, .id = "B2", .type = 6, .base = "R40"});
  Row({.seq = 40, .id = "R40"});
  Row({.seq = 45, .id = "B3", .type = 6, .base = ""});
  Row({.seq = 50, .id = "R50"});
  Line(10, "1", {{"A", 100000}});
  Line(20, "1", {{"A", 300000}}, 0, kOrg, "G20A");
  Line(20, "2", {{"A", 500000}}, 0, kOrg, "G20B");
  Line(20, "3", {{"A", 200000}}, 0, kOrg, "G20B");
  Line(30, "1", {{"A", 250000}});
  Line(40, "1", {{"A", 70000}});
  Line(40, "2", {{"A", -70000}});
  Line(50, "1", {{"A", 90000}});
  ASSERT_EQ(CalcPercentages(run_, company_), 0);
  ASSERT_EQ(CalcTotals(run_, company_), 0);
  const int64_t base = 300000 + 500000 + 200000;
  EXPECT_EQ(Read(10, "1", "D").amount, 0);
  EXPECT_EQ(Read(30, "1", "D").amount, Pct(250000, base));
  EXPECT_EQ(Read(30, "1", "D").type, 1);
  EXPECT_EQ(Read(40, "1", "D").amount, 0);  // R40 sums to zero
  EXPECT_EQ(Read(50, "1", "D").amount, 0);  // after a blank base row
  EXPECT_EQ(Total("G20A", "A"), 300000);
  EXPECT_EQ(Total("G20B", "A"), 700000);
  EXPECT_EQ(Total(GroupBy(1, 30), "D"), Pct(250000, base));
  EXPECT_EQ(Total(GroupBy(1, 10), "D"), 0);
}

// Calculated rows listed before the rows they use, a range over
// calculated rows and a formula row.
TEST_F(CalcTest, RowsOutOfDependencyOrder) {
  Ledger({"A", "B"});
  Column({.id = "C", .function = 9, .calcType = 4, .formula = "{COLA} / {COLB} * 100"});
  Row({.seq = 10, .id = "R10"});
  Row({.seq = 20, .id = "R20"});
  Row({.seq = 30, .id = "D", .type = 1, .rows = {"CC", "R20"}, .ops = {0, 1}});  // D = C - R20
  Row({.seq = 40, .id = "CC", .type = 1, .rows = {"R10", "R20", "R10"}});        // R10 + R20 + R10
  Row({.seq = 50, .id = "T", .type = 1, .calcType = 1, .from = "R10", .to = "CC"});
  Row({.seq = 5, .id = "F", .type = 1, .calcType = 2, .formula = "{ROWT} - 2*{ROWD}"});
  Line(10, "1", {{"A", 100000}, {"B", 400000}});
  Line(10, "2", {{"A", 50000}, {"B", 100000}});
  Line(20, "1", {{"A", -30000}, {"B", 200000}});
  for (int32_t r : {5, 30, 40, 50}) Line(r, "", {}, 1);
  ASSERT_EQ(CalcColumns(run_, company_, 10), 0);
  ASSERT_EQ(CalcColumns(run_, company_, 20), 0);
  ASSERT_EQ(CalcRows(run_, company_), 0) << ::testing::PrintToString(Messages(3));
  for (const char* col : {"A", "B"}) {
    SCOPED_TRACE(col);
    const bool a = *col == 'A';
    const int64_t r10 = a ? 150000 : 500000, r20 = a ? -30000 : 200000;
    const int64_t cc = 2 * r10 + r20, d = cc - r20;
    const int64_t t = r10 + r20 + d + cc;  // rows 10 to 40 in line order
    EXPECT_EQ(Read(40, "", col).amount, cc);
    EXPECT_EQ(Read(30, "", col).amount, d);
    EXPECT_EQ(Read(50, "", col).amount, t);
    EXPECT_EQ(Read(5, "", col).amount, t - 2 * d);
  }
  // Every calculated row's margin is its own ratio.
  const int64_t a40 = Read(40, "", "A").amount, b40 = Read(40, "", "B").amount;
  EXPECT_EQ(Read(40, "", "C").amount, Th(a40 / 1000.0 / (b40 / 1000.0) * 100));
  EXPECT_TRUE(Messages(2).empty());
}

TEST_F(CalcTest, CircularRowsStopWithTheMessage) {
  Ledger({"A"});
  Row({.seq = 10, .id = "R10"});
  Row({.seq = 20, .id = "X", .type = 1, .rows = {"R10", "Y"}});
  Row({.seq = 30, .id = "Y", .type = 1, .rows = {"X"}});
  Row({.seq = 40, .id = "Z", .type = 1, .rows = {"R10"}});
  Line(10, "1", {{"A", 1000}});
  for (int32_t r : {20, 30, 40}) Line(r, "", {{"A", 7}}, 1);
  EXPECT_EQ(CalcRows(run_, company_), 1);
  const std::vector<std::string> errors = Messages(3);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], QxText(2120));
  EXPECT_EQ(errors[0],
            "Invalid Input. There are one or more circular references where a calculation refers "
            "to it's own row either directly or indirectly.");
  for (int32_t r : {20, 30, 40}) EXPECT_EQ(Read(r, "", "A").amount, 7) << r;
}

// A formula that does not compile is refused in the compiler's words
// wherever it ends, also where it fills FORMULA1, or FORMULA1 to FORMULA3,
// to the last character: a text stored longer than its field no longer
// reaches the run (its record is refused when read), so a formula that
// fills its fields is no sign of a cut, and is not called too long.
TEST_F(CalcTest, AFormulaThatDoesNotCompileIsRefusedInTheCompilersWords) {
  // "({ROWR10} + {ROWR10} + ... + {ROWR10})", n times {ROWR10}.
  const auto sum = [](int n) {
    std::string f = "({ROWR10}";
    for (int i = 1; i < n; ++i) f += " + {ROWR10}";
    return f + ")";
  };
  const std::string head = "Invalid Input. The formula of calculation row F cannot be evaluated (";
  const std::string kBrackets = "ERR005 - Mismatched brackets: '}'";
  const struct {
    std::string what;
    std::string formula;  // within the fields' 750 characters
    std::string reason;   // the compiler's words
  } cases[] = {
      {"brackets broken where FORMULA1 ends", sum(30).substr(0, 250), kBrackets},
      {"a name unknown where FORMULA1 ends", "{ROWR10}" + std::string(235, ' ') + " * rate",
       "ERR234 - Undefined symbol: 'rate'"},
      {"brackets broken where FORMULA3 ends", sum(100).substr(0, 750), kBrackets},
      {"brackets broken short of FORMULA1's end", sum(30).substr(0, 249), kBrackets},
  };
  Ledger({"A"});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(db_.EmptyTable("QXROWD"), 0);
    ASSERT_EQ(db_.EmptyTable("QXLINE"), 0);
    Row({.seq = 10, .id = "R10"});
    Row({.seq = 20, .id = "F", .type = 1, .calcType = 2, .formula = c.formula});
    Line(10, "1", {{"A", 1000}});
    Line(20, "", {{"A", 7}}, 1);
    EXPECT_EQ(CalcRows(run_, company_), host::VIEW_CHECK_FAILED);
    EXPECT_EQ(Messages(3), std::vector<std::string>{head + c.reason + "): " + c.formula});
    EXPECT_EQ(Read(20, "", "A").amount, 7);
  }
}

// A range row that holds itself is a circle: the run stops with the
// circular-reference message and no calculated row gets amounts. A range
// the calculation order cannot place stops the run too, in its own words:
// given the wrong way round (naming its ends, whether it holds its row or
// not), an end that is blank, names no row or names a title row (left
// out, the row printed nothing and the rows adding it were wrong); the
// same range the right way round outside its row is calculated (the sum
// of the rows between, the title among them adding nothing).
TEST_F(CalcTest, RangesTheOrderCannotPlaceStopTheRun) {
  const int64_t a10 = 1000, a20 = 2500, a40 = 40;
  const struct {
    const char* what;
    std::string from, to;
    int32_t seq;  // the range row's line
    host::Status status;
    const char* message;  // "" none
    int64_t amount;       // of the range row (7: untouched)
  } cases[] = {
      {"from after to, holding the row", "R40", "R10", 30, 1,
       "Invalid Input. Calculation row RNG: the From Row R40 of its range comes after its To "
       "Row R10; a range runs from its first row to its last.",
       7},
      {"in order, holding the row", "R10", "R40", 30, 1, "circular", 7},
      {"from after to, outside the row", "R20", "R10", 50, 1,
       "Invalid Input. Calculation row RNG: the From Row R20 of its range comes after its To "
       "Row R10; a range runs from its first row to its last.",
       7},
      {"in order, to a title row", "R10", "T15", 50, 1,
       "Invalid Input. Calculation row RNG: row T15 of its range must be of type Fiscal Data or "
       "Calculation.",
       7},
      {"in order, from a title row", "T15", "R20", 50, 1,
       "Invalid Input. Calculation row RNG: row T15 of its range must be of type Fiscal Data or "
       "Calculation.",
       7},
      {"an end naming no row", "R10", "R99", 50, 1,
       "Invalid Input. Calculation row RNG: row R99 of its range does not exist.", 7},
      {"a blank end", "R10", "", 50, 1,
       "Invalid Input. Calculation row RNG: the To Row of its range cannot be blank.", 7},
      {"in order, outside the row", "R10", "R20", 50, 0, "", a10 + a20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A work database of its own for each case.
    ASSERT_EQ(db_.Close(), 0);
    ASSERT_EQ(db_.Open(), 0);
    ASSERT_EQ(db_.CreateTables(cat_), 0);
    Ledger({"A"});
    Row({.seq = 10, .id = "R10"});
    Row({.seq = 15, .id = "T15", .type = 3});
    Row({.seq = 20, .id = "R20"});
    Row({.seq = 40, .id = "R40"});
    Row({.seq = c.seq, .id = "RNG", .type = 1, .calcType = 1, .from = c.from, .to = c.to});
    Row({.seq = 60, .id = "USES", .type = 1, .rows = {"RNG"}});
    Line(10, "1", {{"A", a10}});
    Line(20, "1", {{"A", a20}});
    Line(40, "1", {{"A", a40}});
    for (int32_t r : {c.seq, 60}) Line(r, "", {{"A", 7}}, 1);
    EXPECT_EQ(CalcRows(run_, company_), c.status);
    const std::vector<std::string> errors = Messages(3);
    if (std::string(c.message) == "circular") {
      ASSERT_EQ(errors.size(), 1u);
      EXPECT_EQ(errors[0], QxText(2120));
    } else if (*c.message != '\0') {
      ASSERT_EQ(errors.size(), 1u);
      EXPECT_EQ(errors[0], c.message);
    } else {
      EXPECT_TRUE(errors.empty()) << ::testing::PrintToString(errors);
    }
    EXPECT_EQ(Read(c.seq, "", "A").amount, c.amount);
    EXPECT_EQ(Read(60, "", "A").amount, c.status == 0 ? c.amount : 7);
  }
}

// 250 fiscal rows and calculated rows before and after them: no limit.
TEST_F(CalcTest, MoreThanTwoHundredRows) {
  Ledger({"A"});
  int64_t all = 0;
  for (int i = 1; i <= 250; ++i) {
    Row({.seq = 10 * i, .id = "R" + std::to_string(i)});
    Line(10 * i, "1", {{"A", 1000 * i}});
    all += 1000 * i;
  }
  Row({.seq = 5, .id = "FIRST", .type = 1, .rows = {"R240", "LAST"}, .ops = {0, 1}});
  Row({.seq = 2510, .id = "LAST", .type = 1, .calcType = 1, .from = "R1", .to = "R250"});
  Row({.seq = 2520, .id = "F", .type = 1, .calcType = 2, .formula = "{ROWR250} * 2"});
  for (int32_t r : {5, 2510, 2520}) Line(r, "", {}, 1);
  ASSERT_EQ(CalcRows(run_, company_), 0) << ::testing::PrintToString(Messages(3));
  EXPECT_EQ(Read(2510, "", "A").amount, all);
  EXPECT_EQ(Read(5, "", "A").amount, 240000 - all);
  EXPECT_EQ(Read(2520, "", "A").amount, 500000);
}

// In a consolidation only the last company's calculated-row line is
// written, with the sum over every company; the group total carries it.
TEST_F(CalcTest, ConsolidatedRowWritesOneCompanysLine) {
  Ledger({"A"});
  Column({.id = "B", .function = 9, .calcType = 4, .formula = "{COLA} / {COLA} * 100"});
  Row({.seq = 10, .id = "R10"});
  Row({.seq = 20, .id = "GP", .type = 1, .rows = {"R10"}});
  Row({.seq = 30, .id = "T", .type = 2});
  Line(10, "1", {{"A", 1000}}, 0, "SAMINC");
  Line(10, "1", {{"A", 2500}}, 0, "SAMLTD");
  Line(20, "", {{"B", 7}}, 1, "SAMINC");
  Line(20, "", {{"B", 7}}, 1, "SAMLTD");
  Line(30, "", {{"B", 7}}, 2, "SAMINC");
  CompanyRun s = company_;
  s.id.orgId = "SAMLTD";
  ASSERT_EQ(CalcRows(run_, s), 0);
  ASSERT_EQ(CalcTotals(run_, s), 0);
  EXPECT_EQ(Read(20, "", "A", "SAMLTD").amount, 3500);
  EXPECT_EQ(Read(20, "", "A", "SAMINC").amount, 0);
  EXPECT_EQ(Total(GroupBy(1, 20), "A"), 3500);
  EXPECT_EQ(Read(20, "", "B", "SAMLTD").amount, 100000);
  EXPECT_EQ(Read(20, "", "B", "SAMINC").amount, 7);
  EXPECT_EQ(Total(GroupBy(1, 20), "B"), 100000);  // the formula on the totals
  // The columns of the whole section after the pass: every account line,
  // the written calculated-row line; never the other company's empty one
  // (0 / 0 there would be no number) nor a text line.
  EXPECT_EQ(CalcColumns(run_, s), 0);
  EXPECT_TRUE(Messages(2).empty());
  EXPECT_EQ(Read(10, "1", "B", "SAMINC").amount, 100000);
  EXPECT_EQ(Read(10, "1", "B", "SAMLTD").amount, 100000);
  EXPECT_EQ(Read(20, "", "B", "SAMLTD").amount, 100000);
  EXPECT_EQ(Read(20, "", "B", "SAMINC").amount, 7);
  EXPECT_EQ(Read(30, "", "B", "SAMINC").amount, 7);
}

}  // namespace
}  // namespace qxgen
