// The fixture of the process command tests of QX0120 (colh_process_test.cc,
// colh_calc_order_test.cc, colh_default_command_test.cc): a column set
// header composed with its lines (QX0121) through the runtime, in a company
// of a temporary data directory, with the helpers that store a set, read
// it back and run a command on it.
#ifndef QXCOLH_COLH_PROCESS_TESTING_H
#define QXCOLH_COLH_PROCESS_TESTING_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "colh_process.h"
#include "design/cold_fields.h"
#include "design/column_messages.h"
#include "design/design_runtime_testing.h"
#include "design/predefined_sets.h"
#include "host/alloc.h"
#include "host/text.h"
#include "predefined_columns.h"
#include "qxcolh_view.h"
#include "template/field_info.h"

namespace qxcolh::process_testing {

using namespace qxdesign::cold;  // column lines, their order and messages

using qxdesign::PredefinedColumnSet;
using qxdesign::PredefinedColumnSets;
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
inline std::vector<std::string> RangeOf(const std::string& from, const std::string& to) {
  std::vector<std::string> ops(14, "");
  ops.push_back(from);
  ops.push_back(to);
  return ops;
}

inline std::string Show(const Col& c) {
  std::string s = c.id + ":" + std::to_string(c.function);
  if (c.function != 9) return s;
  s += ":" + std::to_string(c.calcType) + ":";
  for (size_t i = 0; i < c.operands.size(); ++i) s += (i ? "," : "") + c.operands[i];
  return s + (c.formula.empty() ? "" : ":" + c.formula);
}

inline std::string Trim(std::string s) {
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

// A set of four columns: two plain, a sum of both and a formula naming
// the sum and the second.
inline const std::vector<Col> kFour = {
    {"A", 1},
    {"B", 1},
    {"C", 9, 0, {"A", "B"}},
    {"D", 9, 4, {}, "{COLC}*2+{COLB}"},
};

}  // namespace qxcolh::process_testing

#endif  // QXCOLH_COLH_PROCESS_TESTING_H
