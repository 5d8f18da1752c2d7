// The calculation order of QX0120 (command 3) through the runtime
// (colh_process_testing.h): of sets stored here and of every predefined
// set, circles refused, on a header read alone and on one composed with its
// lines, and the record check of the calculation columns.
#include <gtest/gtest.h>

#include <algorithm>

#include "colh_process_testing.h"

namespace qxcolh {
namespace {

using namespace process_testing;

// Commands 3 and 4 of a header read alone (no lines composed with it) and
// of one composed with its lines, stored and with unsaved lines: the
// calculation order is always the stored set's; deleting the empty columns
// needs the lines, and does nothing without them.
TEST_F(ColhProcessTest, CommandsOnAHeaderAloneAndWithItsLines) {
  enum Client {
    kAlone,     // a header instance without lines
    kComposed,  // the header with its lines, nothing unsaved
    kUnsaved,   // the header with its lines, a line added and not saved
  };
  struct Case {
    const char* name;
    Client client;
    int16_t cmd;
    host::Status status;
    const char* order;               // TOPOSORT afterwards (command 4)
    std::vector<std::string> after;  // the stored lines afterwards
    bool refusedUnsaved = false;     // refused with the unsaved-changes message
  };
  // The set: kFour with an empty spacer column E.
  std::vector<Col> set = kFour;
  set.push_back({"E", 0});
  const std::vector<std::string> stored = {"A:1", "B:1", "C:9:0:A,B", "D:9:4::{COLC}*2+{COLB}",
                                           "E:0"};
  const std::vector<std::string> withoutE(stored.begin(), stored.end() - 1);
  const Case cases[] = {
      {"order, alone", kAlone, kCmdCalcOrder, 0, "B,A,C,D", stored},
      {"order, composed", kComposed, kCmdCalcOrder, 0, "B,A,C,D", stored},
      {"order, unsaved lines do not count", kUnsaved, kCmdCalcOrder, 0, "B,A,C,D", stored},
      {"empty columns, alone: nothing to do", kAlone, kCmdDeleteEmpty, 0, "", stored},
      {"empty columns, composed", kComposed, kCmdDeleteEmpty, 0, "", withoutE},
      {"empty columns, unsaved lines: refused", kUnsaved, kCmdDeleteEmpty, host::VIEW_CHECK_FAILED,
       "", stored, true},
  };
  host::RvHandle ar = 0;
  host::ViewHandle a = 0;
  Open("QX0120", &ar, &a);
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string id = "ALN" + std::to_string(++n);
    Store(id, set);
    Read(id);
    host::RvHandle r = hr_;
    host::ViewHandle v = h_;
    if (c.client == kAlone) {
      r = ar;
      v = a;
      ASSERT_EQ(host::viewInit(r, v), 0);
      ASSERT_EQ(PutText(r, v, kColSetId, id), 0);
      ASSERT_EQ(host::viewRead(r, v), 0);
    }
    if (c.client == kUnsaved) {
      // F names the empty column E and D: a calculation the stored set
      // does not have.
      ASSERT_EQ(host::viewInit(dr_, d_), 0);
      ASSERT_EQ(PutText(dr_, d_, qxdesign::cold::kColId, "F"), 0);
      ASSERT_EQ(PutInt(dr_, d_, qxdesign::cold::kFunction, 9), 0);
      ASSERT_EQ(PutInt(dr_, d_, qxdesign::cold::kCalcType, 4), 0);
      ASSERT_EQ(PutText(dr_, d_, qxdesign::cold::kFormula, "{COLE}+{COLD}"), 0);
      ASSERT_EQ(host::viewInsert(dr_, d_), 0);
    }
    EXPECT_EQ(host::viewPut(r, v, kProcessCmd, &c.cmd, sizeof c.cmd, false), 0);
    EXPECT_EQ(host::viewProcess(r, v), c.status);
    if (c.cmd == kCmdCalcOrder) {
      EXPECT_EQ(TopoSort(r, v), c.order);
    }
    const auto messages = Messages();
    if (!c.refusedUnsaved) EXPECT_TRUE(messages.empty()) << ::testing::PrintToString(messages);
    else EXPECT_EQ(messages, std::vector<std::string>{Text(kMsgUnsavedChanges, id.c_str())});
    if (c.client == kUnsaved) {
      // The unsaved line is still there for its client to save or cancel.
      EXPECT_EQ(Lines().size(), stored.size() + 1);
    }
    Read(id);
    EXPECT_EQ(Lines(), c.after);
  }
  // A set whose header is not stored has no calculation order yet.
  ASSERT_EQ(host::viewInit(ar, a), 0);
  ASSERT_EQ(PutText(ar, a, kColSetId, "NEWSET"), 0);
  const int16_t order = kCmdCalcOrder;
  ASSERT_EQ(host::viewPut(ar, a, kProcessCmd, &order, sizeof order, false), 0);
  EXPECT_EQ(host::viewProcess(ar, a), host::VIEW_CHECK_FAILED);
  EXPECT_EQ(Messages(), std::vector<std::string>{Text(kMsgOrderNotStored, "NEWSET")});
  EXPECT_EQ(TopoSort(ar, a), "");
}

TEST_F(ColhProcessTest, EveryPredefinedSetHasItsCalculationOrder) {
  // The stored predefined columns, read back through the header: the order
  // covers every column of the set.
  for (const PredefinedColumnSet& set : PredefinedColumnSets()) {
    SCOPED_TRACE(set.id);
    Read(set.id);
    const size_t columns = Lines().size();
    EXPECT_GE(columns, 2u);
    EXPECT_EQ(Command(kCmdCalcOrder, ""), 0) << ::testing::PrintToString(Messages());
    std::string order(300, ' ');
    ASSERT_EQ(host::viewGet(hr_, h_, kTopoSort, order.data(), 300), 0);
    order = Trim(order);
    bool calculations = false;
    for (const PredefinedColumn& c : PredefinedColumns())
      calculations |= std::string(c.set) == set.id && c.function == kCalculation;
    const size_t listed = order.empty() ? 0 : std::count(order.begin(), order.end(), ',') + 1;
    EXPECT_EQ(listed, calculations ? columns : 0u) << order;
  }
}

TEST_F(ColhProcessTest, CalculationOrder) {
  struct Case {
    const char* name;
    std::vector<Col> set;
    host::Status status;
    const char* order;
    int32_t message;
  };
  const Case cases[] = {
      {"sum and formula", kFour, 0, "B,A,C,D", 0},
      {"no calculation", {{"A", 1}, {"B", 1}}, 0, "", 0},
      {"after a spacer column", {{"A", 1}, {"B", 0}, {"C", 9, 4, {}, "{COLA}*2"}}, 0, "A,C", 0},
      {"formula naming itself",
       {{"A", 1}, {"E", 9, 4, {}, "{COLE}+{COLA}"}},
       1,
       "CYCLE",
       kMsgCircular},
      {"mutual pair", {{"A", 9, 0, {"B"}}, {"B", 9, 0, {"A"}}}, 1, "CYCLE", kMsgCircular},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string id = "ORD" + std::to_string(++n);
    // A circle is refused when typed: such a set is stored behind the
    // lines' backs.
    Store(id, c.set, c.message == kMsgCircular);
    Read(id);
    EXPECT_EQ(Command(kCmdCalcOrder, ""), c.status);
    std::string order(300, ' ');
    ASSERT_EQ(host::viewGet(hr_, h_, kTopoSort, order.data(), 300), 0);
    EXPECT_EQ(Trim(order), c.order);
    const auto messages = Messages();
    if (c.message == 0) EXPECT_TRUE(messages.empty()) << ::testing::PrintToString(messages);
    else EXPECT_EQ(messages, std::vector<std::string>{Text(c.message)});
  }
}

TEST_F(ColhProcessTest, RecordCheckOfTheCalculationColumns) {
  struct Case {
    const char* name;
    std::vector<Col> set;
    std::vector<std::string> messages;  // empty: stored
  };
  const Case cases[] = {
      {"range without ends",
       {{"A", 1}, {"B", 9, 1}},
       {Text(kMsgFromBlank, "B"), Text(kMsgToBlank, "B")}},
      {"sum without operands", {{"A", 1}, {"C", 9, 0}}, {Text(kMsgNoOperands, "C")}},
      {"percentage without its columns",
       {{"A", 1}, {"D", 9, 2}},
       {Text(kMsgPercentBlank, "D"), Text(kMsgPercentOfBlank, "D")}},
      {"complete", kFour, {}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string id = "CHK" + std::to_string(++n);
    ASSERT_EQ(host::viewInit(hr_, h_), 0);
    ASSERT_EQ(PutText(hr_, h_, kColSetId, id), 0);
    for (const Col& col : c.set) {
      ASSERT_EQ(host::viewInit(dr_, d_), 0);
      ASSERT_EQ(PutText(dr_, d_, qxdesign::cold::kColId, col.id), 0);
      ASSERT_EQ(PutInt(dr_, d_, qxdesign::cold::kFunction, col.function), 0);
      ASSERT_EQ(PutInt(dr_, d_, qxdesign::cold::kCalcType, col.calcType), 0);
      for (size_t i = 0; i < col.operands.size(); ++i)
        ASSERT_EQ(
            PutText(dr_, d_, qxdesign::cold::kCol1 + static_cast<int32_t>(i), col.operands[i]), 0);
      if (!col.formula.empty()) {
        ASSERT_EQ(PutText(dr_, d_, qxdesign::cold::kFormula, col.formula), 0);
      }
      ASSERT_EQ(host::viewInsert(dr_, d_), 0);
    }
    const host::Status s = host::viewInsert(hr_, h_);
    const auto messages = Messages();
    int32_t exists = -1;
    if (c.messages.empty()) {
      EXPECT_EQ(s, 0) << ::testing::PrintToString(messages);
    } else {
      EXPECT_TRUE(host::isError(s)) << s;
      ASSERT_GE(messages.size(), c.messages.size());
      EXPECT_EQ(std::vector<std::string>(messages.begin(), messages.begin() + c.messages.size()),
                c.messages);
      // Nothing of the refused set is stored.
      ASSERT_EQ(host::viewCancel(hr_, h_), 0);
      ASSERT_EQ(PutText(hr_, h_, kColSetId, id), 0);
      ASSERT_EQ(host::viewExists(hr_, h_, &exists), 0);
      EXPECT_EQ(exists, 0);
    }
  }
}

}  // namespace
}  // namespace qxcolh
