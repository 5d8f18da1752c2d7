// QX0121 on the sample installation: a calculation column's references
// name columns of the set and may not lead back to the column itself,
// whether it names itself or a circle closes through the set's other
// lines, stored or held pending by a header's edit. The check passes in
// the view's check modes.
#include "cold_cycles.h"

#include <gtest/gtest.h>

#include <string>

#include "cold_sample_testing.h"
#include "design/column_messages.h"
#include "host/text.h"
#include "qxcold_view.h"
#include "template/field_info.h"

namespace qxcold {
namespace {

class ColdCyclesTest : public testing::ColdSampleTest {
 protected:
  // Set RING: A and B amounts, C = A + B, D = C as a percentage of B.
  void SetUp() override {
    ColdSampleTest::SetUp();
    StoreLine("A", 2, 0, {});
    StoreLine("B", 2, 0, {});
    StoreLine("C", 9, 0, {{kCol1, "A"}, {kCol1 + 1, "B"}});
    StoreLine("D", 9, 2, {{kColPer1, "C"}, {kColPer2, "B"}});
    Messages();
  }

  void StoreLine(const char* id, int16_t function, int16_t calcType,
                 std::initializer_list<std::pair<int32_t, const char*>> refs) {
    ASSERT_EQ(host::viewInit(line_.rvh, line_.view), 0);
    ASSERT_EQ(PutText(kColSetId, "RING"), 0);
    ASSERT_EQ(PutText(kColId, id), 0);
    ASSERT_EQ(PutInt16(kFunction, function), 0);
    ASSERT_EQ(PutInt16(kCalcType, calcType), 0);
    for (const auto& [field, code] : refs) ASSERT_EQ(PutText(field, code), 0);
    ASSERT_EQ(host::viewInsert(line_.rvh, line_.view), 0)
        << ::testing::PrintToString(Messages().front().text);
  }

  // Reads line `id` of RING into the instance.
  void ReadLine(const char* id) {
    ASSERT_EQ(host::viewInit(line_.rvh, line_.view), 0);
    ASSERT_EQ(PutText(kColSetId, "RING"), 0);
    ASSERT_EQ(PutText(kColId, id), 0);
    ASSERT_EQ(host::viewRead(line_.rvh, line_.view), 0);
  }

  static std::string Circular() {
    return host::textGet(host::kAppQX, qxdesign::cold::kMsgCircular);
  }
  static std::string Missing(const std::string& line, const std::string& named) {
    return "Invalid Input. Column " + line + " refers to column " + named +
           ", which is not in the column set.";
  }
};

TEST_F(ColdCyclesTest, ReferencesThatLeadBackAreRefusedWhenPut) {
  struct Case {
    const char* line;
    int16_t calcType;  // put unchecked first
    int32_t field;     // put with checks
    const char* value;
    bool refused;
    const char* missing = nullptr;  // refused for naming this column, not for a circle
  };
  const Case cases[] = {
      {"C", 0, kCol1 + 2, "C", true},
      {"C", 0, kCol1 + 2, "D", true},
      {"C", 0, kCol1 + 2, "B", false},
      {"C", 4, kFormula, "{COLC}+1", true},
      {"C", 4, kFormula, "{COLA}*{COLD}", true},
      {"C", 4, kFormula, "{COLA}*{COLB}", false},
      {"C", 3, kColPer1, "C", true},
      {"C", 2, kColPer2, "D", true},
      {"D", 2, kColPer2, "A", false},
      {"C", 1, kColTo, "D", true},
      {"B", 1, kColTo, "D", true},
      {"C", 1, kColTo, "B", false},
      // A amount column made a formula over D, computed from A through C.
      {"A", 4, kFormula, "{COLD}*2", true},
      {"A", 4, kFormula, "{COLB}*2", false},
      // Columns the set does not have.
      {"C", 0, kCol1 + 2, "Z", true, "Z"},
      {"C", 4, kFormula, "{COLA}*{COLY}+{COLZ}", true, "Y"},
      {"C", 3, kColPer1, "Z", true, "Z"},
      {"D", 2, kColPer2, "X", true, "X"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.line) + " " + std::to_string(c.field) + " " + c.value);
    ReadLine(c.line);
    ASSERT_EQ(PutInt16(kFunction, 9), 0);
    ASSERT_EQ(PutInt16(kCalcType, c.calcType), 0);
    // A range from A: its end's check carries it.
    if (c.field == kColTo) {
      ASSERT_EQ(PutText(kColFrom, "A"), 0);
    }
    Messages();
    const host::Status s = PutText(c.field, c.value, true);
    const auto messages = Messages();
    if (!c.refused) {
      EXPECT_EQ(s, 0);
      EXPECT_TRUE(messages.empty()) << messages.front().text;
      continue;
    }
    EXPECT_EQ(s, host::VIEW_CHECK_FAILED);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, c.missing == nullptr ? Circular() : Missing(c.line, c.missing));
    EXPECT_EQ(messages[0].severity, 3);
  }
}

