// Text variables and the checks on expanded names and folders.
#include <gtest/gtest.h>

#include <string>

#include "host/value_text.h"
#include "variables.h"

namespace runner {
namespace {

TEST(ReplaceVariables, FileNameRules) {
  struct Case {
    const char* pattern;
    const char* period;
    const char* want;
  } const kCases[] = {
      {"$ORGID_$REPORT_$YEAR_$PERIOD", "12", "SAMLTD_BALSHEET_2024_12"},
      {"$ORGID_$REPORT_$YEAR_$PERIOD", "3", "SAMLTD_BALSHEET_2024_3"},
      {"$YEAR$YEAR", "3", "20242024"},
      {"$Year-$year", "3", "$Year-$year"},  // exact and case-sensitive
      {"plain", "3", "plain"},
      {"$ORGIDX", "3", "SAMLTDX"},  // a variable inside a longer word
      {"$$ORGID$", "3", "$SAMLTD$"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.pattern);
    EXPECT_EQ(replaceVariables(c.pattern, fileNameRules("SAMLTD", "BALSHEET", "2024", c.period)),
              c.want);
  }
}

// Each rule works on the result of the earlier ones: a value that holds a
// later rule's variable is expanded again; one that holds an earlier
// rule's variable stays.
TEST(ReplaceVariables, LaterRulesSeeEarlierValues) {
  const VariableRules rules = {{"$COMPANY", "Acme $USER"}, {"$USER", "Ann"}, {"$X", "$COMPANY"}};
  EXPECT_EQ(replaceVariables("$COMPANY/$X", rules), "Acme Ann/$COMPANY");
}

TEST(EmailVariables, OrderAndSources) {
  const std::vector<EmailVariable>& v = emailVariables();
  ASSERT_EQ(v.size(), 36u);
  EXPECT_STREQ(v[0].variable, "$TYPE");
  EXPECT_STREQ(v[0].field, "Report Set");
  EXPECT_STREQ(v[1].variable, "$CODE");
  EXPECT_STREQ(v[2].view, "QX0020");
  EXPECT_STREQ(v[10].variable, "$COMPANY_ORGID");
  EXPECT_STREQ(v[30].variable, "$COMPANY_EMAILADDR");
  EXPECT_STREQ(v[31].variable, "$USER_PHONE");
  EXPECT_STREQ(v[35].variable, "$COMPANY_FAX");
  EXPECT_STREQ(v[35].view, "CS0001");
  // Each variable takes its own field, the user's and the company's phone
  // apart.
  VariableRules rules;
  for (const EmailVariable& e : v) rules.emplace_back(e.variable, std::string("<") + e.field + ">");
  EXPECT_EQ(replaceVariables("$USER_EMAIL2 $COMPANY_FAX $GL_FAX $GL_PHONENBR", rules),
            "<EMAIL2> <FAX> <FAX> <PHONENBR>");
}

TEST(PlainFileName, Cases) {
  struct Case {
    std::string name;
    bool ok;
  } const kCases[] = {
      {"SAMINC_MONTHEND_2025_12", true},
      {"x; rm -rf ~", true},  // no shell ever sees it: a plain name
      {"Bilan été", true},    // UTF-8
      {"a/b", false},
      {"a\\b", false},
      {"..", false},
      {".", false},
      {"a..b", false},
      {"../escape", false},
      {".hidden", false},
      {"-x", false},
      {"", false},
      {std::string("a\0b", 3), false},
      {"tab\there", false},
      {"line\nbreak", false},
      {std::string(255, 'a'), true},
      {std::string(256, 'a'), false},
      {"\xC3(", false},  // not UTF-8
      {"del\x7F", false},
      {"next\xC2\x85line", false},  // U+0085, a C1 control
      {"csi\xC2\x9B"
       "2J",
       false},              // U+009B, the terminal's CSI
      {"\xC2\x80", false},  // U+0080, the first C1 control
      {"\xC2\x9F", false},  // U+009F, the last
      {"no\xC2\xA0"
       "break",
       true},                   // U+00A0 is a printable blank
      {"\xC2\xA9 2025", true},  // U+00A9
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::string why;
    EXPECT_EQ(plainFileName(c.name, &why), c.ok) << why;
    if (!c.ok) {
      EXPECT_NE(why.find("is no plain file name"), std::string::npos);
    }
  }
}

// A refusal echoes the name with every control character and every byte
// that is no UTF-8 escaped: nothing raw reaches the terminal.
TEST(PlainFileName, TheRefusalShowsControlsEscaped) {
  struct Case {
    std::string name;
    const char* shown;
  } const kCases[] = {
      {"csi\xC2\x9B"
       "2J",
       "csi\\xC2\\x9B2J"},
      {"next\xC2\x85line", "next\\xC2\\x85line"},
      {"esc\x1B[2J", "esc\\x1B[2J"},
      {std::string("nul\0x", 5), "nul\\x00x"},
      {"del\x7F", "del\\x7F"},
      {"bad\xFF", "bad\\xFF"},
      {"\xC3(", "\\xC3("},
      {"back\\x41\n", "back\\\\x41\\x0A"},                // a backslash doubled
      {"\xC3\xA9t\xC3\xA9\n", "\xC3\xA9t\xC3\xA9\\x0A"},  // printable UTF-8 kept
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.shown);
    std::string why;
    EXPECT_FALSE(plainFileName(c.name, &why));
    EXPECT_EQ(why.substr(0, why.find(" is no plain file name")),
              std::string("\"") + c.shown + "\"");
  }
}

// However long the name or folder, its refusal shows the part it is
// about: the control character, the byte that is no UTF-8, the separator,
// the "..", escaped where it must be.
TEST(Refusals, ALongValueShowsWhatTheRefusalIsAbout) {
  const std::string longName(120, 'n');
  const std::string longFolder = "/" + std::string(150, 'f');
  const VariableRules rules = fileNameRules("SAMINC", "MONTHEND", "2025", "12");
  const VariableRules slashy = fileNameRules("SAM/INC", "MONTHEND", "2025", "12");
  struct Case {
    const char* what;
    std::string value;
    const VariableRules* rules;  // nullptr: a file name, else a folder pattern
    const char* shown;           // what the refusal must hold
    const char* rule;
  } const kCases[] = {
      {"a C1 control at the name's end",
       longName + "\xC2\x9B"
                  "2J",
       nullptr, "\\xC2\\x9B2J\"", "control character"},
      {"an escape in the middle of the name", longName + "\x1B[31m" + longName, nullptr,
       "\\x1B[31m", "control character"},
      {"a byte that is no UTF-8", longName + "\xFF", nullptr, "n\\xFF\"", "not UTF-8"},
      {"a separator far in the name", longName + "/x", nullptr, "n/x\"", "path separator"},
      {"\"..\" far in the name", longName + "..x", nullptr, "n..x\"", "\"..\""},
      {"a C1 control in the folder's last component",
       longFolder + "/\xC2\x9B"
                    "2J",
       &rules, "f/\\xC2\\x9B2J\"", "control character"},
      {"a line break in the folder's middle", longFolder + "/a\nb" + longFolder, &rules,
       "f/a\\x0Ab/f", "control character"},
      {"a byte that is no UTF-8 in the folder", longFolder + "/caf\xE9", &rules, "/caf\\xE9\"",
       "not UTF-8"},
      {"a \"..\" component far in the folder", longFolder + "/../x", &rules, "f/../x\"",
       "component"},
      {"a separator a variable adds far in", longFolder + "/$ORGID/x", &slashy, "f/SAM/INC/x\"",
       "path separator"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    std::string why;
    std::filesystem::path folder;
    const bool ok = c.rules == nullptr ? plainFileName(c.value, &why)
                                       : expandFolder(c.value, *c.rules, &folder, &why);
    EXPECT_FALSE(ok);
    EXPECT_NE(why.find(c.shown), std::string::npos) << why;
    EXPECT_NE(why.find(c.rule), std::string::npos) << why;
    EXPECT_TRUE(host::utf8Valid(why)) << why;
    EXPECT_FALSE(host::hasControlCharacter(why)) << why;
    // Cut to its part, not echoed whole.
    EXPECT_LT(why.size(), 200u) << why;
  }
}

TEST(ExpandFileName, BlankTakesTheDefaultAndValuesCannotEscape) {
  std::string name, why;
  EXPECT_TRUE(expandFileName("   ", fileNameRules("SAMINC", "BSCYPY", "2025", "12"), &name, &why));
  EXPECT_EQ(name, "SAMINC_BSCYPY_2025_12");
  // A value from the database that would make a path is refused.
  EXPECT_FALSE(
      expandFileName("$REPORT", fileNameRules("SAMINC", "../x", "2025", "12"), &name, &why));
  EXPECT_NE(why.find("../x"), std::string::npos);
  EXPECT_FALSE(expandFileName("x_$ORGID", fileNameRules("A/B", "R", "2025", "12"), &name, &why));
}

// A variable the rules do not replace is refused, not kept in the name as
// written; a "$" before no name stays a character of it.
TEST(ExpandFileName, AVariableNoRuleReplacesIsRefused) {
  const VariableRules rules = fileNameRules("SAMINC", "BSCYPY", "2025", "12");
  std::string name = "unchanged", why;
  EXPECT_FALSE(expandFileName("$ORGID_$MONTH", rules, &name, &why));
  EXPECT_EQ(name, "unchanged");
  EXPECT_EQ(why,
            "FILENAME \"$ORGID_$MONTH\" names the variable $MONTH, which a file name does "
            "not take (it takes $ORGID, $REPORT, $YEAR and $PERIOD)");
  EXPECT_TRUE(expandFileName("$ORGID-cost$-$PERIOD", rules, &name, &why)) << why;
  EXPECT_EQ(name, "SAMINC-cost$-12");
}

TEST(ExpandFolder, Cases) {
  const VariableRules rules = fileNameRules("SAMINC", "MONTHEND", "2025", "12");
  const VariableRules slashy = fileNameRules("SAM/../INC", "MONTHEND", "2025", "12");
  const VariableRules dots = fileNameRules("..", "MONTHEND", "2025", "12");
  struct Case {
    const char* pattern;
    const VariableRules* rules;
    const char* want;  // nullptr: refused
  } const kCases[] = {
      {"/srv/statements", &rules, "/srv/statements"},
      {"/srv/statements/", &rules, "/srv/statements"},
      {"/srv/$ORGID/$YEAR", &rules, "/srv/SAMINC/2025"},
      {"/srv/has blank", &rules, "/srv/has blank"},
      {"reports", &rules, nullptr},      // relative
      {"./reports", &rules, nullptr},    // relative
      {"C:\\Reports", &rules, nullptr},  // a drive path
      {"/srv/../etc", &rules, nullptr},
      {"/srv/./x", &rules, nullptr},
      {"/srv/$ORGID", &slashy, nullptr},  // a value adds separators
      {"/srv/$ORGID", &dots, nullptr},    // a value makes ".."
      {"", &rules, nullptr},
      {"/srv/a\nb", &rules, nullptr},
      {"/srv/a\xC2\x85"
       "b",
       &rules, nullptr},  // U+0085
      {"/srv/\xC2\x9B"
       "2J",
       &rules, nullptr},  // U+009B
      {"/srv/caf\xC3\xA9", &rules, "/srv/caf\xC3\xA9"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.pattern);
    std::filesystem::path folder;
    std::string why;
    const bool ok = expandFolder(c.pattern, *c.rules, &folder, &why);
    EXPECT_EQ(ok, c.want != nullptr) << why;
    if (ok && c.want != nullptr) {
      EXPECT_EQ(folder.string(), c.want);
    }
    if (!ok) {
      EXPECT_NE(why.find("destination folder"), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace runner
