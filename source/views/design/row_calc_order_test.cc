// The calculation order check and the range-end check over tables of row
// sets.
#include "design/row_calc_order.h"

#include <gtest/gtest.h>

#include "design/rows_testing.h"

namespace qxdesign::rowd {
namespace {

using namespace qxdesign::rowd::testing;

// Each case pairs a row set with the expected verdict. Circular cases must also return an empty
// order.
TEST(RowCalcOrder, CycleVerdicts) {
  const struct {
    const char* what;
    std::vector<RowRefs> rows;
    bool circular;
  } cases[] = {
      {"no calculation rows", Set({Fiscal("10"), Title("20"), Fiscal("30")}), false},
      {"empty set", Set({}), false},
      {"a list over fiscal rows", Set({Fiscal("10"), Fiscal("20"), List("30", {"10", "20"})}),
       false},
      {"range containing the row itself",
       Set({Fiscal("10"), Range("20", "10", "30"), Fiscal("30")}), true},
      {"range ending at the row itself", Set({Fiscal("10"), Range("20", "10", "20")}), true},
      {"range before the row", Set({Fiscal("10"), Fiscal("20"), Range("30", "10", "20")}), false},
      {"same row twice, itself added by another row",
       Set({Fiscal("10"), List("20", {"10", "10"}), List("30", {"20", "10"})}), false},
      {"two rows naming each other", Set({List("10", {"20"}), List("20", {"10"})}), true},
      {"a cycle over three rows", Set({List("10", {"30"}), List("20", {"10"}), List("30", {"20"})}),
       true},
      {"list naming itself", Set({Fiscal("5"), List("10", {"5", "10"})}), true},
      {"formula naming its own token", Set({Fiscal("10"), Formula("20", "{ROW10} * {ROW20}")}),
       true},
      {"formula over other rows", Set({Fiscal("10"), Fiscal("1"), Formula("20", "{ROW10}/{ROW1}")}),
       false},
      {"formula token is case-sensitive and needs its brace",
       Set({Formula("20", "{row20} + {ROW20 + ROW20}")}), false},
      {"{ROW1} does not match row 10's token", Set({Fiscal("1"), Formula("10", "{ROW1}*2")}),
       false},
      {"reversed range holding the row itself counts its rows",
       Set({Fiscal("10"), Range("20", "30", "10"), Fiscal("30")}), true},
      {"reversed range outside the row", Set({Fiscal("10"), Fiscal("20"), Range("30", "20", "10")}),
       false},
      {"a reference to a title row adds nothing", Set({Title("10"), List("20", {"10"})}), false},
      {"a reference to a missing row adds nothing", Set({List("20", {"99"})}), false},
      {"formula row and list row in a cycle",
       Set({Formula("10", "{ROW20}+1"), Fiscal("15"), List("20", {"15", "10"})}), true},
      {"range over a calculation that refers back",
       Set({Fiscal("10"), List("20", {"40"}), Fiscal("30"), Range("40", "10", "30")}), true},
  };
  // SCOPED_TRACE attaches the case's description to any failure inside the loop.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const CalcOrder o = RowCalcOrder(c.rows);
    EXPECT_EQ(o.circular, c.circular);
    if (c.circular) {
      EXPECT_TRUE(o.order.empty());
    }
  }
}

// Row indexes: 0 is 10, 1 is 20, 2 is 30, 3 is 40, 4 is title 45, 5 is 50.
TEST(RowCalcOrder, OrderPutsEveryRowAfterWhatItUses) {
  // 50 = 40 + 10; 40 = range 10..30 (20 and 30 inside); 30 = {ROW20} * 2.
  const std::vector<RowRefs> rows =
      Set({Fiscal("10"), Fiscal("20"), Formula("30", "{ROW20} * 2"), Range("40", "10", "30"),
           Title("45"), List("50", {"40", "10"})});
  const CalcOrder o = RowCalcOrder(rows);
  ASSERT_FALSE(o.circular);
  // Six rows give five nodes, because the title row is left out.
  ASSERT_EQ(o.order.size(), 5u);  // the title row is no node
  // at gives a row's position in the order. A missing row records a failure and returns 0 so the
  // checks can go on.
  auto at = [&](size_t row) {
    for (size_t i = 0; i < o.order.size(); ++i)
      if (o.order[i] == row) return i;
    ADD_FAILURE() << "row " << row << " missing";
    return size_t{0};
  };
  // 30's formula uses 20.
  EXPECT_LT(at(1), at(2));
  // The range 40 spans 10 through 30.
  EXPECT_LT(at(0), at(3));
  EXPECT_LT(at(2), at(3));
  // 50 lists 40.
  EXPECT_LT(at(3), at(5));
}

TEST(RowCalcOrder, LineOrderIsBySeqnoNotByListPosition) {
  // The range 10..30 takes what lies between them in line order: row 20
  // names the range row, so the set is circular exactly when 20 lies inside.
  std::vector<RowRefs> rows =
      Set({Fiscal("10"), Fiscal("30"), List("20", {"40"}), Range("40", "10", "30")});
  rows[2].seqNo = 1500;
  EXPECT_TRUE(RowCalcOrder(rows).circular);
  rows[2].seqNo = 3000;
  EXPECT_FALSE(RowCalcOrder(rows).circular);
}

// Each case gives the expected text (0 means the set passes) and its arguments.
TEST(RowCalcOrder, RangeEndsAreCheckedBeforeSaving) {
  const struct {
    const char* what;
    std::vector<RowRefs> rows;
    uint16_t text;  // 0: passes
    std::vector<std::string> args;
  } cases[] = {
      {"good range", Set({Fiscal("10"), Range("20", "10", "10")}), 0, {}},
      {"reversed range",
       Set({Fiscal("10"), Fiscal("15"), Range("20", "15", "10")}),
       kTextRangeReversed,
       {"20", "15", "10"}},
      {"a range of one row", Set({Fiscal("10"), Range("20", "10", "10")}), 0, {}},
      {"line order decides, not the IDs",
       Set({Fiscal("30"), Fiscal("10"), Range("40", "30", "10")}),
       0,
       {}},
      {"blank ROWFROM", Set({Fiscal("10"), Range("20", "  ", "10")}), kTextRangeFromBlank, {"20"}},
      {"blank ROWTO", Set({Fiscal("10"), Range("20", "10", "")}), kTextRangeToBlank, {"20"}},
      {"missing ROWTO",
       Set({Fiscal("10"), Range("20", "10", "99")}),
       kTextRangeEndMissing,
       {"20", "99"}},
      {"ROWFROM a title row",
       Set({Title("5"), Fiscal("10"), Range("20", "5", "10")}),
       kTextRangeEndType,
       {"20", "5"}},
      {"ROWTO a base row",
       Set({Fiscal("10"), Base("15", "10"), Range("20", "10", "15")}),
       kTextRangeEndType,
       {"20", "15"}},
      {"list rows with blank ends are no ranges", Set({Fiscal("10"), List("20", {"10"})}), 0, {}},
      {"first failing row in line order",
       Set({Fiscal("10"), Range("20", "10", "x"), Range("30", "", "10")}),
       kTextRangeEndMissing,
       {"20", "x"}},
  };
  // In the last case, row 20 fails on its missing end "x" before row 30's blank ROWFROM is
  // reached.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RowProblem p;
    const bool ok = CheckRangeEnds(c.rows, &p);
    EXPECT_EQ(ok, c.text == 0);
    // The text and arguments are compared only on failure, since p is set only then.
    if (!ok) {
      EXPECT_EQ(p.text, c.text);
      EXPECT_EQ(p.args, c.args);
    }
  }
}

}  // namespace
}  // namespace qxdesign::rowd
