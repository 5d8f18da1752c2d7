// Column insert and delete: the lines move, every reference follows its
// column, and what cannot follow is refused.
#include "column_shift.h"

#include <gtest/gtest.h>

#include "design/column_messages.h"
#include "design/column_testing.h"

namespace qxcolh {

using namespace qxdesign::cold;  // column lines, their order and messages

using qxdesign::ColumnName;
using qxdesign::ColumnNumber;
using qxdesign::kMaxColumns;

namespace {

using namespace qxdesign::cold::testing;

// The lines of a result as "COLID:refs|formula" texts, blank references
// left out, for comparisons that show what moved.
std::vector<std::string> Show(const std::vector<ColumnLine>& lines) {
  std::vector<std::string> out;
  for (const ColumnLine& l : lines) {
    // ColumnName(ColumnNumber(...)) turns a padded stored code such as "B  " into "B", so the
    // expected texts need no padding.
    std::string s = ColumnName(ColumnNumber(l.colId)) + ":";
    for (int i = 0; i < kRefCount; ++i) {
      // A blank reference has number 0 and is left out. Each kept one shows its index in refs: in
      // the expectations below, 0 is the first heading span, 10 and up are operands, and 24 and 25
      // are a range's ends.
      if (ColumnNumber(l.refs[i]) == 0) continue;
      s += std::to_string(i) + "=" + ColumnName(ColumnNumber(l.refs[i])) + " ";
    }
    if (!l.formula.empty()) s += "|" + l.formula;
    out.push_back(s);
  }
  return out;
}

ColumnLine WithSpan(ColumnLine l, int line, const std::string& to) {
  l.refs[kRefHdrTo1 + line - 1] = Pad(to);
  return l;
}

struct ShiftCase {
  const char* name;
  bool insert;
  std::string at;
  std::vector<ColumnLine> lines;
  std::vector<std::string> after;  // Show() of the result when accepted
  // 0 marks an accepted case; `after` is only compared when the result is ok.
  int32_t message;                 // when refused
  std::vector<std::string> args;
};

TEST(ColumnShift, TableOfInsertsAndDeletes) {
  // Worked example for the first case: after deleting B, C becomes B and D becomes C. C's operands
  // A,C become A,B. E becomes D, and its {COLD} becomes {COLC}. For the span case: A (column 1,
  // before n-1=2) has its span cut back to B, while B's span, which would end at its own column,
  // turns blank.
  const ShiftCase cases[] = {
      {"delete B of A,B,C,D: later columns and their references move down",
       false,
       "B",
       {Amount("A"), Amount("B"), Amount("C"), Sum("D", {"A", "C"}),
        Formula("E", "{COLD} - {COLA}")},
       {"A:", "B:", "C:10=A 11=B ", "D:|{COLC} - {COLA}"},
       0,
       {}},
      {"delete refused while an operand names the column",
       false,
       "B",
       {Amount("A"), Amount("B"), Sum("C", {"A", "B"})},
       {},
       kMsgColumnReferenced,
       {"B", "C"}},
      {"delete refused while a percentage base names the column",
       false,
       "A",
       {Amount("A"), Amount("B"), Percent("C", "B", "A")},
       {},
       kMsgColumnReferenced,
       {"A", "C"}},
      {"delete refused while a formula names the column",
       false,
       "A",
       {Amount("A"), Formula("B", "2 * {COLA}")},
       {},
       kMsgColumnReferenced,
       {"A", "B"}},
      {"delete refused while a range consists of the column alone",
       false,
       "B",
       {Amount("A"), Amount("B"), Range("C", "B", "B")},
       {},
       kMsgColumnReferenced,
       {"B", "C"}},
      {"a range ending at the deleted column ends one column earlier",
       false,
       "C",
       {Amount("A"), Amount("B"), Amount("C"), Range("D", "A", "C")},
       {"A:", "B:", "C:24=A 25=B "},
       0,
       {}},
      {"a range starting at the deleted column starts at the next one",
       false,
       "A",
       {Amount("A"), Amount("B"), Amount("C"), Range("D", "A", "C")},
       {"A:", "B:", "C:24=A 25=B "},
       0,
       {}},
      {"a heading span ending at the deleted column ends one column earlier",
       false,
       "C",
       {WithSpan(Amount("A"), 1, "C"), WithSpan(Amount("B"), 2, "C"), Amount("C"), Amount("D")},
       {"A:0=B ", "B:", "C:"},
       0,
       {}},
      {"delete of a column the set does not have",
       false,
       "E",
       {Amount("A"), Amount("B")},
       {},
       kMsgNoSuchColumn,
       {"E"}},
      {"insert at B of A,B,C: B and C move up, references follow",
       true,
       "B",
       {Amount("A"), Amount("B"), Amount("C"), Sum("D", {"A", "B", "C"}),
        Formula("E", "{COLB}+{COLZ}")},
       {"A:", "C:", "D:", "E:10=A 11=C 12=D ", "F:|{COLC}+{COLAA}"},
       0,
       {}},
      {"insert inside a range widens it",
       true,
       "B",
       {Amount("A"), Amount("B"), Range("C", "A", "B")},
       {"A:", "C:", "D:24=A 25=C "},
       0,
       {}},
      {"insert after every column moves nothing",
       true,
       "D",
       {Amount("A"), Sum("B", {"A"})},
       {"A:", "B:10=A "},
       0,
       {}},
      {"insert into a set that has its last column",
       true,
       "A",
       {Amount("A"), Amount("CU")},
       {},
       kMsgSetFull,
       {"CU"}},
      {"insert while a reference names the last column",
       true,
       "B",
       {Amount("A"), Formula("B", "{COLCU}")},
       {},
       kMsgRefersToLast,
       {"B", "CU"}},
  };
  for (const ShiftCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The same table drives both functions; `insert` chooses which one each case calls.
    const ShiftResult r = c.insert ? InsertColumn(c.lines, c.at) : DeleteColumn(c.lines, c.at);
    EXPECT_EQ(r.ok, c.message == 0);
    EXPECT_EQ(r.message, c.message);
    // Args are compared on accepted cases too, where they must stay empty.
    EXPECT_EQ(r.args, c.args);
    if (r.ok) {
      EXPECT_EQ(Show(r.lines), c.after);
    }
  }
}

TEST(ColumnShift, MalformedColumnCodesAreRefused) {
  const std::vector<ColumnLine> lines = {Amount("A"), Amount("B")};
  // Each string fails ColumnNumber: blank, lower-case, digits, a code past CU, or an embedded
  // blank. Both commands refuse before looking at the lines, so the result carries no lines.
  for (const char* at : {"", "   ", "a", "1", "ZZ", "CV", "A B"}) {
    for (bool insert : {true, false}) {
      SCOPED_TRACE(std::string(insert ? "insert at '" : "delete '") + at + "'");
      const ShiftResult r = insert ? InsertColumn(lines, at) : DeleteColumn(lines, at);
      EXPECT_FALSE(r.ok);
      EXPECT_EQ(r.message, kMsgBadColumnId);
      EXPECT_TRUE(r.lines.empty());
    }
  }
}

TEST(ColumnShift, MalformedReferencesAreRefusedNotMoved) {
  const std::vector<ColumnLine> badOperand = {Amount("A"), Sum("B", {"a"})};
  const std::vector<ColumnLine> badToken = {Amount("A"), Formula("B", "{COLZZ}")};
  // A lower-case operand and a {COLZZ} placeholder both fail CheckCodes, which insert and delete
  // run first.
  for (const auto* lines : {&badOperand, &badToken}) {
    EXPECT_EQ(InsertColumn(*lines, "A").message, kMsgNotAColumnCode);
    EXPECT_EQ(DeleteColumn(*lines, "A").message, kMsgNotAColumnCode);
  }
}

TEST(ColumnShift, InsertIntoNinetyEightColumnsFillsTheLastCode) {
  std::vector<ColumnLine> lines;
  // Columns A..CS hold 97 amounts and CT names A, which leaves CU as the only free code.
  for (int n = 1; n < kMaxColumns - 1; ++n) lines.push_back(Amount(ColumnName(n)));
  lines.push_back(Sum(ColumnName(kMaxColumns - 1), {"A"}));  // CT = A
  const ShiftResult r = InsertColumn(lines, "A");
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_EQ(ColumnNumber(r.lines.back().colId), kMaxColumns);
  // Inserting at A moves CT to CU and its operand A to B. The stored code is padded to three
  // characters.
  EXPECT_EQ(r.lines.back().refs[kRefCol1], "B  ");
  // A second insert now has no room.
  EXPECT_EQ(InsertColumn(r.lines, "A").message, kMsgSetFull);
}

TEST(ColumnShift, AFormulaThatWouldOutgrowItsFieldIsRefused) {
  // 170 placeholders of column Z plus filler: 1024 characters exactly;
  // each grows by one character when Z becomes AA.
  std::string formula;
  while (formula.size() + 6 <= kFormulaWidth) formula += "{COLZ}";
  // 170 placeholders take 1020 characters; blanks pad the formula to exactly 1024.
  formula.resize(kFormulaWidth, ' ');
  std::vector<ColumnLine> lines = {Amount("A"), Amount("Z"), Formula("B", formula)};
  // Z (26) becomes AA (27), so each placeholder grows by one character and the formula passes
  // kFormulaWidth.
  const ShiftResult r = InsertColumn(lines, "A");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.message, kMsgFormulaTooLong);
  // The formula line B has moved to C, and the refusal names its new code.
  EXPECT_EQ(r.args, std::vector<std::string>{"C"});
}

}  // namespace
}  // namespace qxcolh
