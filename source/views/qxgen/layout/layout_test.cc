// Column positions and heading cells, driven directly on a QX0900 instance
// of the sample installation and a work database holding the column set and
// heading rows each test writes (layout_testing.h). Expected positions are
// worked out by hand from the layout rules in the comments beside them.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "design/field_value.h"
#include "gen_steps.h"
#include "host/message.h"
#include "host/meter.h"
#include "layout/layout.h"
#include "layout/layout_testing.h"
#include "work/work_catalogue.h"
#include "work/work_db.h"

namespace qxgen {
namespace {

using qxdesign::FieldValue;
using qxdesign::Num;
using qxdesign::Text;
using testing::Col;
using testing::kRunNumber;
using testing::LayoutTest;
using testing::Row;
using testing::Var;
using work::WorkTableId;

// --- column positions ----------------------------------------------------------------

struct Placement {
  std::string code;
  int64_t xpos, width;  // 0, 0 for a column that does not print
};

struct LayoutCase {
  const char* name;
  int32_t units;  // 1 inches, 2 centimetres
  int period;
  std::vector<FieldValue> report;  // paper and margins
  std::vector<FieldValue> header;  // the description column
  std::vector<Col> columns;
  int64_t pageWidth, descXPos, descWidth;
  std::vector<Placement> expected;
};

const std::vector<LayoutCase>& LayoutCases() {
  static const std::vector<LayoutCase> cases = {
      // Letter portrait without margins: 12240 - 2160 - 345 - 75 = 9660.
      // Description 4320 at 0; 5340 left, 1335 per column, no slack.
      {"letter portrait, four variable columns",
       1,
       3,
       {},
       {},
       {Var("A"), Var("B"), Var("C"), Var("D")},
       9660,
       0,
       4320,
       {{"A", 4320, 1335}, {"B", 5655, 1335}, {"C", 6990, 1335}, {"D", 8325, 1335}}},
      // The one column's share of 5340 is capped at 2160; slack
      // (5340 - 2160) / 3 = 1060 moves the description right and widens it.
      {"letter portrait, one variable column",
       1,
       3,
       {},
       {},
       {Var("A")},
       9660,
       1060,
       5380,
       {{"A", 6440, 2160}}},
      // B is the balance at period 3. PRINTCTRL 2 ("period number on or
      // after report period") prints it at periods 2 and 3 and leaves it out
      // at 4; PRINTCTRL 3 ("up to report period") leaves it out at 2 and
      // prints it at 3. Left out: 5340 / 3 = 1780 each, C and D move left.
      {"PRINTCTRL 2 at period 2",
       1,
       2,
       {},
       {},
       {Var("A"), Col{"B", 1, 20, 3, 2}, Var("C"), Var("D")},
       9660,
       0,
       4320,
       {{"A", 4320, 1335}, {"B", 5655, 1335}, {"C", 6990, 1335}, {"D", 8325, 1335}}},
      {"PRINTCTRL 2 at period 3",
       1,
       3,
       {},
       {},
       {Var("A"), Col{"B", 1, 20, 3, 2}, Var("C"), Var("D")},
       9660,
       0,
       4320,
       {{"A", 4320, 1335}, {"B", 5655, 1335}, {"C", 6990, 1335}, {"D", 8325, 1335}}},
      {"PRINTCTRL 2 at period 4",
       1,
       4,
       {},
       {},
       {Var("A"), Col{"B", 1, 20, 3, 2}, Var("C"), Var("D")},
       9660,
       0,
       4320,
       {{"A", 4320, 1780}, {"B", 0, 0}, {"C", 6100, 1780}, {"D", 7880, 1780}}},
      {"PRINTCTRL 3 at period 2",
       1,
       2,
       {},
       {},
       {Var("A"), Col{"B", 1, 20, 3, 3}, Var("C"), Var("D")},
       9660,
       0,
       4320,
       {{"A", 4320, 1780}, {"B", 0, 0}, {"C", 6100, 1780}, {"D", 7880, 1780}}},
      {"PRINTCTRL 3 at period 3",
       1,
       3,
       {},
       {},
       {Var("A"), Col{"B", 1, 20, 3, 3}, Var("C"), Var("D")},
       9660,
       0,
       4320,
       {{"A", 4320, 1335}, {"B", 5655, 1335}, {"C", 6990, 1335}, {"D", 8325, 1335}}},
      // A calculated column prints whatever its PRINTCTRL 4 says; PRINTCTRL
      // 1 never prints; an empty column is no column: one column as above.
      {"calculated column with PRINTCTRL 4, a column never printed, an empty column",
       1,
       3,
       {},
       {},
       {Col{"A", 9, 20, 3, 4}, Col{"B", 1, 1, 0, 1}, Col{"C", 0}},
       9660,
       1060,
       5380,
       {{"A", 6440, 2160}, {"B", 0, 0}, {"C", 0, 0}}},
      // Legal landscape, margins 0.5 and 0.75 inch: 20160 - 720 - 1080 - 420
      // = 17940. B is 1 inch wide after 0.1 inch of extra space: used 4320
      // + 1440 + 144 = 5904, 12036 left; three shares of 4012 capped at
      // 2160; slack (12036 - 6480) / 3 = 1852.
      {"legal landscape with margins, a fixed width with extra space",
       1,
       3,
       {Num("PAGESIZE", 1), Num("ORIENTATN", 1), Num("SWMARGINS", 1), Num("MGNLEFT", 500),
        Num("MGNRIGHT", 750)},
       {},
       {Var("A"), Col{"B", 1, 1, 0, 0, 1000, 100}, Var("C"), Var("D")},
       17940,
       1852,
       6172,
       {{"A", 8024, 2160}, {"B", 10328, 1440}, {"C", 11768, 2160}, {"D", 13928, 2160}}},
      // A4 portrait in centimetres (x 566.929, rounded to thousandths):
      // margins 2 cm = 1133.858 and 1.5 cm = 850.394: 11907.360 - 1984.252
      // - 420 = 9503.108. Description fixed at 6 cm = 3401.574; A 2.5 cm =
      // 1417.323 after 0.25 cm = 141.732 of extra space: 4542.479 left, two
      // shares of 2271.240 capped at 2160, slack 222.479 / 3 = 74.160 moves
      // the description (its width is fixed): 74 and 3402; A at 3476 + 142.
      {"A4 portrait in centimetres, margins, fixed description width",
       2,
       3,
       {Num("PAGESIZE", 2), Num("SWMARGINS", 1), Num("MGNLEFT", 2000), Num("MGNRIGHT", 1500)},
       {Num("COLWCTRL", 1), Num("COLWIDTH", 6000)},
       {Col{"A", 1, 1, 0, 0, 2500, 250}, Var("B"), Var("C")},
       9503,
       74,
       3402,
       {{"A", 3618, 1417}, {"B", 5035, 2160}, {"C", 7195, 2160}}},
      // A user-defined paper 10 inches wide, landscape makes no difference:
      // 14400 - 2160 - 420 = 11820. Description at a fixed 0.25 inch: used
      // 4320 + 360, 7140 left, slack (7140 - 4320) / 3 = 940 widens it only.
      // B sits at its own 7 inches; the cursor moves on past it.
      {"user-defined paper, fixed positions",
       1,
       3,
       {Num("PAGESIZE", 5), Num("ORIENTATN", 1), Num("UDHORIZ", 10000), Num("UDVERT", 8500)},
       {Num("SWXPOS", 1), Num("COLXPOS", 250)},
       {Var("A"), Col{"B", 1, 1, 0, 0, 0, 0, 7000}},
       11820,
       360,
       5260,
       {{"A", 5620, 2160}, {"B", 10080, 2160}}},
      // A description column wider than the page: nothing is left for the
      // variable column, whose width stays 0 rather than going negative.
      {"fixed parts wider than the page",
       1,
       3,
       {},
       {Num("COLWCTRL", 1), Num("COLWIDTH", 8000)},
       {Var("A")},
       9660,
       0,
       11520,
       {{"A", 11520, 0}}},
  };
  return cases;
}

TEST_F(LayoutTest, ColumnPositionsInTwips) {
  for (const LayoutCase& c : LayoutCases()) {
    SCOPED_TRACE(c.name);
    NewRun(kRunNumber);
    run_->defs.pageUnits = c.units;
    period_ = static_cast<int16_t>(c.period);
    SetReport(c.report);
    SetColumnHeader(c.header);
    AddColumns(c.columns);
    AddHeaderRows(1);
    ASSERT_EQ(PositionColumns(*run_, SectionOne()), 0) << Errors();
    EXPECT_TRUE(St()->colsPositioned);
    EXPECT_EQ(Int("QXHEAD", "PAGEWIDTH"), c.pageWidth);
    EXPECT_EQ(Int("QXHEAD", "XPOSDESC"), c.descXPos);
    EXPECT_EQ(Int("QXHEAD", "WDTHDESC"), c.descWidth);
    for (const Placement& p : c.expected) {
      SCOPED_TRACE(p.code);
      EXPECT_EQ(Int("QXHEAD", "XPOS" + p.code), p.xpos);
      EXPECT_EQ(Int("QXHEAD", "WDTH" + p.code), p.width);
      // Every heading cell of a column spanning nothing is the column's width.
      for (int n = 1; n <= 5; ++n)
        EXPECT_EQ(Int("QXHDR" + std::to_string(n), "WDTH" + p.code), p.width);
    }
    EXPECT_EQ(Errors(), "");
  }
}

// Letter portrait, inches; B carries 0.1 inch of extra space: used 4320 +
// 144, 5196 left, four columns of 1299: A 4320, B 5763, C 7062, D 8361.
TEST_F(LayoutTest, HeadingCellsMergeLikeHeadingsAndSpanToHdrTo) {
  SetReport({});
  SetColumnHeader({});
  AddColumns(
      {Col{"A",
           1,
           1,
           0,
           0,
           0,
           0,
           -1,
           {Text("HDRTO2", "C"), Num("BDRBGCOL1", 17), Num("BDRBGRED1", 1)}},
       Col{"B",
           1,
           1,
           0,
           0,
           0,
           100,
           -1,
           {Num("BDRBGCOL1", 3), Num("BDRBGRED1", 10), Num("BDRBGGRN1", 20), Num("BDRBGBLU1", 30)}},
       Var("C"), Var("D")});
  AddHeaderRows(1, {{1,
                     {Num("SPANLIKE", 1), Text("COLA", "2024"), Text("COLB", "2024"),
                      Text("COLC", "2025"), Text("COLD", "2025")}},
                    {2,
                     {Text("COLA", "Actual"), Text("COLB", "Budget"), Text("COLC", "Variance"),
                      Text("COLD", "2025")}}});
  ASSERT_EQ(PositionColumns(*run_, SectionOne()), 0) << Errors();
  EXPECT_EQ(Int("QXHEAD", "XPOSB"), 5763);
  EXPECT_EQ(Int("QXHEAD", "WDTHB"), 1299);

  // Line 1: A covers B (its extra space and width), C covers D; the covered
  // headings are blanked, the covered cells keep their own widths.
  EXPECT_EQ(Trim(Value("QXHDR1", "COLA")), "2024");
  EXPECT_EQ(Trim(Value("QXHDR1", "COLB")), "");
  EXPECT_EQ(Trim(Value("QXHDR1", "COLC")), "2025");
  EXPECT_EQ(Trim(Value("QXHDR1", "COLD")), "");
  EXPECT_EQ(Int("QXHDR1", "WDTHA"), 1299 + 144 + 1299);
  EXPECT_EQ(Int("QXHDR1", "WDTHB"), 1299);
  EXPECT_EQ(Int("QXHDR1", "WDTHC"), 1299 + 1299);
  EXPECT_EQ(Int("QXHDR1", "WDTHD"), 1299);
  // Line 2 (SPANLIKE off): A spans to its HDRTO2 C; equal headings stay.
  EXPECT_EQ(Int("QXHDR2", "WDTHA"), 1299 + 144 + 1299 + 1299);
  EXPECT_EQ(Int("QXHDR2", "WDTHB"), 1299);
  EXPECT_EQ(Int("QXHDR2", "WDTHD"), 1299);
  EXPECT_EQ(Trim(Value("QXHDR2", "COLB")), "Budget");
  EXPECT_EQ(Trim(Value("QXHDR2", "COLD")), "2025");
  // Border backgrounds of line 1: 17 is none; others carry their colour.
  EXPECT_EQ(Int("QXHDR1", "SWBDRBGA"), 0);
  EXPECT_EQ(Int("QXHDR1", "SWBDRBGB"), 1);
  EXPECT_EQ(Int("QXHDR1", "BDRBGREDB"), 10);
  EXPECT_EQ(Int("QXHDR1", "BDRBGGRNB"), 20);
  EXPECT_EQ(Int("QXHDR1", "BDRBGBLUB"), 30);
  EXPECT_EQ(Int("QXHDR2", "SWBDRBGB"), 1);
}

// SPANLIKE passes over a column that does not print: A's cell covers C,
// B keeps its heading and the width it was created with.
TEST_F(LayoutTest, LikeHeadingsMergeOverColumnsThatDoNotPrint) {
  SetReport({});
  SetColumnHeader({});
  AddColumns({Var("A"), Col{"B", 1, 1, 0, 1}, Var("C"), Var("D")});
  AddHeaderRows(1, {{3,
                     {Num("SPANLIKE", 1), Text("COLA", "Q1"), Text("COLB", "Q1"),
                      Text("COLC", "Q1"), Text("COLD", "Q2")}}});
  ASSERT_EQ(PositionColumns(*run_, SectionOne()), 0) << Errors();
  // Three printing columns of 5340 / 3 = 1780.
  EXPECT_EQ(Int("QXHDR3", "WDTHA"), 1780 + 1780);
  EXPECT_EQ(Int("QXHDR3", "WDTHB"), 0);
  EXPECT_EQ(Trim(Value("QXHDR3", "COLB")), "Q1");
  EXPECT_EQ(Trim(Value("QXHDR3", "COLC")), "");
  EXPECT_EQ(Trim(Value("QXHDR3", "COLD")), "Q2");
  EXPECT_EQ(Int("QXHDR3", "WDTHD"), 1780);
}

// A second run in the same instance lays out its columns as the first did.
TEST_F(LayoutTest, SecondRunInTheSameInstanceLaysOutLikeTheFirst) {
  std::vector<int64_t> first;
  for (int32_t run : {kRunNumber, kRunNumber + 1}) {
    SCOPED_TRACE(run);
    NewRun(run);
    SetReport({});
    SetColumnHeader({});
    AddColumns({Var("A"), Var("B")});
    AddHeaderRows(1, {{1, {Num("SPANLIKE", 1), Text("COLA", "X"), Text("COLB", "X")}}});
    ASSERT_EQ(PositionColumns(*run_, SectionOne()), 0) << Errors();
    const std::vector<int64_t> got = {Int("QXHEAD", "PAGEWIDTH"), Int("QXHEAD", "XPOSDESC"),
                                      Int("QXHEAD", "WDTHDESC"),  Int("QXHEAD", "XPOSA"),
                                      Int("QXHEAD", "XPOSB"),     Int("QXHDR1", "WDTHA")};
    // 5340 / 2 = 2670 capped at 2160; slack (5340 - 4320) / 3 = 340.
    EXPECT_EQ(got, (std::vector<int64_t>{9660, 340, 4660, 5000, 7160, 4320}));
    if (first.empty()) first = got;
    else EXPECT_EQ(got, first);
  }
}

TEST_F(LayoutTest, RefusesWhatCannotBeLaidOut) {
  struct Case {
    const char* name;
    std::vector<FieldValue> report;
    std::vector<Col> columns;
    bool headerRows;
    std::string message;
    std::vector<FieldValue> header = {};
  };
  // The end of a column measure's rule, as its views say it.
  const std::string bound =
      "; a column's width, extra space and position lie between 0 and 5000 (in the options' "
      "measuring unit, inches or centimetres).\n";
  const std::vector<Case> cases = {
      {"a column ID that is no column code",
       {},
       {Var("A"), Var("a")},
       true,
       "Invalid Input. Column set LAYOUT has a column \"a\" whose ID is not a column code (A to "
       "CU).\n"},
      {"a heading span to no column",
       {},
       {Col{"A", 1, 1, 0, 0, 0, 0, -1, {Text("HDRTO4", "ZZ")}}},
       true,
       "Invalid Input. Column A of column set LAYOUT spans heading line 4 to \"ZZ\", which is not "
       "a column code (A to CU).\n"},
      {"a paper size outside the table",
       {Num("PAGESIZE", 6)},
       {Var("A")},
       true,
       "Invalid Input. Report specification LAYOUT asks for paper size 6 in orientation 0, which "
       "is not a paper the report can be laid out on.\n"},
      // Stored behind the report specification's back (the view refuses
      // them when typed): the run laid out no amount column at all.
      {"a margin below 0",
       {Num("SWMARGINS", 1), Num("MGNLEFT", -5000)},
       {Var("A")},
       true,
       "Invalid Input. Report specification LAYOUT: The left margin (MGNLEFT) is -5 inches: a "
       "margin cannot be below 0.\n"},
      {"a user paper 0 wide",
       {Num("PAGESIZE", 5), Num("UDHORIZ", 0), Num("UDVERT", 11000)},
       {Var("A")},
       true,
       "Invalid Input. Report specification LAYOUT: The page is too narrow: the paper (UDHORIZ) "
       "is 0 inches wide and the page prints -1.5 inches between its margins (default), where it "
       "needs at least 1.291 inches (1860 twips).\n"},
      {"margins past 32 bits of twips",
       {Num("SWMARGINS", 1), Num("MGNRIGHT", 9000000000000)},
       {Var("A")},
       true,
       "Invalid Input. Report specification LAYOUT: The page is too narrow: the paper (letter, "
       "portrait) is 8.5 inches wide and the page prints -8999999991.5 inches between its "
       "margins (MGNLEFT, MGNRIGHT), where it needs at least 1.291 inches (1860 twips).\n"},
      {"no page header",
       {},
       {Var("A")},
       false,
       "The page header of section 1 of this run is missing: its columns cannot be positioned.\n"},
      // Column measures stored behind the column set views' backs: named
      // with their set, column, value and bound, whether or not the value
      // would still fit 32 bits of twips.
      {"a column width past 32 bits of twips",
       {},
       {Var("A"), Col{"B", 1, 1, 0, 0, 9000000000000}},
       true,
       "Invalid input. Column B of column set LAYOUT: COLWIDTH is 9000000000.000" + bound},
      {"a column position past the bound",
       {},
       {Col{"A", 1, 1, 0, 0, 0, 0, 5000001}},
       true,
       "Invalid input. Column A of column set LAYOUT: COLXPOS is 5000.001" + bound},
      {"extra space below 0",
       {},
       {Var("A"), Col{"B", 1, 1, 0, 0, 0, -250}},
       true,
       "Invalid input. Column B of column set LAYOUT: COLEXTSPAC is -0.250" + bound},
      {"a description column wider than any paper",
       {},
       {Var("A")},
       true,
       "Invalid input. The description column of column set LAYOUT: COLWIDTH is 99999999.000" +
           bound,
       {Num("COLWCTRL", 1), Num("COLWIDTH", 99999999000)}},
      {"a description column placed past any paper",
       {},
       {Var("A")},
       true,
       "Invalid input. The description column of column set LAYOUT: COLXPOS is 6000.000" + bound,
       {Num("SWXPOS", 1), Num("COLXPOS", 6000000)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NewRun(kRunNumber);
    SetReport(c.report);
    SetColumnHeader(c.header);
    AddColumns(c.columns);
    if (c.headerRows) AddHeaderRows(1);
    TakeMessages();
    EXPECT_TRUE(host::isError(PositionColumns(*run_, SectionOne())));
    EXPECT_EQ(Errors(), c.message);
  }
}

TEST_F(LayoutTest, MissingHeadingRowIsNamed) {
  SetReport({});
  SetColumnHeader({});
  AddColumns({Var("A")});
  AddHeaderRows(1);
  ASSERT_EQ(db_->Exec("DELETE FROM QXHDR3;"), 0);
  TakeMessages();
  EXPECT_TRUE(host::isError(PositionColumns(*run_, SectionOne())));
  EXPECT_EQ(Errors(),
            "The column headings (QXHDR3) of section 1 of this run are missing: its columns "
            "cannot be positioned.\n");
}

// Rows of a column-set switch keep their own set in QXCOLD: the section is
// laid out with the report's set only.
TEST_F(LayoutTest, SectionIsLaidOutWithTheReportsColumnSet) {
  SetReport({});
  SetColumnHeader({});
  AddColumns({Var("A")});
  AddColumns({Var("A"), Var("B"), Var("C"), Var("D")}, "OTHER");
  AddHeaderRows(1);
  ASSERT_EQ(PositionColumns(*run_, SectionOne()), 0) << Errors();
  EXPECT_EQ(Int("QXHEAD", "XPOSA"), 6440);  // one column, as above
  EXPECT_EQ(Int("QXHEAD", "XPOSB"), 0);
}

// A cancel seen as either step starts: 1234 after the cancel message, and
// nothing positioned or written.
TEST_F(LayoutTest, CancelBeforeTheStepDoesNothing) {
  SetReport({Num("SWCUBE", 1)});
  SetColumnHeader({});
  AddColumns({Var("A")});
  AddHeaderRows(1);
  Row(cat_[WorkTableId::kLine])
      .Set({Num("SEQNO", Seq()), Num("SECTNO", 1), Num("ROWSEQ", 10), Text("ORGID", "SAMINC")})
      .Insert(*db_);
  run_->meter = host::meterOpen(session_, "Layout");
  ASSERT_NE(run_->meter, 0u);
  CompanyRun c;
  c.id.orgId = "SAMINC";
  for (int step = 0; step < 2; ++step) {
    SCOPED_TRACE(step);
    TakeMessages();
    host::meterScriptCancel(1);
    EXPECT_EQ(step == 0 ? PositionColumns(*run_, SectionOne()) : GenerateCube(*run_, c),
              host::VIEW_CANCELLED);
    host::meterScriptCancel(0);
    EXPECT_EQ(Errors(), "Print run cancelled by user.\n");
  }
  host::meterClose(run_->meter);
  run_->meter = 0;
  EXPECT_EQ(Int("QXHEAD", "PAGEWIDTH"), 0);
  EXPECT_EQ(Int("QXCUBE", "COUNT(*)"), 0);
}

}  // namespace
}  // namespace qxgen