// Fields put while the column was no calculation are checked together
// when the line is written; nothing is written.
TEST_F(ColdCyclesTest, TheRecordCheckSeesTheCircle) {
  ReadLine("A");
  ASSERT_EQ(PutInt16(kCalcType, 0), 0);
  ASSERT_EQ(PutText(kCol1, "D"), 0);
  ASSERT_EQ(PutInt16(kFunction, 9), 0);
  Messages();
  EXPECT_TRUE(host::isError(host::viewUpdate(line_.rvh, line_.view)));
  const auto messages = Messages();
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages.front().text, Circular());
  ReadLine("A");
  EXPECT_EQ(GetInt16(kFunction), 2);
  EXPECT_EQ(GetText(kCol1, 3), "");
}

// In check mode 1 or 10 the check passes; in 0 it applies again.
TEST_F(ColdCyclesTest, TheCheckModesLetItPass) {
  for (const int16_t mode : {kCheckModeReferences, kCheckModeAll, int16_t{0}}) {
    SCOPED_TRACE(mode);
    ReadLine("C");
    ASSERT_EQ(host::viewPut(line_.rvh, line_.view, tmpl::kPseudoWord997, &mode, 2, false), 0);
    Messages();
    const host::Status s = PutText(kCol1 + 2, "C", true);
    EXPECT_EQ(s == 0, mode != 0) << s;
    const int16_t normal = 0;
    ASSERT_EQ(host::viewPut(line_.rvh, line_.view, tmpl::kPseudoWord997, &normal, 2, false), 0);
  }
}

// A header's edit: a line added and not saved takes part, so it can be
// named, and a circle closed within the edit is refused when its last
// reference is typed; a column neither stored nor added is refused.
TEST_F(ColdCyclesTest, PendingLinesOfAHeadersEditTakePart) {
  const View h = Open("QX0120"), d = Open("QX0121");
  Compose(h, d);
  ASSERT_EQ(host::viewInit(h.rvh, h.view), 0);
  ASSERT_EQ(host::viewPut(h.rvh, h.view, 1, "EDIT", 4, false), 0);
  const auto put = [&](int32_t field, const std::string& text, bool verify) {
    return host::viewPut(d.rvh, d.view, field, text.data(), static_cast<int32_t>(text.size()),
                         verify);
  };
  const auto putInt = [&](int32_t field, int16_t n) {
    return host::viewPut(d.rvh, d.view, field, &n, sizeof n, false);
  };
  // F, an amount column, then E = F * 2, both added in the edit.
  ASSERT_EQ(host::viewInit(d.rvh, d.view), 0);
  ASSERT_EQ(put(kColId, "F", false), 0);
  ASSERT_EQ(putInt(kFunction, 2), 0);
  ASSERT_EQ(host::viewInsert(d.rvh, d.view), 0);
  ASSERT_EQ(host::viewInit(d.rvh, d.view), 0);
  ASSERT_EQ(put(kColId, "E", false), 0);
  ASSERT_EQ(putInt(kFunction, 9), 0);
  ASSERT_EQ(putInt(kCalcType, 4), 0);
  Messages();
  EXPECT_EQ(put(kFormula, "{COLF}*{COLG}", true), host::VIEW_CHECK_FAILED);
  auto messages = Messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].text, Missing("E", "G"));
  ASSERT_EQ(put(kFormula, "{COLF}*2", true), 0) << Messages().front().text;
  ASSERT_EQ(host::viewInsert(d.rvh, d.view), 0);
  // F made the sum of E: the circle is closed within the edit.
  ASSERT_EQ(host::viewInit(d.rvh, d.view), 0);
  ASSERT_EQ(put(kColId, "F", false), 0);
  ASSERT_EQ(host::viewRead(d.rvh, d.view), 0);
  ASSERT_EQ(putInt(kFunction, 9), 0);
  ASSERT_EQ(putInt(kCalcType, 0), 0);
  Messages();
  EXPECT_EQ(put(kCol1, "E", true), host::VIEW_CHECK_FAILED);
  messages = Messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].text, Circular());
  EXPECT_EQ(put(kCol1, "", true), 0);
  EXPECT_EQ(host::viewCancel(h.rvh, h.view), 0);
}

}  // namespace
}  // namespace qxcold
