// The process commands of QX0120 through the runtime, on a column set
// header composed with its lines (QX0121) in a company of a temporary
// data directory: column insert and delete with their references, the
// deletion of empty columns, the calculation order (also of every
// predefined set), the two on a header read alone, and the default command
// (restoring deleted predefined sets).
#include "colh_process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "design/cold_fields.h"
#include "design/column_messages.h"
#include "design/design_runtime_testing.h"
#include "design/predefined_sets.h"
#include "host/alloc.h"
#include "host/text.h"
#include "predefined_columns.h"
#include "qxcolh_view.h"
#include "template/field_info.h"

namespace qxcolh {

using namespace qxdesign::cold;  // column lines, their order and messages

using qxdesign::PredefinedColumnSet;
using qxdesign::PredefinedColumnSets;

namespace {

using qxdesign::testing::DesignRuntimeTest;

// A column as the tests write and read it: "A:1" plain, "C:9:0:A,B" a sum
// of operand columns, "D:9:4:{COLC}*2" a formula.
struct Col {
  std::string id;
  int16_t function;
  int16_t calcType = 0;
  std::vector<std::string> operands = {};  // COL1.., then COLFROM, COLTO, COLPER1, COLPER2
  std::string formula = "";
  std::string heading = "";  // HEADER1
};

// The operands of a range: COL1..COL14 blank, then COLFROM and COLTO.
std::vector<std::string> RangeOf(const std::string& from, const std::string& to) {
  std::vector<std::string> ops(14, "");
  ops.push_back(from);
  ops.push_back(to);
  return ops;
}

std::string Show(const Col& c) {
  std::string s = c.id + ":" + std::to_string(c.function);
  if (c.function != 9) return s;
  s += ":" + std::to_string(c.calcType) + ":";
  for (size_t i = 0; i < c.operands.size(); ++i) s += (i ? "," : "") + c.operands[i];
  return s + (c.formula.empty() ? "" : ":" + c.formula);
}

std::string Trim(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
  return s;
}

class ColhProcessTest : public DesignRuntimeTest {
 protected:
  void SetUp() override {
    DesignRuntimeTest::SetUp();
    ASSERT_EQ(Create("QX0121"), 0);
    ASSERT_EQ(Create("QX0120"), 0);
    Open("QX0120", &hr_, &h_);
    Open("QX0121", &dr_, &d_);
    host::CompositeHandle toDetail[] = {{dr_, d_}};
    host::CompositeHandle toHeader[] = {{hr_, h_}};
    ASSERT_EQ(host::viewCompose(hr_, h_, toDetail), 0);
    ASSERT_EQ(host::viewCompose(dr_, d_, toHeader), 0);
    Messages();
  }

  host::Status PutText(host::RvHandle r, host::ViewHandle v, int32_t f, const std::string& s) {
    return host::viewPut(r, v, f, s.data(), static_cast<int32_t>(s.size()), false);
  }
  host::Status PutInt(host::RvHandle r, host::ViewHandle v, int32_t f, int16_t x) {
    return host::viewPut(r, v, f, &x, sizeof x, false);
  }

  // Stores set `id` with `cols`; `asWritten`: with the lines' checks that
  // look other lines up passing (the lines' check mode 10), as a set
  // written behind the view's back may be stored.
  void Store(const std::string& id, const std::vector<Col>& cols, bool asWritten = false) {
    ASSERT_EQ(host::viewInit(hr_, h_), 0);
    ASSERT_EQ(PutText(hr_, h_, kColSetId, id), 0);
    ASSERT_EQ(PutText(hr_, h_, kDesc, "Test set"), 0);
    const int16_t mode = asWritten ? qxdesign::cold::kCheckModeAll : 0;
    ASSERT_EQ(host::viewPut(dr_, d_, tmpl::kPseudoWord997, &mode, sizeof mode, false), 0);
    for (const Col& c : cols) {
      ASSERT_EQ(host::viewInit(dr_, d_), 0);
      ASSERT_EQ(PutText(dr_, d_, qxdesign::cold::kColId, c.id), 0) << c.id;
      ASSERT_EQ(PutInt(dr_, d_, qxdesign::cold::kFunction, c.function), 0);
      ASSERT_EQ(PutInt(dr_, d_, qxdesign::cold::kCalcType, c.calcType), 0);
      for (size_t i = 0; i < c.operands.size(); ++i)
        ASSERT_EQ(PutText(dr_, d_, qxdesign::cold::kCol1 + static_cast<int32_t>(i), c.operands[i]),
                  0);
      if (!c.formula.empty()) {
        ASSERT_EQ(PutText(dr_, d_, qxdesign::cold::kFormula, c.formula), 0);
      }
      if (!c.heading.empty()) {
        ASSERT_EQ(PutText(dr_, d_, qxdesign::cold::kHeader1, c.heading), 0);
      }
      ASSERT_EQ(host::viewInsert(dr_, d_), 0) << c.id;
    }
    ASSERT_EQ(host::viewInsert(hr_, h_), 0) << ::testing::PrintToString(Messages());
    const int16_t normal = 0;
    ASSERT_EQ(host::viewPut(dr_, d_, tmpl::kPseudoWord997, &normal, sizeof normal, false), 0);
  }

