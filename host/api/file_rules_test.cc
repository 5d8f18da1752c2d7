// The rules of report file names and destination folders, as typed
// (patterns) and as expanded: a table of values and their faults.
#include "host/file_rules.h"

#include <gtest/gtest.h>

#include <string>

namespace host {
namespace {

TEST(FileRules, PatternsAsTyped) {
  struct Case {
    std::string value;
    bool folder;        // a PRINTDIR, else a FILENAME
    const char* fault;  // "" when taken
  } const cases[] = {
      {"$ORGID_$REPORT_$YEAR_$PERIOD", false, ""},
      {"   ", false, ""},
      {"Statements 2025 ", false, ""},
      {"../x", false, "file name \"../x\" is no plain file name: it holds a path separator"},
      {"$ORGID/../../x", false,
       "file name \"$ORGID/../../x\" is no plain file name: it holds a path separator"},
      {"..x", false, "file name \"..x\" is no plain file name: it holds \"..\""},
      {"-x", false, "file name \"-x\" is no plain file name: it starts with '-' or '.'"},
      {"a\tb", false, "file name \"a\\x09b\" is no plain file name: it holds a control character"},
      {"/srv/statements/$ORGID", true, ""},
      {"", true, ""},
      {"statements", true,
       "destination folder \"statements\" is not absolute (it must start with '/')"},
      {"~/statements", true,
       "destination folder \"~/statements\" is not absolute (it must start with '/')"},
      {"$HOME/statements", true,
       "destination folder \"$HOME/statements\" is not absolute (it must start with '/')"},
      {"C:\\Reports", true,
       "destination folder \"C:\\\\Reports\" is a drive path; give a folder of this system such "
       "as /srv/statements"},
      {"/srv/../etc", true, "destination folder \"/srv/../etc\" holds a \".\" or \"..\" component"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(c.folder ? folderPatternFault(c.value) : fileNamePatternFault(c.value), c.fault);
  }
  // Expanded, a blank folder is no folder.
  EXPECT_EQ(destinationFolderFault(""), "destination folder \"\" is blank");
  EXPECT_EQ(plainFileNameFault(""), "\"\" is no plain file name: it is empty");
}

// The variables a file name pattern may name: the four the runner
// replaces pass, in any place and next to any text; any other "$NAME" is
// named, with the variables a file name takes.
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
