// The record check of calculation columns: every missing entry of every
// line, and nothing for complete lines or other columns.
#include "calc_line_check.h"

#include <gtest/gtest.h>

#include "design/column_messages.h"
#include "design/column_testing.h"

namespace qxcolh {

using namespace qxdesign::cold;  // column lines, their order and messages

using qxdesign::ColumnName;
using qxdesign::ColumnNumber;

namespace {

using namespace qxdesign::cold::testing;

// Each case runs one line alone through CheckCalcLines and lists the messages expected, in the
// order the check gives them; an empty list expects the line to pass.
TEST(CalcLineCheck, TableOfLines) {
  ColumnLine formula = Formula("F", "");
  ColumnLine percent2 = Percent("G", "", "");
  // As a percentage of two columns, both blank columns are reported, while the one-column Percent
  // case below reports only one.
  percent2.calcType = kCalcPercent2;
  ColumnLine oddType = Sum("H", {});
  // A calc type of 7 gets no message at all.
  oddType.calcType = 7;
  ColumnLine notCalc = Range("I", "", "");
  // With function 1 the line is no calculation column, so its blank range ends go unreported.
  notCalc.function = 1;
  struct Case {
    const char* name;
    ColumnLine line;
    std::vector<int32_t> messages;
  };
  const Case cases[] = {
      {"sum without operands", Sum("A", {}), {kMsgNoOperands}},
      {"sum with its last operand only",
       Sum("A", {"", "", "", "", "", "", "", "", "", "", "", "", "", "B"}),
       {}},
      {"range without either end", Range("B", "", ""), {kMsgFromBlank, kMsgToBlank}},
      {"range without its end", Range("B", "A", ""), {kMsgToBlank}},
      {"percentage of two, both blank", percent2, {kMsgPercentBlank, kMsgPercentOfBlank}},
      {"percentage of two, complete", Percent("C", "A", "B"), {}},
      {"percentage of one, blank", Percent("D", "", ""), {kMsgPercentBlank}},
      {"formula: nothing to check here", formula, {}},
      {"another calculation type", oddType, {}},
      {"not a calculation column", notCalc, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto problems = CheckCalcLines({c.line});
    // Stops the case before the loop below could index past the expected messages.
    ASSERT_EQ(problems.size(), c.messages.size());
    for (size_t i = 0; i < problems.size(); ++i) {
      EXPECT_EQ(problems[i].message, c.messages[i]);
      // Each problem names its column by the code that colId maps to.
      EXPECT_EQ(problems[i].column, ColumnName(ColumnNumber(c.line.colId)));
    }
  }
}

TEST(CalcLineCheck, EveryFailingLineIsReportedInOrder) {
  // Amount B and the complete Percent D give nothing; C's end names B, so only its blank start is
  // reported.
  const auto problems =
      CheckCalcLines({Sum("A", {}), Amount("B"), Range("C", "", "B"), Percent("D", "A", "B")});
  ASSERT_EQ(problems.size(), 2u);
  EXPECT_EQ(problems[0].column, "A");
  EXPECT_EQ(problems[1].column, "C");
  EXPECT_EQ(problems[1].message, kMsgFromBlank);
}

}  // namespace
}  // namespace qxcolh
