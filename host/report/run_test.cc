// The printed-field tables of the run reader and the handles the document
// reads them by (the reading of real views is in tests/report).
#include "run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace host::report {
namespace {

// Each output view's printed fields: how many, the first and the last, and
// names that only a family of the right width (A..CU, 1..10, 1..5, the
// cell format groups) gives.
TEST(PrintedFields, EveryViewListsItsFieldsOnceWithTheirFamiliesWhole) {
  struct Case {
    const char* viewId;
    size_t count;
    const char* first;
    const char* last;
    std::vector<const char*> inside;
  };
  const Case cases[] = {
      {"QX0400", 418, "SECTNO", "NUMDECIMAL", {"COLCU", "COLDECA", "COLTYPECU", "TXTFNTSTRK"}},
      {"QX0401", 556, "SECTNO", "PRNTCPTO5", {"XPOSCU", "WDTHA", "TEXT10", "PRNTPGTO10"}},
      {"QX0405", 100, "GROUPBY", "GRPTTLCU", {"GRPTTLZ", "GRPTTLAA"}},
      {"QX0411", 618, "SECTNO", "BRDRBLU", {"COLA", "SWBDRBGBZ", "FONTBLU"}},
      {"QX0415", 618, "SECTNO", "BRDRBLU", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.viewId);
    const std::vector<std::string> fields = printedFields(c.viewId);
    ASSERT_EQ(fields.size(), c.count);
    EXPECT_EQ(fields.front(), c.first);
    EXPECT_EQ(fields.back(), c.last);
    EXPECT_EQ(std::set<std::string>(fields.begin(), fields.end()).size(), fields.size());
    for (const char* name : c.inside)
      EXPECT_NE(std::find(fields.begin(), fields.end(), name), fields.end()) << name;
  }
  // Views and fields the engine does not print from: the run key, the
  // currency group's decimals (it takes those of the column), the 100th
  // column, an 11th header line, a 6th heading line.
  EXPECT_TRUE(printedFields("QX0406").empty());
  std::set<std::string> all;
  for (const char* view :
       {"QX0400", "QX0401", "QX0405", "QX0411", "QX0412", "QX0413", "QX0414", "QX0415"}) {
    const std::vector<std::string> fields = printedFields(view);
    all.insert(fields.begin(), fields.end());
  }
  for (const char* name : {"SEQNO", "CURDECIMAL", "COLCV", "TEXT11", "PRNTCPG6", ""})
    EXPECT_EQ(all.count(name), 0u) << name;
}

// Every handle reads the field the view's block holds in its slot: the
// slot arithmetic of printed.h (a family's members side by side, the
// groups from the family's first) and the order in which a view is
// resolved when a run is opened (printedFields) agree, at both ends of
// every family.
TEST(PrintedFields, HandlesReadTheFieldTheirSlotHolds) {
  struct Case {
    const char* viewId;
    size_t slot;
    const char* name;
  };
  const CellGroup kTxt = CellGroup::kTxt, kCur = CellGroup::kCur, kPer = CellGroup::kPer,
                  kNum = CellGroup::kNum;
  const Case cases[] = {
      {"QX0400", lines::kSectNo.first, "SECTNO"},
      {"QX0400", lines::kRowSeq.first, "ROWSEQ"},
      {"QX0400", lines::kTxtInterpn.first, "TXTINTERPN"},
      {"QX0400", slotAt(lines::kCol, 1), "COLA"},
      {"QX0400", slotAt(lines::kCol, 99), "COLCU"},
      {"QX0400", slotAt(lines::kColDec, 27), "COLDECAA"},
      {"QX0400", slotAt(lines::kColType, 99), "COLTYPECU"},
      {"QX0400", lines::kSupress.first, "SUPRESS"},
      {"QX0400", slotAt(lines::kGroupSupress, kTxt), "TXTSUPRESS"},
      {"QX0400", slotAt(lines::kGroupSupress, kNum), "NUMSUPRESS"},
      {"QX0400", slotAt(lines::kFntName, kPer), "PERFNTNAME"},
      {"QX0400", slotAt(lines::kBdrCBlu, kNum), "NUMBDRCBLU"},
      {"QX0400", slotAt(lines::kSupIfZo, kCur), "CURSUPIFZO"},
      {"QX0400", slotAt(lines::kRevSign, kNum), "NUMREVSIGN"},
      {"QX0400", slotAt(lines::kDecimal, kPer), "PERDECIMAL"},
      {"QX0400", slotAt(lines::kDecimal, kNum), "NUMDECIMAL"},
      {"QX0401", heads::kWdthDesc.first, "WDTHDESC"},
      {"QX0401", slotAt(heads::kXpos, 1), "XPOSA"},
      {"QX0401", slotAt(heads::kWdth, 99), "WDTHCU"},
      {"QX0401", slotAt(heads::kText, 1), "TEXT1"},
      {"QX0401", slotAt(heads::kText, 10), "TEXT10"},
      {"QX0401", slotAt(heads::kBrdrBlu, 10), "BRDRBLU10"},
      {"QX0401", slotAt(heads::kPrntCpg, 1), "PRNTCPG1"},
      {"QX0401", slotAt(heads::kPrntCpTo, 5), "PRNTCPTO5"},
      {"QX0405", totals::kGroupBy.first, "GROUPBY"},
      {"QX0405", slotAt(totals::kGrpTtl, 26), "GRPTTLZ"},
      {"QX0405", slotAt(totals::kGrpTtl, 99), "GRPTTLCU"},
      {"QX0413", headings::kFntStrk.first, "FNTSTRK"},
      {"QX0413", slotAt(headings::kCol, 1), "COLA"},
      {"QX0413", slotAt(headings::kBdrBgBlu, 99), "BDRBGBLUCU"},
      {"QX0415", headings::kTxtIntrp.first, "TXTINTRP"},
      {"QX0415", headings::kBrdrBlu.first, "BRDRBLU"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.viewId) + " " + c.name);
    const std::vector<std::string> fields = printedFields(c.viewId);
    ASSERT_LT(c.slot, fields.size());
    EXPECT_EQ(fields[c.slot], c.name);
  }
  EXPECT_EQ(printedFields("QX0400").size(), printedWidth<LineView>());
  EXPECT_EQ(printedFields("QX0401").size(), printedWidth<HeadView>());
  EXPECT_EQ(printedFields("QX0405").size(), printedWidth<TotalView>());
  EXPECT_EQ(printedFields("QX0412").size(), printedWidth<HeadingView>());
  // The fields a line's wants sees.
  const char* const kSelect[] = {"SECTNO", "SUPRESS",    "RECTYPE",  "GROUPBY",
                                 "ROWSEQ", "NEWPGAFTER", "RESETPGNO"};
  ASSERT_EQ(std::size(kLineSelectFields), std::size(kSelect));
  const std::vector<std::string> line = printedFields("QX0400");
  for (size_t i = 0; i < std::size(kSelect); ++i)
    EXPECT_EQ(line[kLineSelectFields[i].first], kSelect[i]);
}

