// The column commands of QX0120 through the runtime, on a column set
// header composed with its lines (QX0121) in a company of a temporary
// data directory (colh_process_testing.h): column insert and delete with
// their references, the deletion of empty columns, commands refused or
// failing part-way that change nothing, unsaved changes a command neither
// loses nor saves, and the copy of a set with its lines.
#include <gtest/gtest.h>

#include "colh_process_testing.h"

namespace qxcolh {
namespace {

using namespace process_testing;

TEST_F(ColhProcessTest, InsertAndDeleteMoveTheColumnsWithTheirReferences) {
  struct Case {
    const char* name;
    std::vector<Col> set;
    int16_t cmd;
    const char* at;
    std::vector<std::string> after;
  };
  const Case cases[] = {
      {"insert at B",
       kFour,
       kCmdInsertColumn,
       "B",
       {"A:1", "C:1", "D:9:0:A,C", "E:9:4::{COLD}*2+{COLC}"}},
      {"insert at the end",
       kFour,
       kCmdInsertColumn,
       "E",
       {"A:1", "B:1", "C:9:0:A,B", "D:9:4::{COLC}*2+{COLB}"}},
      {"delete an unreferenced column",
       {{"A", 1}, {"B", 1}, {"C", 1}, {"D", 9, 0, {"A", "C"}}},
       kCmdDeleteColumn,
       "B",
       {"A:1", "B:1", "C:9:0:A,B"}},
      {"delete the formula column", kFour, kCmdDeleteColumn, "D", {"A:1", "B:1", "C:9:0:A,B"}},
      // Line C, moved to D, names B; line B then moves to C naming D while
      // the old B still names C: the moves pass through a circle the set
      // never has. (C is typed before B, which names it.)
      {"insert before forward references",
       {{"A", 1}, {"C", 9, 4, {}, "{COLA}"}, {"B", 9, 4, {}, "{COLC}"}},
       kCmdInsertColumn,
       "A",
       {"B:1", "C:9:4::{COLD}", "D:9:4::{COLB}"}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string id = "SET" + std::to_string(++n);
    Store(id, c.set);
    Read(id);
    EXPECT_EQ(Command(c.cmd, c.at), 0) << ::testing::PrintToString(Messages());
    Read(id);
    EXPECT_EQ(Lines(), c.after);
  }
}

TEST_F(ColhProcessTest, DeletingTheEmptyColumnsKeepsTheOtherCodes) {
  struct Case {
    const char* name;
    std::vector<Col> set;
    host::Status status;
    std::vector<std::string> after;  // empty: as before
    std::string message = "";
    const char* order = "";  // the calculation order of the set afterwards
  };
  const Case cases[] = {
      {"two spacers",
       {{"A", 1}, {"B", 0}, {"C", 1}, {"D", 0}, {"E", 9, 0, {"A", "C"}}},
       0,
       {"A:1", "C:1", "E:9:0:A,C"},
       "",
       "C,A,E"},
      {"a formula and a range follow",
       {{"A", 1},
        {"B", 0},
        {"C", 1},
        {"D", 9, 4, {}, "{COLC}-{COLA}"},
        {"E", 9, 1, RangeOf("A", "D")}},
       0,
       {"A:1", "C:1", "D:9:4::{COLC}-{COLA}", "E:9:1:A,D"},
       "",
       "C,A,D,E"},
      {"a range ending at an empty column covers the columns left",
       {{"A", 1}, {"B", 1}, {"C", 0}, {"D", 9, 1, RangeOf("A", "C")}},
       0,
       {"A:1", "B:1", "D:9:1:A,C"},
       "",
       "B,A,D"},
      {"a spacer at the end and at the start", {{"A", 0}, {"B", 1}, {"C", 0}}, 0, {"B:1"}},
      {"what an empty column names does not keep it",
       {{"A", 1}, {"B", 0, 0, {"C"}}, {"C", 1}},
       0,
       {"A:1", "C:1"}},
      {"a column with a heading is not empty",
       {{"A", 1}, {"B", 0, 0, {}, "", "Notes"}, {"C", 9, 0, {"A"}}},
       0,
       {},
       "",
       "A,C"},
      {"no empty column", {{"A", 1}, {"B", 9, 0, {"A"}}}, 0, {}, "", "A,B"},
      {"a calculation naming an empty column",
       {{"A", 1}, {"B", 0}, {"C", 9, 0, {"A", "B"}}},
       host::VIEW_CHECK_FAILED,
       {},
       Text(kMsgColumnReferenced, "B", "C")},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string id = "EMP" + std::to_string(++n);
    Store(id, c.set);
    Read(id);
    const std::vector<std::string> before = Lines();
    EXPECT_EQ(Command(kCmdDeleteEmpty, ""), c.status);
    const auto messages = Messages();
    if (c.message.empty()) EXPECT_TRUE(messages.empty()) << ::testing::PrintToString(messages);
    else EXPECT_EQ(messages, std::vector<std::string>{c.message});
    Read(id);
    EXPECT_EQ(Lines(), c.after.empty() ? before : c.after);
    if (c.status != 0) continue;
    EXPECT_EQ(Command(kCmdCalcOrder, ""), 0) << ::testing::PrintToString(Messages());
    EXPECT_EQ(TopoSort(hr_, h_), c.order);
  }
}

TEST_F(ColhProcessTest, RefusedCommandsChangeNothing) {
  struct Case {
    const char* name;
    int16_t cmd;
    const char* at;
    std::string message;
  };
  const Case cases[] = {
      {"delete a referenced column", kCmdDeleteColumn, "C", Text(kMsgColumnReferenced, "C", "D")},
      {"delete a missing column", kCmdDeleteColumn, "F", Text(kMsgNoSuchColumn, "F")},
      {"insert at a blank code", kCmdInsertColumn, "", ""},
      {"insert just past CU", kCmdInsertColumn, "CV", ""},
      {"insert past CU", kCmdInsertColumn, "ZZ", ""},
      {"delete a blank code", kCmdDeleteColumn, "", ""},
  };
  Store("SET", kFour);
  Read("SET");
  const std::vector<std::string> before = Lines();
  ASSERT_EQ(before.size(), 4u);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Read("SET");
    EXPECT_EQ(Command(c.cmd, c.at), host::VIEW_CHECK_FAILED);
    const auto messages = Messages();
    ASSERT_EQ(messages.size(), 1u) << ::testing::PrintToString(messages);
    if (!c.message.empty()) {
      EXPECT_EQ(messages[0], c.message);
    }
    Read("SET");
    EXPECT_EQ(Lines(), before);
  }
}

TEST_F(ColhProcessTest, InsertIntoAFullSetIsRefused) {
  std::vector<Col> full;
  for (const char* id : {"A", "B", "CU"}) full.push_back({id, 1});
  Store("FULL", full);
  Read("FULL");
  EXPECT_EQ(Command(kCmdInsertColumn, "B"), host::VIEW_CHECK_FAILED);
  EXPECT_EQ(Messages().size(), 1u);
  Read("FULL");
  EXPECT_EQ(Lines(), (std::vector<std::string>{"A:1", "B:1", "CU:1"}));
}

TEST_F(ColhProcessTest, UnsavedChangesAreNeitherLostNorSavedByACommand) {
  Store("SET", kFour);
  Read("SET");
  ASSERT_EQ(PutText(hr_, h_, kDesc, "Edited"), 0);
  // Insert and delete are refused while the edit is unsaved; the default
  // command (every predefined set is there) changes nothing.
  EXPECT_EQ(Command(kCmdInsertColumn, "B"), host::VIEW_CHECK_FAILED);
  EXPECT_EQ(Messages(), std::vector<std::string>{Text(kMsgUnsavedChanges, "SET")});
  EXPECT_EQ(Command(kCmdDeleteEmpty, ""), host::VIEW_CHECK_FAILED);
  EXPECT_EQ(Messages(), std::vector<std::string>{Text(kMsgUnsavedChanges, "SET")});
  EXPECT_EQ(Command(0, ""), 0);
  EXPECT_TRUE(Messages().empty());
  std::string desc(60, ' ');
  ASSERT_EQ(host::viewGet(hr_, h_, kDesc, desc.data(), 60), 0);
  EXPECT_EQ(Trim(desc), "Edited");
  int32_t dirty = 0;
  ASSERT_EQ(host::viewDirty(hr_, h_, &dirty), 0);
  EXPECT_EQ(dirty, 1);
  // The same with an unsaved line.
  Read("SET");
  ASSERT_EQ(host::viewInit(dr_, d_), 0);
  ASSERT_EQ(PutText(dr_, d_, qxdesign::cold::kColId, "F"), 0);
  ASSERT_EQ(host::viewInsert(dr_, d_), 0);
  EXPECT_EQ(Command(kCmdDeleteColumn, "A"), host::VIEW_CHECK_FAILED);
  EXPECT_EQ(Messages(), std::vector<std::string>{Text(kMsgUnsavedChanges, "SET")});
  EXPECT_EQ(Lines().size(), 5u);
  // Nothing of either edit reached the table.
  Read("SET");
  EXPECT_EQ(Lines().size(), 4u);
  ASSERT_EQ(host::viewGet(hr_, h_, kDesc, desc.data(), 60), 0);
  EXPECT_EQ(Trim(desc), "Test set");
}

TEST_F(ColhProcessTest, ACommandThatFailsPartWayChangesNothing) {
  struct Case {
    const char* name;
    std::vector<Col> set;
    int16_t cmd;
    const char* at;
    std::vector<std::string> after;
  };
  const Case cases[] = {
      {"insert",
       kFour,
       kCmdInsertColumn,
       "B",
       {"A:1", "C:1", "D:9:0:A,C", "E:9:4::{COLD}*2+{COLC}"}},
      {"delete the empty columns",
       {{"A", 0}, {"B", 1}, {"C", 0}, {"D", 1}, {"E", 9, 4, {}, "{COLD}*2+{COLB}"}},
       kCmdDeleteEmpty,
       "",
       {"B:1", "D:1", "E:9:4::{COLD}*2+{COLB}"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The n-th allocation of the command fails, for n doubling from 1 and
    // then closing in on the last one: the set (a new one each round) is
    // always either as before or completely changed, and only a command
    // that passes changes it.
    int round = 0;
    std::vector<std::string> before;
    auto commandFailingAt = [&](int64_t n) {
      const std::string id = "RND" + std::to_string(c.cmd) + "N" + std::to_string(++round);
      Store(id, c.set);
      Read(id);
      before = Lines();
      EXPECT_EQ(PutInt(hr_, h_, kProcessCmd, c.cmd), 0);
      EXPECT_EQ(PutText(hr_, h_, kPColId, c.at), 0);
      host::memFailAt(n);
      const host::Status s = host::viewProcess(hr_, h_);
      host::memFailAt(0);
      Messages();
      Read(id);
      const std::vector<std::string> now = Lines();
      if (s != 0) {
        EXPECT_EQ(now, before) << "allocation " << n << " failed with " << s;
        return false;
      }
      EXPECT_EQ(now, c.after);
      return true;
    };
    int64_t failing = 0, passing = 1;
    while (!commandFailingAt(passing)) {
      failing = passing;
      passing *= 2;
      ASSERT_LT(passing, int64_t{1} << 24);
    }
    ASSERT_GT(failing, 0) << "the command allocates nothing";
    while (passing - failing > 1) {
      const int64_t mid = failing + (passing - failing) / 2;
      if (commandFailingAt(mid)) passing = mid;
      else failing = mid;
    }
  }
}

TEST_F(ColhProcessTest, CopyTheSetWithItsLines) {
  Store("SRC", kFour);
  Read("SRC");
  const std::vector<std::string> lines = Lines();
  ASSERT_EQ(PutText(hr_, h_, kCopyTo, "DST"), 0);
  EXPECT_EQ(Command(kCmdCopySet, ""), 0) << ::testing::PrintToString(Messages());
  Read("DST");
  EXPECT_EQ(Lines(), lines);
  // A second copy to the same set is refused and changes nothing.
  Read("SRC");
  ASSERT_EQ(PutText(hr_, h_, kCopyTo, "DST"), 0);
  EXPECT_TRUE(host::isError(Command(kCmdCopySet, "")));
  EXPECT_EQ(Messages(), std::vector<std::string>{"Invalid Input. Column Set already exists."});
  Read("DST");
  EXPECT_EQ(Lines(), lines);
  // No target: refused with its own message.
  Read("SRC");
  ASSERT_EQ(PutText(hr_, h_, kCopyTo, ""), 0);
  EXPECT_TRUE(host::isError(Command(kCmdCopySet, "")));
  EXPECT_EQ(Messages(), std::vector<std::string>{"Invalid Input. Column Set cannot be blank."});
}

}  // namespace
}  // namespace qxcolh
