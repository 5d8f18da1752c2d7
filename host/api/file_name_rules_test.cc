// The variables a file name pattern may name: the four the runner
// replaces pass, in any place and next to any text; any other "$NAME" is
// named, with the variables a file name takes.
#include "host/file_name_rules.h"

#include <gtest/gtest.h>

#include <string>

namespace host {
namespace {

TEST(FileNameRules, AVariableAFileNameDoesNotTakeIsNamed) {
  const std::string takes =
      ", which a file name does not take (it takes $ORGID, $REPORT, $YEAR "
      "and $PERIOD)";
  struct Case {
    const char* pattern;
    std::string want;
  } const cases[] = {
      {"$ORGID_$REPORT_$YEAR_$PERIOD", ""},
      {"statements-$YEAR$PERIOD", ""},
      {"", ""},
      // "$" before no letter is a character of the name.
      {"x;touch pwned $(id)", ""},
      {"cost$", ""},
      {"$1", ""},
      {"$ORGID_$MONTH", "FILENAME \"$ORGID_$MONTH\" names the variable $MONTH" + takes},
      // Exact, as the replacement is: a lower-case name is none of them.
      {"$year", "FILENAME \"$year\" names the variable $year" + takes},
      {"$_X9-$YEAR", "FILENAME \"$_X9-$YEAR\" names the variable $_X9" + takes},
      // A variable followed by letters is the variable and the letters, as
      // the replacement reads it.
      {"$ORGID$REPORTS", ""},
      // The first unknown one, after known ones.
      {"$ORGID-$Org-$FOO", "FILENAME \"$ORGID-$Org-$FOO\" names the variable $Org" + takes},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    EXPECT_EQ(fileNameVariableFault(c.pattern), c.want);
  }
}

// A long pattern is shown around the variable it names.
TEST(FileNameRules, ALongPatternIsShownAroundTheVariable) {
  const std::string pattern = std::string(90, 'a') + "$MONTH";
  const std::string fault = fileNameVariableFault(pattern);
  EXPECT_NE(fault.find("$MONTH\" names the variable $MONTH"), std::string::npos) << fault;
  EXPECT_NE(fault.find("\"..."), std::string::npos) << fault;
}

}  // namespace
}  // namespace host
