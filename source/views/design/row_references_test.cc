// What the rows of a set name among themselves, checked over the set.
#include "design/row_references.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qxdesign::rowd {
namespace {

RowRefs Row(const std::string& id, int16_t type) {
  RowRefs r;
  r.rowId = id;
  r.type = type;
  return r;
}

// A set of a title, two fiscal rows, a calculation and a base row; each
// case changes one name and expects the first refusal, or none.
TEST(RowReferences, EachNameIsCheckedAsTheRowViewChecksIt) {
  constexpr int16_t kTitle = 3;
  struct Case {
    const char* what;
    void (*change)(std::vector<RowRefs>&);
    bool passes;
    size_t row;
    const char* field;
    const char* value;
    const char* words;
  };
  const Case cases[] = {
      {"the set as it is", [](std::vector<RowRefs>&) {}, true, 0, "", "", ""},
      {"a row that is not there", [](std::vector<RowRefs>& s) { s[3].rows[4] = "999"; }, false, 3,
       "ROW5", "999", "Invalid input. Calculation Row 999 does not exist."},
      {"itself", [](std::vector<RowRefs>& s) { s[3].rows[0] = "130 "; }, false, 3, "ROW1", "130",
       "Invalid Input. Calculation Row can not be the current row."},
      {"a range end that is not there", [](std::vector<RowRefs>& s) { s[3].rowTo = "X"; }, false, 3,
       "ROWTO", "X", "Invalid input. Calculation Row X does not exist."},
      {"a title row from a calculation", [](std::vector<RowRefs>& s) { s[3].rowFrom = "100"; },
       true, 0, "", "", ""},
      {"a base row that is not there", [](std::vector<RowRefs>& s) { s[4].baseRow = "7"; }, false,
       4, "BASEROW", "7", "Invalid Input. Base Row 7 does not exist."},
      {"a title as base row", [](std::vector<RowRefs>& s) { s[4].baseRow = "100"; }, false, 4,
       "BASEROW", "100", "Invalid Input. Base Row must be of type Fiscal Data or Calculation."},
      {"the base row itself", [](std::vector<RowRefs>& s) { s[4].baseRow = "140"; }, false, 4,
       "BASEROW", "140", "Invalid Input. Base Row can not be the current row."},
      {"names a fiscal row holds are not its own",
       [](std::vector<RowRefs>& s) { s[1].rows[0] = "999", s[1].baseRow = "999"; }, true, 0, "", "",
       ""},
      {"the first refused row of the set",
       [](std::vector<RowRefs>& s) { s[3].rows[9] = "A", s[4].baseRow = "B"; }, false, 3, "ROW10",
       "A", "Invalid input. Calculation Row A does not exist."},
  };
  for (const Case& c : cases) {
    std::vector<RowRefs> set = {Row("100", kTitle), Row("110", kTypeFiscal),
                                Row("120", kTypeFiscal), Row("130", kTypeCalc),
                                Row("140", kTypeBase)};
    set[3].rows[0] = "110";
    set[3].rows[1] = "120";
    set[4].baseRow = "130";
    c.change(set);
    RowRefFault fault;
    EXPECT_EQ(CheckRowReferences(set, &fault), c.passes) << c.what;
    if (c.passes) continue;
    EXPECT_EQ(fault.row, c.row) << c.what;
    EXPECT_EQ(fault.field, c.field) << c.what;
    EXPECT_EQ(fault.value, c.value) << c.what;
    EXPECT_EQ(fault.words, c.words) << c.what;
  }
}

}  // namespace
}  // namespace qxdesign::rowd