// A handle reads only rows of its own view and only in its family: the
// others do not build.
template <class R, class... Member>
concept Reads = requires(const R& r, Member... m) {
  r.text(m...);
};
static_assert(Reads<LineRow, decltype(lines::kTitleLft)>);
static_assert(Reads<LineRow, decltype(lines::kCol), int>);
static_assert(Reads<LineRow, decltype(lines::kFntName), CellGroup>);
static_assert(!Reads<HeadRow, decltype(lines::kTitleLft)>, "a line field on a page header row");
static_assert(!Reads<HeadingRow, decltype(heads::kSectNo)>, "a page header field on a heading");
static_assert(!Reads<TotalRow, decltype(lines::kCol), int>, "the lines' COL on a total row");
static_assert(!Reads<LineRow, decltype(lines::kCol)>, "a column family without its column");
static_assert(!Reads<LineRow, decltype(lines::kFntName), int>, "a group family by number");
static_assert(!Reads<LineRow, decltype(lines::kTitleLft), int>, "a single field by number");

// A row reads its values by slot; a member outside its family (a 100th
// column, an 11th header line, the text group of an amount field) is a
// fault of the caller (asserted: it stops a build with assertions).
TEST(PrintedFields, RowsReadTheirSlots) {
  RowSet<TotalView> set;
  set.rows.assign(2, std::vector<std::string>(printedWidth<TotalView>()));
  set.rows[0][totals::kGroupBy.first] = "0000000001";
  set.rows[0][slotAt(totals::kGrpTtl, 2)] = "-12.500";
  set.rows[1][slotAt(totals::kGrpTtl, 99)] = "7";
  EXPECT_EQ(TotalRow(&set, 0).text(totals::kGroupBy), "0000000001");
  EXPECT_EQ(TotalRow(&set, 0).integer(totals::kGrpTtl, 2), -12);
  EXPECT_EQ(TotalRow(&set, 0).text(totals::kGrpTtl, 1), "");
  EXPECT_EQ(TotalRow(&set, 1).integer(totals::kGrpTtl, 1), 0);
  EXPECT_EQ(TotalRow(&set, 1).integer(totals::kGrpTtl, 99), 7);
  EXPECT_DEBUG_DEATH(slotAt(lines::kDecimal, CellGroup::kCur), "firstGroup");
  EXPECT_DEBUG_DEATH(slotAt(heads::kText, 11), "n <= familyMembers");
  EXPECT_DEBUG_DEATH(slotAt(headings::kCol, 0), "n >= 1");
#ifndef NDEBUG
  // Reads outside the set: only where the assertions stop them.
  EXPECT_DEATH(TotalRow(&set, 0).text(totals::kGrpTtl, 100), "n <= familyMembers");
  EXPECT_DEATH(TotalRow(&set, 2).text(totals::kGroupBy), "row_ < set_->rows.size()");
  set.rows[1].pop_back();
  EXPECT_DEATH(TotalRow(&set, 1).text(totals::kGroupBy), "printedWidth");
#endif
}

}  // namespace
}  // namespace host::report