  // Reads set `id` from storage (a fresh read of header and lines).
  void Read(const std::string& id) {
    ASSERT_EQ(host::viewCancel(hr_, h_), 0);
    ASSERT_EQ(PutText(hr_, h_, kColSetId, id), 0);
    ASSERT_EQ(host::viewRead(hr_, h_), 0);
  }

  // The lines of the current set, as Show() writes them.
  std::vector<std::string> Lines() {
    std::vector<std::string> out;
    EXPECT_EQ(host::viewBrowse(dr_, d_, "", true), 0);
    while (host::viewFetch(dr_, d_) == 0) {
      Col c;
      std::string code(3, ' ');
      EXPECT_EQ(host::viewGet(dr_, d_, qxdesign::cold::kColId, code.data(), 3), 0);
      c.id = Trim(code);
      EXPECT_EQ(host::viewGet(dr_, d_, qxdesign::cold::kFunction, &c.function, 2), 0);
      EXPECT_EQ(host::viewGet(dr_, d_, qxdesign::cold::kCalcType, &c.calcType, 2), 0);
      for (int32_t i = 0; i < 18; ++i) {
        EXPECT_EQ(host::viewGet(dr_, d_, qxdesign::cold::kCol1 + i, code.data(), 3), 0);
        if (Trim(code) != "") c.operands.push_back(Trim(code));
      }
      std::string formula(1024, ' ');
      EXPECT_EQ(host::viewGet(dr_, d_, qxdesign::cold::kFormula, formula.data(), 1024), 0);
      c.formula = Trim(formula);
      out.push_back(Show(c));
    }
    return out;
  }

  host::Status Command(int16_t cmd, const std::string& column) {
    EXPECT_EQ(PutInt(hr_, h_, kProcessCmd, cmd), 0);
    EXPECT_EQ(PutText(hr_, h_, kPColId, column), 0);
    return host::viewProcess(hr_, h_);
  }

  std::string Text(int32_t n, const char* a1 = nullptr, const char* a2 = nullptr) {
    std::string t = host::textGet(host::kAppQX, n);
    for (const char* a : {a1, a2}) {
      if (a == nullptr) continue;
      const size_t p = t.find("%s");
      if (p != std::string::npos) t.replace(p, 2, a);
    }
    return t;
  }

  // TOPOSORT of header instance `v`, trailing blanks removed.
  std::string TopoSort(host::RvHandle r, host::ViewHandle v) {
    std::string order(300, '?');
    EXPECT_EQ(host::viewGet(r, v, kTopoSort, order.data(), 300), 0);
    return Trim(order);
  }

