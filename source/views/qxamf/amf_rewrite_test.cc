// The optional-field rewrite of account filters, case by case.
#include "amf_rewrite.h"

#include <gtest/gtest.h>

#include <string>

namespace qxamf {
namespace {

// `why` labels each failure message; `expected` is the whole text after the rewrite.
struct Case {
  const char* why;
  OptionalFields fields;
  std::string filter;
  std::string expected;
};

TEST(AmfRewriteTest, NamesBecomeTheirPlacesInTheLocationsOrder) {
  // The account names are blank-padded to 12 characters and the transaction name is shorter, so
  // both stored forms are covered. The account places are 1 to 3, and JOBNO is transaction place
  // 1.
  const OptionalFields three = {{"COSTCTR     ", "PROJECT     ", "REGION      "}, {"JOBNO"}};
  const Case cases[] = {
      {"the third account field", three, "A.REGION = \"EAST\"", "A~FLD00003 = \"EAST\""},
      {"the first", three, "A.COSTCTR = \"100\"", "A~FLD00001 = \"100\""},
      {"every occurrence, left to right", three, "A.PROJECT = \"P1\" OR A.PROJECT = \"P2\"",
       "A~FLD00002 = \"P1\" OR A~FLD00002 = \"P2\""},
      {"transaction fields count from 1 again", three, "A.PROJECT = \"P1\" AND T.JOBNO = \"J7\"",
       "A~FLD00002 = \"P1\" AND T~FLD00001 = \"J7\""},
      {"T. names an account field not", three, "T.REGION = \"EAST\"", "T.REGION = \"EAST\""},
      {"A. names a transaction field not", three, "A.JOBNO = \"J\"", "A.JOBNO = \"J\""},
      {"no optional field", three, "ACCTID >= \"1000\" AND ACTIVESW = 1",
       "ACCTID >= \"1000\" AND ACTIVESW = 1"},
      // A plain substring match: the shorter name comes first in the
      // locations' key order and also matches inside the longer one.
      {"a name that begins a longer one",
       {{"REG", "REGION"}, {}},
       "A.REGION = \"EAST\"",
       "A~FLD00001ION = \"EAST\""},
      {"the longer name first in the order",
       {{"REGION", "REG"}, {}},
       "A.REGION = \"E\" AND A.REG = \"W\"",
       "A~FLD00001 = \"E\" AND A~FLD00002 = \"W\""},
      {"inside a longer word", three, "XA.REGION = \"E\"", "XA~FLD00003 = \"E\""},
      {"a quoted constant is the user's value", three, "ACCTDESC = \"A.REGION\"",
       "ACCTDESC = \"A.REGION\""},
      {"a doubled quote does not end the constant", three,
       "ACCTDESC = \"say \"\"A.REGION\"\"\" AND A.REGION = \"E\"",
       "ACCTDESC = \"say \"\"A.REGION\"\"\" AND A~FLD00003 = \"E\""},
      {"a blank name matches nothing",
       {{"            ", "REGION"}, {}},
       "A.X = \"1\" AND A.REGION = \"2\"",
       "A.X = \"1\" AND A~FLD00002 = \"2\""},
      {"no locations", {}, "A.REGION = \"E\"", "A.REGION = \"E\""},
  };
  // Every case works on its own copy of the filter and expects VIEW_OK; only the text differs.
  for (const Case& c : cases) {
    std::string text = c.filter;
    EXPECT_EQ(RewriteOptionalFields(c.fields, &text), host::VIEW_OK) << c.why;
    EXPECT_EQ(text, c.expected) << c.why;
  }
}

// "A.AB" (4 characters) becomes "A~FLD00001" (10): each occurrence adds 6.
std::string Repeated(const std::string& unit, size_t times, size_t pad) {
  // The padding blanks come first, then the units, so the length is pad plus 7 times `times`.
  std::string s(pad, ' ');
  for (size_t i = 0; i < times; ++i) s += unit;
  return s;
}

TEST(AmfRewriteTest, TheTextHoldsAtMost512Characters) {
  // AB is account place 1, CD account place 2 and EF transaction place 1; only AB and CD appear
  // after "A." in these filters.
  const OptionalFields fields = {{"AB", "CD"}, {"EF"}};
  const std::string unit = "A.AB=1 ";  // 7 characters, 13 after the rewrite
  struct Limit {
    const char* why;
    std::string filter;
    host::Status status;
    std::string expected;
  };
  // 39 units grow by 6 each, to 39 × 13 = 507 characters, plus 5 blanks of padding, which gives
  // exactly 512 after the rewrite.
  const std::string exact = Repeated(unit, 39, 512 - 39 * 13);  // 512 after the rewrite
  // Six blanks of padding give 513 after the rewrite, so the AB pass is refused and the text is
  // returned unchanged.
  const std::string over = Repeated(unit, 39, 512 - 39 * 13 + 1);
  std::string exactDone = std::string(512 - 39 * 13, ' ');
  for (int i = 0; i < 39; ++i) exactDone += "A~FLD00001=1 ";
  const std::string tooLongAlready(600, 'X');
  // The first name fits, the second would pass the limit: the text keeps
  // the first name's replacements and nothing after.
  const std::string second = "A.AB=1 " + std::string(480, ' ') + "A.CD=1 A.CD=1 T.EF";
  // The text starts at 7 + 480 + 18 = 505 characters. AB's one replacement makes 511, and CD's two
  // would add 12 to reach 523, so CD is refused. T.EF is never looked at, because the transaction
  // pass does not run.
  const std::string secondDone = "A~FLD00001=1 " + std::string(480, ' ') + "A.CD=1 A.CD=1 T.EF";
  const Limit cases[] = {
      {"exactly 512 after the rewrite", exact, host::VIEW_OK, exactDone},
      {"one more", over, host::VIEW_BAD_SIZE, over},
      {"a long text without optional fields", tooLongAlready, host::VIEW_OK, tooLongAlready},
      {"stops at the name that overflows", second, host::VIEW_BAD_SIZE, secondDone},
  };
  // A check of the arithmetic: 5 blanks plus 39 × 13 characters equals 512.
  ASSERT_EQ(exactDone.size(), 512u);
  for (const Limit& c : cases) {
    std::string text = c.filter;
    EXPECT_EQ(RewriteOptionalFields(fields, &text), c.status) << c.why;
    EXPECT_EQ(text, c.expected) << c.why;
  }
}

}  // namespace
}  // namespace qxamf
