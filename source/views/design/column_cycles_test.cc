// Calculation columns that use their own amount: the field that closes a
// circle for each line of a set, and the agreement with the calculation
// order, which refuses a set exactly when one of its lines lies on a
// circle.
#include "design/column_cycles.h"

#include <gtest/gtest.h>

#include <map>

#include "design/cold_fields.h"
#include "design/column_calc_order.h"
#include "design/column_messages.h"
#include "design/column_testing.h"

namespace qxdesign::cold {
namespace {

using namespace qxdesign::cold::testing;

// The lines of `lines` by column number, looked up as the view does.
struct SetLookup {
  explicit SetLookup(const std::vector<ColumnLine>& lines) {
    for (const ColumnLine& l : lines) byNumber[ColumnNumber(l.colId)] = l;
  }
  bool operator()(int n, ColumnLine* out) {
    ++lookups;
    const auto it = byNumber.find(n);
    if (it == byNumber.end()) return false;
    *out = it->second;
    return true;
  }
  std::map<int, ColumnLine> byNumber;
  int lookups = 0;
};

struct CycleCase {
  const char* name;
  std::vector<ColumnLine> lines;
  // The refused field of each line, by code; a line not named passes.
  std::map<std::string, int> refused;
};

TEST(ColumnCycles, TableOfSets) {
  constexpr int kCol2 = kCol1 + 1, kCol3 = kCol1 + 2;
  const CycleCase cases[] = {
      {"a sum naming its own column", {Amount("A"), Sum("C", {"A", "C"})}, {{"C", kCol2}}},
      {"a formula naming its own column",
       {Amount("A"), Formula("C", "{COLC}+1")},
       {{"C", kFormula}}},
      {"a percentage of itself", {Amount("A"), Percent("C", "C", "")}, {{"C", kColPer1}}},
      {"a percentage based on itself", {Amount("A"), Percent("C", "A", "C")}, {{"C", kColPer2}}},
      {"a range that holds its own column",
       {Amount("A"), Range("B", "A", "C"), Amount("C")},
       {{"B", kColTo}}},
      {"two columns using each other",
       {Sum("A", {"B"}), Sum("B", {"A"})},
       {{"A", kCol1}, {"B", kCol1}}},
      {"a circle of three through a formula and a percentage",
       {Formula("A", "{COLD}*2"), Amount("B"), Sum("C", {"B", "B", "A"}), Percent("D", "C", "B")},
       {{"A", kFormula}, {"C", kCol3}, {"D", kColPer1}}},
      {"a column that only uses a circle is not on it",
       {Sum("A", {"B"}), Sum("B", {"A"}), Sum("E", {"A"})},
       {{"A", kCol1}, {"B", kCol1}}},
      {"a chain that ends in an amount column",
       {Amount("A"), Sum("B", {"A"}), Sum("C", {"B", "A"})},
       {}},
      {"a reference to an empty column or a missing one leads nowhere",
       {Spacer("A"), Formula("B", "{COLA}+{COLZ}"), Sum("C", {"B"})},
       {}},
      {"the same column twice is no circle", {Amount("A"), Sum("C", {"A", "A"})}, {}},
      {"a calculation type the line does not have names nothing",
       {[] {
          ColumnLine l = Sum("C", {"C"});
          l.calcType = kCalcFormula;
          l.formula = "{COLA}";
          return l;
        }(),
        Amount("A")},
       {}},
      {"a column that is no calculation names nothing",
       {[] {
         ColumnLine l = Sum("C", {"C"});
         l.function = 2;
         return l;
       }()},
       {}},
  };
  for (const CycleCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::map<std::string, int> refused;
    for (const ColumnLine& line : c.lines) {
      // The first field in field order, as the view's checks meet them.
      for (const CalcOperand& o : CalcOperands(line)) {
        SetLookup lookup(c.lines);
        const bool back = LeadsBack(line, o, std::ref(lookup));
        // Every column is looked up at most once.
        EXPECT_LE(lookup.lookups, static_cast<int>(c.lines.size()));
        if (!back) continue;
        refused[ColumnName(ColumnNumber(line.colId))] = o.field;
        break;
      }
    }
    EXPECT_EQ(refused, c.refused);
    // The calculation order refuses the set as circular exactly when a
    // line lies on a circle.
    const CalcOrderResult order = CalcOrder(c.lines);
    EXPECT_EQ(order.kind == CalcOrderResult::kRefused && order.message == kMsgCircular,
              !c.refused.empty())
        << order.kind << " " << order.message;
  }
}

// A calculation column's names of columns the set does not have: the
// first field of each line that names one, and the column; the
// calculation order refuses the set naming the first such line (by
// column) and the same column.
TEST(ColumnCycles, MissingColumnsAsTheOrderNamesThem) {
  constexpr int kCol2 = kCol1 + 1;
  struct Missing {
    int field;
    std::string column;
    bool operator==(const Missing&) const = default;
  };
  const struct {
    const char* name;
    std::vector<ColumnLine> lines;
    std::map<std::string, Missing> refused;  // by the line's code
  } cases[] = {
      {"a sum's second operand", {Amount("A"), Sum("C", {"A", "Z"})}, {{"C", {kCol2, "Z"}}}},
      {"a formula's placeholder",
       {Amount("A"), Formula("C", "{COLA}+{COLZ}*{COLY}")},
       {{"C", {kFormula, "Z"}}}},
      {"a percentage's base", {Amount("A"), Percent("C", "A", "B")}, {{"C", {kColPer2, "B"}}}},
      {"a percentage of the base row", {Percent("C", "B", "")}, {{"C", {kColPer1, "B"}}}},
      {"two lines, each named",
       {Sum("B", {"X"}), Amount("C"), Sum("D", {"C", "Y"})},
       {{"B", {kCol1, "X"}}, {"D", {kCol2, "Y"}}}},
      {"a range covers what lies in it", {Amount("A"), Range("E", "A", "D")}, {}},
      {"an empty spacer is a column of the set", {Spacer("A"), Sum("C", {"A"})}, {}},
      {"its own column", {Amount("A"), Sum("C", {"A", "C"})}, {}},
      {"a column that is no calculation names nothing",
       {[] {
         ColumnLine l = Sum("C", {"Z"});
         l.function = 2;
         return l;
       }()},
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::map<std::string, Missing> refused;
    for (const ColumnLine& line : c.lines) {
      // The line's own column is there before it is stored.
      std::vector<ColumnLine> others;
      for (const ColumnLine& l : c.lines)
        if (l.colId != line.colId) others.push_back(l);
      for (const CalcOperand& o : CalcOperands(line)) {
        SetLookup lookup(others);
        const int k = MissingColumn(line, o, std::ref(lookup));
        if (k == 0) continue;
        refused[ColumnName(ColumnNumber(line.colId))] = {o.field, ColumnName(k)};
        break;
      }
    }
    EXPECT_EQ(refused, c.refused);
    const CalcOrderResult order = CalcOrder(c.lines);
    if (c.refused.empty()) {
      EXPECT_NE(order.message, kMsgMissingColumn);
      continue;
    }
    EXPECT_EQ(order.message, kMsgMissingColumn);
    EXPECT_EQ(order.args, (std::vector<std::string>{c.refused.begin()->first,
                                                    c.refused.begin()->second.column}));
  }
}

TEST(ColumnCycles, OperandsByCalculationType) {
  const std::vector<CalcOperand> range = CalcOperands(Range("F", "B", "D"));
  ASSERT_EQ(range.size(), 1u);
  EXPECT_EQ(range[0].field, kColTo);
  EXPECT_EQ(range[0].columns, (std::vector<int>{2, 3, 4}));
  // A backward range, or one with a blank end, names nothing.
  EXPECT_TRUE(CalcOperands(Range("F", "D", "B"))[0].columns.empty());
  EXPECT_TRUE(CalcOperands(Range("F", "", "B"))[0].columns.empty());
  const std::vector<CalcOperand> formula = CalcOperands(Formula("E", "{COLAB}+{COLx}+{COLA}"));
  ASSERT_EQ(formula.size(), 1u);
  EXPECT_EQ(formula[0].field, kFormula);
  EXPECT_EQ(formula[0].columns, (std::vector<int>{28, 1}));
  const std::vector<CalcOperand> sum = CalcOperands(Sum("E", {"A", "", "B"}));
  ASSERT_EQ(sum.size(), 14u);
  EXPECT_EQ(sum[0].columns, std::vector<int>{1});
  EXPECT_TRUE(sum[1].columns.empty());
  EXPECT_EQ(sum[2].field, kCol1 + 2);
  EXPECT_TRUE(CalcOperands(Amount("A")).empty());
}

}  // namespace
}  // namespace qxdesign::cold
