// The calculation order: orders, tie-breaks, spacer columns and gaps, and
// every refusal.
#include "design/column_calc_order.h"

#include <gtest/gtest.h>

#include "design/column_messages.h"
#include "design/column_testing.h"
#include "host/text.h"

namespace qxdesign::cold {

namespace {

using namespace qxdesign::cold::testing;

// One row of the table test: the lines of a set and the result expected; all four result fields
// are compared for every row, so ordered rows give message 0 and no args, and refused or empty
// rows give order "".
struct OrderCase {
  const char* name;
  std::vector<ColumnLine> lines;
  CalcOrderResult::Kind kind;
  std::string order;              // when ordered
  int32_t message;                // when refused
  std::vector<std::string> args;  // when refused
};

// Traces of the tie-break: in the first row the stack starts as A,B; B is popped first, and C
// waits for two columns. Popping B leaves C waiting for one; popping A releases C, giving "B,A,C".
// In the range row, the spacer C has FUNCTION 0 and so is not counted, and D is absent. F
// therefore waits for A, B and E; the stack A,B,E pops as E,B,A before F. In the reversed range
// B..A, the loop from 2 to 1 adds nothing, so C is ready from the start and comes out first as the
// top of A,B,C.
TEST(ColumnCalcOrder, TableOfSets) {
  const OrderCase cases[] = {
      {"two plain columns and their sum: the last ready column comes out first",
       {Amount("A"), Amount("B"), Sum("C", {"A", "B"})},
       CalcOrderResult::kOrdered,
       "B,A,C",
       0,
       {}},
      {"an operand given twice waits once",
       {Amount("A"), Sum("C", {"A", "A"})},
       CalcOrderResult::kOrdered,
       "A,C",
       0,
       {}},
      {"a percentage comes after both of its columns",
       {Amount("A"), Amount("B"), Sum("C", {"A"}), Percent("D", "C", "B")},
       CalcOrderResult::kOrdered,
       "B,A,C,D",
       0,
       {}},
      {"a calculation after an empty spacer column is ordered",
       {Amount("A"), Spacer("B"), Formula("C", "{COLA} * 2")},
       CalcOrderResult::kOrdered,
       "A,C",
       0,
       {}},
      {"a column after a gap is ordered and the gap is not",
       {Amount("A"), Amount("B"), Sum("D", {"A", "B"})},
       CalcOrderResult::kOrdered,
       "B,A,D",
       0,
       {}},
      {"a range covers the columns in it and skips gaps and spacers",
       {Amount("A"), Amount("B"), Spacer("C"), Amount("E"), Range("F", "A", "E")},
       CalcOrderResult::kOrdered,
       "E,B,A,F",
       0,
       {}},
      {"a reference to a spacer column is a reference to an empty column",
       {Amount("A"), Spacer("B"), Sum("C", {"A", "B"})},
       CalcOrderResult::kOrdered,
       "A,C",
       0,
       {}},
      {"a reversed range uses no column",
       {Amount("A"), Amount("B"), Range("C", "B", "A")},
       CalcOrderResult::kOrdered,
       "C,B,A",
       0,
       {}},
      {"a chain of calculations in reverse code order",
       {Sum("A", {"B"}), Sum("B", {"C"}), Amount("C")},
       CalcOrderResult::kOrdered,
       "C,B,A",
       0,
       {}},
      {"a set without calculation columns has no order",
       {Amount("A"), Amount("B")},
       CalcOrderResult::kNoCalculations,
       "",
       0,
       {}},
      {"a formula naming its own column is a circle",
       {Amount("A"), Formula("E", "{COLA} + {COLE}")},
       CalcOrderResult::kRefused,
       "",
       kMsgCircular,
       {}},
      {"two columns using each other are a circle",
       {Amount("A"), Sum("C", {"D"}), Sum("D", {"C"})},
       CalcOrderResult::kRefused,
       "",
       kMsgCircular,
       {}},
      {"a range containing its own column is a circle",
       {Amount("A"), Amount("B"), Range("C", "A", "C")},
       CalcOrderResult::kRefused,
       "",
       kMsgCircular,
       {}},
      {"an operand column the set does not have",
       {Amount("A"), Sum("C", {"A", "D"})},
       CalcOrderResult::kRefused,
       "",
       kMsgMissingColumn,
       {"C", "D"}},
      {"a formula placeholder of a missing column",
       {Amount("A"), Formula("B", "{COLA} - {COLZ}")},
       CalcOrderResult::kRefused,
       "",
       kMsgMissingColumn,
       {"B", "Z"}},
      {"a lower-case operand is not a column code",
       {Amount("A"), Sum("C", {"a"})},
       CalcOrderResult::kRefused,
       "",
       kMsgNotAColumnCode,
       {"C", "a"}},
      {"a placeholder past the last column is not a column code",
       {Amount("A"), Formula("B", "{COLZZ}")},
       CalcOrderResult::kRefused,
       "",
       kMsgNotAColumnCode,
       {"B", "{COLZZ}"}},
      {"a blank percentage base",
       {Amount("A"), Percent("B", "", "A")},
       CalcOrderResult::kRefused,
       "",
       kMsgPercentBlank,
       {"B"}},
      {"a range without its start",
       {Amount("A"), Range("B", "", "A")},
       CalcOrderResult::kRefused,
       "",
       kMsgFromBlank,
       {"B"}},
      {"a range without its end",
       {Amount("A"), Range("B", "A", "")},
       CalcOrderResult::kRefused,
       "",
       kMsgToBlank,
       {"B"}},
      {"a line whose own code is malformed",
       {Amount("A"), Sum("c", {"A"})},
       CalcOrderResult::kRefused,
       "",
       kMsgBadColumnId,
       {"c"}},
      {"a code given twice",
       {Amount("A"), Sum("A", {"A"})},
       CalcOrderResult::kRefused,
       "",
       kMsgDuplicateColumn,
       {"A"}},
  };
  // SCOPED_TRACE puts the row's name into any failure below, so a failing row can be told apart
  // within the one test.
  for (const OrderCase& c : cases) {
    SCOPED_TRACE(c.name);
    const CalcOrderResult r = CalcOrder(c.lines);
    EXPECT_EQ(r.kind, c.kind);
    EXPECT_EQ(r.order, c.order);
    EXPECT_EQ(r.message, c.message);
    EXPECT_EQ(r.args, c.args);
  }
}

// Setting kCalcPercent2 makes LineRefs read the second base as well. The first base "A" exists and
// passes, so the refusal comes from the blank second base with kMsgPercentOfBlank, not from the
// first with kMsgPercentBlank.
TEST(ColumnCalcOrder, SecondPercentageColumnBlankIsItsOwnMessage) {
  ColumnLine b = Percent("B", "A", "");
  b.calcType = kCalcPercent2;
  const CalcOrderResult r = CalcOrder({Amount("A"), b});
  EXPECT_EQ(r.kind, CalcOrderResult::kRefused);
  EXPECT_EQ(r.message, kMsgPercentOfBlank);
}

// In the chain, each column n uses only n-1, so at every step exactly one column is ready. The
// stack then yields the columns in ascending order: every column, joined by commas, the longest
// text CalcOrder can return.
TEST(ColumnCalcOrder, NinetyNineColumnsFitTheOrderField) {
  // Column 1 an amount, every other column the one before it plus nothing
  // else: the longest order text there can be.
  std::vector<ColumnLine> lines = {Amount("A")};
  // Builds column n as a sum of the single operand n-1, so the set has one line for every column
  // number from 1 to kMaxColumns.
  for (int n = 2; n <= kMaxColumns; ++n) lines.push_back(Sum(ColumnName(n), {ColumnName(n - 1)}));
  const CalcOrderResult r = CalcOrder(lines);
  ASSERT_EQ(r.kind, CalcOrderResult::kOrdered);
  std::string expected;
  for (int n = 1; n <= kMaxColumns; ++n) expected += (n > 1 ? "," : "") + ColumnName(n);
  EXPECT_EQ(r.order, expected);
  // The limit of 300 is the width of the calculated field TOPOSORT, where the order is stored.
  EXPECT_LE(r.order.size(), 300u);
}

// Only the circular-reference text is compared in full. The other messages only need to contain
// "Invalid Input.", and the streamed message number names the one that fails.
TEST(ColumnCalcOrder, MessagesHaveTheirTexts) {
  EXPECT_EQ(host::textGet(host::kAppQX, kMsgCircular),
            "Invalid Input. There are one or more circular references where a calculation "
            "refers to it's own column either directly or indirectly");
  for (int32_t m :
       {kMsgMissingColumn, kMsgNotAColumnCode, kMsgBadColumnId, kMsgSetFull, kMsgColumnReferenced,
        kMsgNoSuchColumn, kMsgRefersToLast, kMsgFormulaTooLong, kMsgDuplicateColumn, kMsgNoOperands,
        kMsgFromBlank, kMsgToBlank, kMsgPercentBlank, kMsgPercentOfBlank})
    EXPECT_NE(host::textGet(host::kAppQX, m).find("Invalid Input."), std::string::npos) << m;
}

}  // namespace
}  // namespace qxdesign::cold
