// The printed-field tables of the run reader and Row's reading by name
// (the reading of real views is in tests/report).
#include "run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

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
    for (const char* name : c.inside) {
      EXPECT_NE(std::find(fields.begin(), fields.end(), name), fields.end()) << name;
      EXPECT_TRUE(printedField(name)) << name;
    }
  }
  // The fields a line's wants sees come first.
  const std::vector<std::string> line = printedFields("QX0400");
  for (size_t i = 0; i < std::size(kLineSelectFields); ++i)
    EXPECT_EQ(line[i], kLineSelectFields[i]);
  // Views and fields the engine does not print from: the run key, the
  // currency group's decimals (it takes those of the column), the 100th
  // column, an 11th header line.
  EXPECT_TRUE(printedFields("QX0406").empty());
  for (const char* name : {"SEQNO", "CURDECIMAL", "COLCV", "TEXT11", "PRNTCPG6", ""})
    EXPECT_FALSE(printedField(name)) << name;
}

// A row reads its values by name; a hand-made set may leave a printed
// field out (it reads as blank and 0), a name that is not printed is a
// fault of the caller, and so is a field of another view in a set read from
// a view (both asserted: they stop a build with assertions).
TEST(PrintedFields, RowsReadPrintedFieldsOnly) {
  RowSet set;
  set.index = {{"SECTNO", 0}, {"GROUPBY", 1}};
  set.rows = {{"3", "0000000001"}, {"-12", ""}};
  EXPECT_EQ(Row(&set, 0).integer("SECTNO"), 3);
  EXPECT_EQ(Row(&set, 0).text("GROUPBY"), "0000000001");
  EXPECT_EQ(Row(&set, 1).integer("SECTNO"), -12);
  EXPECT_EQ(Row(&set, 1).text("RECTYPE"), "");
  EXPECT_EQ(Row(&set, 1).integer("RECTYPE"), 0);
  EXPECT_DEBUG_DEATH(Row(&set, 0).text("SEQNO"), "printedField");
  set.checked = true;
  EXPECT_DEBUG_DEATH(Row(&set, 0).text("RECTYPE"), "checked");
}

}  // namespace
}  // namespace host::report
