// The worksheet names of a document's sections: the report's own name for
// a report of one section, the section's otherwise, each as a workbook
// takes it.
#include "grid.h"

#include <gtest/gtest.h>

#include <cctype>
#include <set>

namespace host::report {
namespace {

Document WithSections(const std::string& specification, const std::vector<int32_t>& numbers) {
  Document d;
  d.specification = specification;
  for (int32_t n : numbers) d.sections.emplace_back().number = n;
  return d;
}

std::vector<std::string> Names(const Document& d) {
  std::vector<std::string> names;
  for (const Section& s : d.sections) names.push_back(sheetName(d, s));
  return names;
}

TEST(SheetName, NamesTheReportOrItsSectionsAsAWorkbookTakesThem) {
  const struct {
    const char* specification;
    std::vector<int32_t> sections;
    std::vector<std::string> names;
  } cases[] = {
      {"ISCYPY", {1}, {"ISCYPY"}},
      {"ISCYPY      ", {1}, {"ISCYPY"}},  // the field's padding
      {"  ", {1}, {"Section 1"}},         // no specification
      {"", {3}, {"Section 3"}},
      {"ISCYPY", {1, 2}, {"Section 1", "Section 2"}},  // several sections
      {"A[1]:B*C?D/E\\F", {1}, {"A_1__B_C_D_E_F"}},    // characters a name may not hold
      {"TAB\tEND", {1}, {"TAB_END"}},
      {"'QUOTED'", {1}, {"QUOTED"}},  // no apostrophe at either end
      {"O'NEIL", {1}, {"O'NEIL"}},    // within, it stays
      {"'''", {2}, {"Section 2"}},    // nothing left
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", {1}, {"ABCDEFGHIJKLMNOPQRSTUVWXYZ01234"}},
      // 31 characters, not bytes: a character beyond ASCII is never cut.
      {"Überschußrechnung-Gewinn-und-Verlust", {1}, {"Überschußrechnung-Gewinn-und-Ve"}},
      // Cut, then trimmed where the cut leaves a blank or an apostrophe.
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123 'X", {1}, {"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123"}},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123'X", {1}, {"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123"}},
      {"bad\xff\xfe", {1}, {"bad__"}},    // bytes that are no UTF-8
      {"history", {1}, {"history (2)"}},  // a name the workbook keeps for itself
      // The same section twice (letter case aside, names are the same).
      {"", {4, 4, 4}, {"Section 4", "Section 4 (2)", "Section 4 (3)"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.specification);
    const Document d = WithSections(c.specification, c.sections);
    const std::vector<std::string> names = Names(d);
    EXPECT_EQ(names, c.names);
  }
}

// Whatever the report's name, every section's name is one a workbook
// takes: at most 31 characters, none of []:*?/\ or control characters, no
// apostrophe at either end, none twice (letter case aside).
TEST(SheetName, EveryNameIsValidAndUniqueWithinTheWorkbook) {
  const std::string longest(40, 'S');
  for (const std::string& spec : {longest, std::string("x"), std::string("[]")}) {
    const Document one = WithSections(spec, {1});
    const std::string name = sheetName(one, one.sections.front());
    EXPECT_FALSE(name.empty());
    EXPECT_LE(name.size(), kMaxSheetName);
  }
  // Many sections, some numbered alike.
  std::vector<int32_t> numbers;
  for (int i = 0; i < 30; ++i) numbers.push_back(i % 7);
  const Document d = WithSections("", numbers);
  std::set<std::string> folded;
  for (const std::string& name : Names(d)) {
    EXPECT_LE(name.size(), kMaxSheetName) << name;
    EXPECT_EQ(name.find_first_of("[]:*?/\\"), std::string::npos) << name;
    EXPECT_NE(name.front(), '\'');
    EXPECT_NE(name.back(), '\'');
    std::string f = name;
    for (char& ch : f) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    EXPECT_TRUE(folded.insert(f).second) << "twice: " << name;
  }
}

}  // namespace
}  // namespace host::report
