// What the rows of a set name among themselves, checked over the set.
#include "design/row_references.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "design/row_calc_order.h"
#include "design/rows_testing.h"
#include "host/text.h"

namespace qxdesign::rowd {
namespace {

// Builds a row with only its ID and type set, so every name field is blank, SEQNO is 0 and
// CALCTYPE is 0, which makes a type 1 row here a list row.
RowRefs Row(const std::string& id, int16_t type) {
  RowRefs r;
  r.rowId = id;
  r.type = type;
  return r;
}

// A set of a title, two fiscal rows, a calculation and a base row; each
// case changes one name and expects the first refusal, or none.
TEST(RowReferences, EachNameIsCheckedAsTheRowViewChecksIt) {
  // A type other than 0, 1 and 6, so the rule treats row 100 as neither fiscal-data nor
  // calculation; the base-row case relies on that.
  constexpr int16_t kTitle = 3;
  // Each case is applied to a freshly built set, so one case's change never carries into the next.
  struct Case {
    const char* what;
    void (*change)(std::vector<RowRefs>&);
    bool passes;
    size_t row;
    const char* field;
    const char* value;
    const char* words;
  };
  // Expected values come back trimmed: "130 " is reported as "130". ROWTO "X" on a list row is
  // still checked for existence, while ROWFROM "100" (a title) passes because only a range row's
  // ends must be fiscal-data or calculation. A fiscal row's names are not read. The last case
  // shows that row 3 is refused before row 4.
  const Case cases[] = {
      {"the set as it is", [](std::vector<RowRefs>&) {}, true, 0, "", "", ""},
      {"a row that is not there", [](std::vector<RowRefs>& s) { s[3].rows[4] = "999"; }, false, 3,
       "ROW5", "999", "Invalid input. Calculation Row 999 does not exist."},
      {"itself", [](std::vector<RowRefs>& s) { s[3].rows[0] = "130 "; }, false, 3, "ROW1", "130",
       "Invalid Input. Calculation Row can not be the current row."},
      {"a range end that is not there", [](std::vector<RowRefs>& s) { s[3].rowTo = "X"; }, false, 3,
       "ROWTO", "X", "Invalid input. Calculation Row X does not exist."},
      {"a title row from a calculation", [](std::vector<RowRefs>& s) { s[3].rowFrom = "100"; },
       true, 0, "", "", ""},
      {"a base row that is not there", [](std::vector<RowRefs>& s) { s[4].baseRow = "7"; }, false,
       4, "BASEROW", "7", "Invalid Input. Base Row 7 does not exist."},
      {"a title as base row", [](std::vector<RowRefs>& s) { s[4].baseRow = "100"; }, false, 4,
       "BASEROW", "100", "Invalid Input. Base Row must be of type Fiscal Data or Calculation."},
      {"the base row itself", [](std::vector<RowRefs>& s) { s[4].baseRow = "140"; }, false, 4,
       "BASEROW", "140", "Invalid Input. Base Row can not be the current row."},
      {"names a fiscal row holds are not its own",
       [](std::vector<RowRefs>& s) { s[1].rows[0] = "999", s[1].baseRow = "999"; }, true, 0, "", "",
       ""},
      {"the first refused row of the set",
       [](std::vector<RowRefs>& s) { s[3].rows[9] = "A", s[4].baseRow = "B"; }, false, 3, "ROW10",
       "A", "Invalid input. Calculation Row A does not exist."},
  };
  // Rows 0..4 are 100 title, 110 and 120 fiscal, 130 a list, 140 a base row.
  for (const Case& c : cases) {
    std::vector<RowRefs> set = {Row("100", kTitle), Row("110", kTypeFiscal),
                                Row("120", kTypeFiscal), Row("130", kTypeCalc),
                                Row("140", kTypeBase)};
    // Row 130 lists 110 and 120 and row 140's base is 130, so the unchanged set passes.
    set[3].rows[0] = "110";
    set[3].rows[1] = "120";
    set[4].baseRow = "130";
    c.change(set);
    RowRefFault fault;
    EXPECT_EQ(CheckRowReferences(set, &fault), c.passes) << c.what;
    // The fault is only compared when a refusal is expected.
    if (c.passes) continue;
    EXPECT_EQ(fault.row, c.row) << c.what;
    EXPECT_EQ(fault.field, c.field) << c.what;
    EXPECT_EQ(fault.value, c.value) << c.what;
    EXPECT_EQ(fault.words, c.words) << c.what;
  }
}

// Cycles, formula tokens and ranges over an income statement in small:
// each case changes the set and expects the first refusal in line order
// (row ID, field, value, words), or none; a set the rule takes is one the
// calculation order takes too.
TEST(RowReferences, CyclesFormulasAndRangesAreRefusedWhereTheyAreNamed) {
  using namespace testing;
  // Text 2120 is read from application QX's texts, the same message the rule fills in for a cycle.
  const std::string circular = host::textGet(host::kAppQX, kTextCircular);
  // If the text were empty, a cycle case could match an empty fault message, so the test stops
  // here.
  ASSERT_FALSE(circular.empty());
  // Expected wording of text 2130 for a range whose ROWFROM line comes after its ROWTO line.
  const auto reversed = [](const std::string& row, const std::string& from, const std::string& to) {
    return "Invalid Input. Calculation row " + row + ": the From Row " + from +
           " of its range comes after its To Row " + to + "; a range runs from its first row to" +
           " its last.";
  };
  // Expected wording of text 2127 for a range end that is neither fiscal-data nor calculation.
  const auto endType = [](const std::string& row, const std::string& end) {
    return "Invalid Input. Calculation row " + row + ": row " + end +
           " of its range must be of type Fiscal Data or Calculation.";
  };
  struct Case {
    const char* what;
    void (*change)(std::vector<RowRefs>&);
    const char* row;  // "" when the set passes
    const char* field;
    std::string value;
    std::string words;
  };
  // 100 base, 110 120 fiscal, 130 = 110 + 120, 140 fiscal, 180 = 130..140,
  // 190 fiscal, 200 = 180 + 190, 210 title, 230 = 200 (rows 0 to 9).
  const Case cases[] = {
      {"the set as it is", [](std::vector<RowRefs>&) {}, "", "", "", ""},
      {"a list closing a cycle", [](std::vector<RowRefs>& s) { s[7].rows[1] = "230"; }, "200",
       "ROW2", "230", circular},
      {"a list naming a row whose range holds it",
       [](std::vector<RowRefs>& s) { s[4] = List("140", {"180"}); }, "140", "ROW1", "180",
       circular},
      {"a formula naming its own row",
       [](std::vector<RowRefs>& s) { s[3] = Formula("130", "{ROW130}+1"); }, "130", "FORMULA1",
       "{ROW130}+1", circular},
      {"a formula naming no row",
       [](std::vector<RowRefs>& s) { s[3] = Formula("130", "{ROW110} + {ROWR130}+1"); }, "130",
       "FORMULA1", "{ROW110} + {ROWR130}+1",
       "Invalid Input. Calculation row 130: row R130 of its formula ({ROWR130}) does not exist."},
      {"a token in the second piece",
       [](std::vector<RowRefs>& s) {
         // "{ROW110}" is 8 characters and 242 blanks follow it, so "- {ROW999}" starts at offset
         // 250, the first character of the 250-character second piece. The fault names FORMULA2
         // and gives that piece trimmed.
         s[3] = Formula("130", "{ROW110}" + std::string(242, ' ') + "- {ROW999}");
       },
       "130", "FORMULA2", "- {ROW999}",
       "Invalid Input. Calculation row 130: row 999 of its formula ({ROW999}) does not exist."},
      {"a token of a title row, and no token at all",
       [](std::vector<RowRefs>& s) {
         // A formula token may name a title row; only a range's ends must be fiscal-data or
         // calculation.
         s[3] = Formula("130", "{ROW210} * 2");
         // "{row200}" is lowercase, so it is no token; a formula that names no row passes.
         s[9] = Formula("230", "{row200} + 1");
       },
       "", "", "", ""},
      {"a range ending at a base row before it",
       [](std::vector<RowRefs>& s) { s[5] = Range("180", "230", "100"); }, "180", "ROWTO", "100",
       endType("180", "100")},
      {"a range from a base row, in order",
       [](std::vector<RowRefs>& s) { s[5] = Range("180", "100", "140"); }, "180", "ROWFROM", "100",
       endType("180", "100")},
      {"a range to a title row, in order",
       [](std::vector<RowRefs>& s) { s[9] = Range("230", "200", "210"); }, "230", "ROWTO", "210",
       endType("230", "210")},
      {"a list naming a title row in its ROWFROM",
       [](std::vector<RowRefs>& s) { s[9].rowFrom = "210"; }, "", "", "", ""},
      {"a range the wrong way round",
       [](std::vector<RowRefs>& s) { s[5] = Range("180", "140", "110"); }, "180", "", "",
       reversed("180", "140", "110")},
      {"a range over its own line",
       [](std::vector<RowRefs>& s) { s[5] = Range("180", "130", "190"); }, "180", "", "", circular},
      {"a range over a row that adds it",
       [](std::vector<RowRefs>& s) { s[5] = Range("180", "190", "230"); }, "180", "", "", circular},
  };
  for (const Case& c : cases) {
    std::vector<RowRefs> set =
        Set({Base("100", "110"), Fiscal("110"), Fiscal("120"), List("130", {"110", "120"}),
             Fiscal("140"), Range("180", "130", "140"), Fiscal("190"), List("200", {"180", "190"}),
             Title("210"), List("230", {"200"})});
    c.change(set);
    for (size_t i = 0; i < set.size(); ++i) set[i].seqNo = static_cast<int32_t>(1000 * (i + 1));
    RowRefFault fault;
    const bool passes = CheckRowReferences(set, &fault);
    // An empty expected row ID marks a case that should pass.
    EXPECT_EQ(passes, *c.row == '\0') << c.what;
    if (passes) {
      // A set the rule takes must also be one the calculation order does not find circular.
      EXPECT_FALSE(RowCalcOrder(set).circular) << c.what;
      continue;
    }
    // fault.row is an index into the set, so the test compares the row ID found there.
    EXPECT_EQ(set[fault.row].rowId, c.row) << c.what;
    EXPECT_EQ(fault.field, c.field) << c.what;
    EXPECT_EQ(fault.value, c.value) << c.what;
    EXPECT_EQ(fault.words, c.words) << c.what;
  }
}

// Every row of a cycle is refused on its own (the view verifies each), a
// formula's piece only for the token that starts in it, and a field its
// row's calculation does not read passes.
TEST(RowReferences, EachRowAndFieldAnswersForItself) {
  using namespace testing;
  // 20 lists 10 and 40, 40 lists 30, and 30 ranges over 10..20, which holds 20. That makes the
  // cycle 20 → 40 → 30 → 20. In row 60, "{ROW50}" is 7 characters and 243 blanks follow it, so
  // "{ROWX}" starts the second piece.
  std::vector<RowRefs> set =
      Set({Fiscal("10"), List("20", {"10", "40"}), Range("30", "10", "20"), List("40", {"30"}),
           Fiscal("50"), Formula("60", "{ROW50}" + std::string(243, ' ') + "{ROWX}")});
  // A range row does not read ROW1, so this name to 60 is never checked.
  set[2].rows[0] = "60";  // not read by a range
  // The rule keeps a reference to `set`, which outlives it here.
  const RowSetRule rule(set);
  RowRefFault fault;
  // ROW2 names 40, which depends on 20 through 30's range, so it closes the cycle; ROW1 names 10,
  // which depends on nothing.
  EXPECT_FALSE(rule.CheckField(1, "ROW2", &fault));
  EXPECT_TRUE(rule.CheckField(1, "ROW1", &fault));
  // The range 10..20 holds row 20, which depends on 30 through 40.
  EXPECT_FALSE(rule.CheckRange(2, &fault));
  EXPECT_TRUE(rule.CheckField(2, "ROW1", &fault));
  // Row 40's first field, ROW1 (30), already closes the cycle, so CheckRow stops there.
  EXPECT_FALSE(rule.CheckRow(3, &fault));
  EXPECT_EQ(fault.field, "ROW1");
  EXPECT_TRUE(rule.CheckRow(4, &fault));
  // FORMULA1 holds only "{ROW50}", and row 50 exists.
  EXPECT_TRUE(rule.CheckField(5, "FORMULA1", &fault));
  EXPECT_FALSE(rule.CheckField(5, "FORMULA2", &fault));
  EXPECT_EQ(fault.value, "{ROWX}");
  // Checking the whole formula reports the piece in which the failing token starts.
  EXPECT_FALSE(rule.CheckField(5, "FORMULA", &fault));
  EXPECT_EQ(fault.field, "FORMULA2");
  // The third piece is empty, so it holds no token.
  EXPECT_TRUE(rule.CheckField(5, "FORMULA3", &fault));
}

}  // namespace
}  // namespace qxdesign::rowd