  host::RvHandle hr_ = 0, dr_ = 0;
  host::ViewHandle h_ = 0, d_ = 0;
};

const std::vector<Col> kFour = {
    {"A", 1},
    {"B", 1},
    {"C", 9, 0, {"A", "B"}},
    {"D", 9, 4, {}, "{COLC}*2+{COLB}"},
};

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

// Every stored field of the header record the instance holds, as bytes.
std::vector<std::string> HeaderFields(host::RvHandle r, host::ViewHandle v) {
  std::vector<std::string> out;
  for (int32_t n = 1; n < kProcessCmd; ++n) {
    const uint16_t size = tmpl::FieldDef(kView, n).wLength;
    std::string b(size, '\0');
    EXPECT_EQ(host::viewGet(r, v, n, b.data(), size), 0) << n;
    out.push_back(b);
  }
  return out;
}

// Every field of every line of the current set, as bytes, line by line.
std::vector<std::vector<std::string>> LineFields(host::RvHandle r, host::ViewHandle v) {
  std::vector<std::vector<std::string>> out;
  uint16_t count = 0;
  EXPECT_EQ(host::viewFieldCount(r, v, &count), 0);
  EXPECT_EQ(host::viewBrowse(r, v, "", true), 0);
  while (host::viewFetch(r, v) == 0) {
    std::vector<std::string> line;
    for (int32_t n = 1; n <= count; ++n) {
      uint16_t type[4] = {};
      EXPECT_EQ(host::viewType(r, v, n, type), 0);
      // A field the view does not give out (its status instead of 0) is
      // compared by that status.
      std::string b(type[1], '\0');
      const host::Status got = host::viewGet(r, v, n, b.data(), type[1]);
      line.push_back(got == 0 ? b : "status " + std::to_string(got));
    }
    out.push_back(line);
  }
  return out;
}

TEST_F(ColhProcessTest, CommandZeroRestoresTheMissingPredefinedSets) {
  // CYPYV as the table creation wrote it, header and columns.
  Read("CYPYV");
  const std::vector<std::string> header = HeaderFields(hr_, h_);
  const std::vector<std::vector<std::string>> lines = LineFields(dr_, d_);
  ASSERT_EQ(lines.size(), 4u);
  // A user changed CYB1V (header and a column) and deleted CYPYV.
  Read("CYB1V");
  ASSERT_EQ(PutText(hr_, h_, kDesc, "Mine now"), 0);
  ASSERT_EQ(PutText(dr_, d_, qxdesign::cold::kColSetId, "CYB1V"), 0);
  ASSERT_EQ(PutText(dr_, d_, qxdesign::cold::kColId, "A"), 0);
  ASSERT_EQ(host::viewRead(dr_, d_), 0);
  ASSERT_EQ(PutText(dr_, d_, qxdesign::cold::kHeader1, "My heading"), 0);
  ASSERT_EQ(host::viewUpdate(dr_, d_), 0);
  ASSERT_EQ(host::viewUpdate(hr_, h_), 0) << ::testing::PrintToString(Messages());
  Read("CYB1V");
  const std::vector<std::string> changedHeader = HeaderFields(hr_, h_);
  const std::vector<std::vector<std::string>> changedLines = LineFields(dr_, d_);
  Read("CYPYV");
  ASSERT_EQ(host::viewDelete(hr_, h_), 0) << ::testing::PrintToString(Messages());
  ASSERT_EQ(host::viewCancel(hr_, h_), 0);
  ASSERT_EQ(PutText(hr_, h_, kColSetId, "CYPYV"), 0);
  ASSERT_NE(host::viewRead(hr_, h_), 0);
  Messages();

  // The client holds a record of its own, not saved.
  ASSERT_EQ(host::viewInit(hr_, h_), 0);
  ASSERT_EQ(PutText(hr_, h_, kColSetId, "MINE"), 0);
  ASSERT_EQ(PutText(hr_, h_, kDesc, "Not saved yet"), 0);
  const std::vector<std::string> own = HeaderFields(hr_, h_);
  EXPECT_EQ(Command(0, ""), 0) << ::testing::PrintToString(Messages());
  EXPECT_EQ(HeaderFields(hr_, h_), own);

  Read("CYPYV");
  EXPECT_EQ(HeaderFields(hr_, h_), header);
  EXPECT_EQ(LineFields(dr_, d_), lines);
  Read("CYB1V");
  EXPECT_EQ(HeaderFields(hr_, h_), changedHeader);
  EXPECT_EQ(LineFields(dr_, d_), changedLines);
  // With every set there, the command changes nothing.
  EXPECT_EQ(Command(0, ""), 0) << ::testing::PrintToString(Messages());
  Read("CYPYV");
  EXPECT_EQ(HeaderFields(hr_, h_), header);
  EXPECT_EQ(LineFields(dr_, d_), lines);
}

}  // namespace
}  // namespace qxcolh
