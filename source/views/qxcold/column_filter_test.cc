// The account filter of a column: the exact texts, and values that hold a
// quote, a wildcard or a blank.
#include "column_filter.h"

#include <gtest/gtest.h>

namespace qxcold {
namespace {

TEST(ColumnFilter, ExactTexts) {
  struct Case {
    ColumnSegments c;
    const char* filter;
  };
  const Case cases[] = {
      {{0, "000002", 0, "200", ""}, ""},  // no segment selection
      {{2, "000002", 0, "200", ""}, ""},  // not a selection either
      {{1, "000002", 0, "200", ""}, "(ACSEGVAL02 = \"200\")"},
      {{1, "2", 0, "200   ", ""}, "(ACSEGVAL02 = \"200\")"},
      {{1, "  10  ", 0, "X", ""}, "(ACSEGVAL10 = \"X\")"},
      {{1, "000003", 1, "10", "30"}, "(ACSEGVAL03 >= \"10\" AND ACSEGVAL03 <= \"30\")"},
      {{1, "000003", 1, "10", ""}, "(ACSEGVAL03 >= \"10\")"},
      {{1, "000003", 1, "", "30"}, "(ACSEGVAL03 >= \"\" AND ACSEGVAL03 <= \"30\")"},
      {{1, "000001", 0, "", ""}, "(ACSEGVAL01 = \"\")"},
      {{1, "", 0, "200", ""}, ""},  // no segment named
      {{1, "000011", 0, "200", ""}, ""},
      {{1, "0", 0, "200", ""}, ""},
      {{1, "A2", 0, "200", ""}, ""},
      // Values are constants, whatever they hold.
      {{1, "2", 0, "2\" OR ACCTID != \"", ""}, "(ACSEGVAL02 = \"2\"\" OR ACCTID != \"\"\")"},
      {{1, "2", 1, "1%", "9_ 9"}, "(ACSEGVAL02 >= \"1%\" AND ACSEGVAL02 <= \"9_ 9\")"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.c.segNo + " " + c.c.from + " " + c.c.to);
    EXPECT_EQ(coldColumnFilter(c.c), c.filter);
  }
}

TEST(ColumnFilter, SegmentNumbers) {
  struct Case {
    const char* segNo;
    int n;
  };
  const Case cases[] = {{"000001", 1}, {"10", 10}, {" 7 ", 7}, {"000010", 10}, {"11", 0},
                        {"", 0},       {"0", 0},   {"-1", 0},  {"1 2", 0},     {"99999999999", 0}};
  for (const Case& c : cases) EXPECT_EQ(coldSegmentNumber(c.segNo), c.n) << c.segNo;
}

// A filter whose constants fit the account's 15-character segment fields
// has no fault; one that does not is named in the filter compiler's words,
// by the segment field it compares with.
TEST(ColumnFilter, FaultOfAValueLongerThanTheSegmentField) {
  const std::string fits(15, '9'), longer(16, '9');
  const std::string fault = "the constant \"" + longer +
                            "\" does not fit field ACSEGVAL%s, which takes at most 15 characters";
  const auto named = [&](const char* segment) {
    std::string f = fault;
    return f.replace(f.find("%s"), 2, segment);
  };
  struct Case {
    ColumnSegments c;
    std::string fault;
  };
  const Case cases[] = {
      {{1, "2", 0, fits, ""}, ""},
      {{1, "2", 0, fits + "   ", ""}, ""},
      {{1, "2", 0, longer, ""}, named("02")},
      {{1, "10", 1, "1", longer}, named("10")},
      {{1, "3", 1, longer, fits}, named("03")},
      {{1, "2", 0, "1", longer}, ""},  // ACCTSEGTO outside a range is no constant
      {{0, "2", 0, longer, ""}, ""},   // no segment selection, no filter
      {{1, "2", 0, "2\" OR A != \"", ""}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.c.segNo + " " + c.c.from + " " + c.c.to);
    EXPECT_EQ(coldColumnFilterFault(c.c), c.fault);
  }
}

}  // namespace
}  // namespace qxcold
