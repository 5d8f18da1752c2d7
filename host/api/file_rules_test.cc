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

}  // namespace
}  // namespace host
