// Column letter codes: the spreadsheet numbering and what is not a code.
#include "design/column_codes.h"

#include <gtest/gtest.h>

namespace qxdesign {
namespace {

TEST(ColumnCodes, NamesAtTheBoundaries) {
  struct Case {
    int n;
    const char* name;
  };
  // The cases sit on each carry of the letters (Z to AA, AZ to BA, BZ to CA) and at both ends of
  // the range. Numbers outside 1..99 must give an empty name.
  const Case cases[] = {{1, "A"},   {26, "Z"},  {27, "AA"}, {52, "AZ"}, {53, "BA"}, {78, "BZ"},
                        {79, "CA"}, {99, "CU"}, {0, ""},    {100, ""},  {-1, ""}};
  for (const Case& c : cases) {
    EXPECT_EQ(ColumnName(c.n), c.name) << c.n;
    // The code field keeps its three characters even when the name is empty, because ColumnCode
    // pads the empty name with blanks.
    EXPECT_EQ(ColumnCode(c.n).size(), 3u) << c.n;
  }
}

TEST(ColumnCodes, EveryColumnRoundTrips) {
  for (int n = 1; n <= kMaxColumns; ++n) {
    // Both the blank-padded field and the bare name must parse back to the same number, so
    // trailing padding never changes a column.
    EXPECT_EQ(ColumnNumber(ColumnCode(n)), n) << n;
    EXPECT_EQ(ColumnNumber(ColumnName(n)), n) << n;
  }
}

TEST(ColumnCodes, NumbersOfGoodAndMalformedCodes) {
  struct Case {
    std::string code;
    int number;
  };
  // A NUL-padded code counts as trailing padding. A leading blank, an embedded blank, lower case,
  // digits, four letters and a three-letter code past CU are refused.
  const Case cases[] = {
      {"   ", 0},
      {"", 0},
      {std::string("AB\0", 3), 28},
      {"CU ", 99},
      {"CV ", kNotAColumn},
      {"ZZ ", kNotAColumn},
      {"a  ", kNotAColumn},
      {"A1 ", kNotAColumn},
      {"1  ", kNotAColumn},
      {"A B", kNotAColumn},
      {" A ", kNotAColumn},
      {"AAAA", kNotAColumn},
      {"AAA", kNotAColumn},
  };
  for (const Case& c : cases) EXPECT_EQ(ColumnNumber(c.code), c.number) << "'" << c.code << "'";
}

}  // namespace
}  // namespace qxdesign
