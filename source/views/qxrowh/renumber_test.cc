// Renumbering plans over tables of row sets: new IDs, references and
// formula tokens following their rows, input errors and refusals that
// leave the set as it was.
#include "renumber.h"

#include <gtest/gtest.h>

#include "design/row_calc_order.h"
#include "design/rows_testing.h"

namespace qxrowh {

using namespace qxdesign::rowd;  // the rows of a set and their order
namespace {

using namespace qxdesign::rowd::testing;

// The row IDs in line order, so a whole plan can be compared at once.
std::vector<std::string> Ids(const std::vector<RowRefs>& rows) {
  std::vector<std::string> out;
  for (const RowRefs& r : rows) out.push_back(r.rowId);
  return out;
}

TEST(Renumber, NewIdsAndEveryReferenceMoveWithTheirRows) {
  // 100, 110, 120 ... renumbered from 110 by 10: the old 100 becomes 110,
  // so every reference to 100 must read 110 (not the 120 that the old 110
  // becomes).
  RowRefs list = List("130", {"100", "110", "", "120"});
  // The tenth and last slot names 100 too, showing that every slot is renamed, not just the first
  // few.
  list.rows[9] = "100";
  const std::vector<RowRefs> rows =
      Set({Fiscal("100"), Fiscal("110"), Base("120", "100"), list, Range("140", "100", "130"),
           Formula("150", "{ROW100} + {ROW110}*{ROW130} - {ROW999} + {ROW1}")});
  RenumberPlan plan;
  RowProblem problem;
  // Six rows from 110 by 10 give 110..160. Old IDs 110..150 are reused by other rows, so each
  // reference must follow its row: old 100 becomes 110, not the 120 that old 110 turns into.
  ASSERT_TRUE(rowhRenumber(rows, 110, 10, &plan, &problem));
  EXPECT_EQ(Ids(plan.rows), (std::vector<std::string>{"110", "120", "130", "140", "150", "160"}));
  EXPECT_EQ(plan.map[0], (std::pair<std::string, std::string>{"100", "110"}));
  EXPECT_EQ(plan.rows[2].baseRow, "110");
  EXPECT_EQ(plan.rows[3].rows[0], "110");
  EXPECT_EQ(plan.rows[3].rows[1], "120");
  EXPECT_EQ(plan.rows[3].rows[2], "");
  EXPECT_EQ(plan.rows[3].rows[3], "130");
  EXPECT_EQ(plan.rows[3].rows[9], "110");
  EXPECT_EQ(plan.rows[4].rowFrom, "110");
  // The range end 130 was the fourth row, which now has ID 140.
  EXPECT_EQ(plan.rows[4].rowTo, "140");
  // Tokens of rows follow; a token naming no row stays.
  EXPECT_EQ(plan.rows[5].formula, "{ROW110} + {ROW120}*{ROW140} - {ROW999} + {ROW1}");
  // Line numbers and everything else are unchanged.
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(plan.rows[i].seqNo, rows[i].seqNo);
    EXPECT_EQ(plan.rows[i].type, rows[i].type);
  }
}

TEST(Renumber, TheCalculationOrderIsTheSameAfterwards) {
  const std::vector<RowRefs> rows = Set({Fiscal("A"), Fiscal("B"), Formula("C", "{ROWA}-{ROWB}"),
                                         List("D", {"C", "A"}), Range("E", "A", "D")});
  RenumberPlan plan;
  RowProblem problem;
  ASSERT_TRUE(rowhRenumber(rows, 10, 10, &plan, &problem));
  // A, B and C become 10, 20 and 30, so C's operands turn into {ROW10} and {ROW20}.
  EXPECT_EQ(plan.rows[2].formula, "{ROW10}-{ROW20}");
  EXPECT_EQ(RowCalcOrder(plan.rows).order, RowCalcOrder(rows).order);
  // A row made circular stays circular under its new IDs.
  std::vector<RowRefs> bad = rows;
  // C now names D, and D lists C, which makes a cycle.
  bad[2].formula = "{ROWD}";
  // Renumbering does not look for cycles: from 0 by 1, A..E become 0..4, so C's token names D's
  // new ID 3 and the cycle survives.
  ASSERT_TRUE(rowhRenumber(bad, 0, 1, &plan, &problem));
  EXPECT_EQ(plan.rows[2].formula, "{ROW3}");
  EXPECT_TRUE(RowCalcOrder(plan.rows).circular);
}

TEST(Renumber, TokensAreRewrittenOnceFromTheOriginalText) {
  // Old 10 -> 20 and old 20 -> 30: a sequential replace would turn the
  // first token into 30.
  const std::vector<std::pair<std::string, std::string>> map = {{"10", "20"}, {"20", "30"}};
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"{ROW10}+{ROW20}", "{ROW20}+{ROW30}"},
      {"{ROW{ROW10}}", "{ROW{ROW20}}"},
      {"{ROW10", "{ROW10"},
      {"{row10} ROW10 {ROW100}", "{row10} ROW10 {ROW100}"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(RenameFormulaTokens(c.in, map), c.out) << c.in;
  // Padded references are trimmed for lookup and return unpadded; a blank one keeps its padding.
  EXPECT_EQ(rowhRenameRef("10          ", map), "20");
  EXPECT_EQ(rowhRenameRef("            ", map), "            ");
  EXPECT_EQ(rowhRenameRef("77", map), "77");
}

TEST(Renumber, RefusalsChangeNothing) {
  const struct {
    const char* what;
    std::vector<RowRefs> rows;
    int32_t start, step;
    uint16_t text;
    std::vector<std::string> args;
  } cases[] = {
      {"negative start", Set({Fiscal("1")}), -1, 10, kTextStartNegative, {}},
      {"zero step", Set({Fiscal("1")}), 10, 0, kTextIncrementZero, {}},
      {"negative step", Set({Fiscal("1")}), 10, -5, kTextIncrementNegative, {}},
      {"a dangling reference would name a renumbered row",
       Set({Fiscal("100"), List("110", {"100", "10"})}),
       10,
       10,
       kTextRenumberDangling,
       {"110", "10"}},
      {"a dangling formula token would name a renumbered row",
       Set({Fiscal("100"), Formula("110", "{ROW20}")}),
       10,
       10,
       kTextRenumberDangling,
       {"110", "20"}},
      {"a dangling range end would name a renumbered row",
       Set({Fiscal("100"), Range("110", "100", "20")}),
       10,
       10,
       kTextRenumberDangling,
       {"110", "20"}},
      {"a formula grown past 750 characters",
       Set({Fiscal("1"), Formula("2",
                                 [] {
                                   // 125 tokens of six characters fill exactly 750. From 100000 by
                                   // 1, row 1 becomes 100000 and each token becomes "{ROW100000}",
                                   // far past the limit.
                                   std::string f;
                                   while (f.size() + 6 <= 750) f += "{ROW1}";
                                   return f;
                                 }())}),
       100000,
       1,
       kTextRenumberFormulaLong,
       {"2"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RenumberPlan plan;
    // A marker entry: afterwards the map still holds just it and rows stays empty, which shows a
    // refusal never touches the plan.
    plan.map.emplace_back("untouched", "untouched");
    RowProblem problem;
    EXPECT_FALSE(rowhRenumber(c.rows, c.start, c.step, &plan, &problem));
    EXPECT_EQ(problem.text, c.text);
    EXPECT_EQ(problem.args, c.args);
    ASSERT_EQ(plan.map.size(), 1u);
    EXPECT_TRUE(plan.rows.empty());
  }
}

TEST(Renumber, DanglingReferencesThatCollideWithNothingStay) {
  const std::vector<RowRefs> rows =
      Set({Fiscal("100"), List("110", {"100", "999"}), Base("120", "ZZ")});
  RenumberPlan plan;
  RowProblem problem;
  ASSERT_TRUE(rowhRenumber(rows, 10, 10, &plan, &problem));
  EXPECT_EQ(plan.rows[1].rows[0], "10");
  EXPECT_EQ(plan.rows[1].rows[1], "999");
  EXPECT_EQ(plan.rows[2].baseRow, "ZZ");
}

TEST(Renumber, LargeSetsHaveNoFixedLimit) {
  std::vector<RowRefs> rows;
  // 450 rows with the last listing the first and the one before it. seqNo is set to i + 1 so that
  // the line order is the vector order.
  for (int i = 0; i < 450; ++i) {
    rows.push_back(i == 449 ? List("R" + std::to_string(i), {"R0", "R448"})
                            : Fiscal("R" + std::to_string(i)));
    rows.back().seqNo = i + 1;
  }
  RenumberPlan plan;
  RowProblem problem;
  ASSERT_TRUE(rowhRenumber(rows, 0, 1, &plan, &problem));
  EXPECT_EQ(plan.rows[449].rowId, "449");
  EXPECT_EQ(plan.rows[449].rows[1], "448");
  EXPECT_FALSE(RowCalcOrder(plan.rows).circular);
}

}  // namespace
}  // namespace qxrowh
