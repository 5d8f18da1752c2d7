// The reference checks of QX0111 through the runtime, on the detail
// composed under its header while the user edits a new set: rows added
// earlier in the same unsaved edit can be named, rows deleted in it
// cannot; and the check mode that lets the checks pass.
#include "row_checks.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "host/message.h"
#include "host/runtime.h"
#include "rowd_runtime_testing.h"
#include "rowd_view.h"
#include "template/field_info.h"

namespace qxrowd {
namespace {

using RowRefs = testing::RowSetPair;

constexpr const char* kMissingCalc = "Invalid input. Calculation Row %s does not exist.";
constexpr const char* kMissingBase = "Invalid Input. Base Row %s does not exist.";
constexpr const char* kBaseType =
    "Invalid Input. Base Row must be of type Fiscal Data or Calculation.";

std::string Fill(const char* format, const std::string& id) {
  std::string s = format;
  return s.replace(s.find("%s"), 2, id);
}

TEST_F(RowRefs, RowsOfTheUnsavedEditCountDeletedOnesDoNot) {
  NewSet("T");
  AddLine(1000, "100", kTypeFiscalRow);
  AddLine(2000, "110", 3);  // a title
  AddLine(3000, "120", kTypeFiscalRow);
  // Row 120 deleted again before saving.
  int32_t seq = 3000;
  ASSERT_EQ(host::viewPut(dRvh_, d_, kSeqNo, &seq, sizeof seq, false), 0);
  ASSERT_EQ(host::viewRead(dRvh_, d_), 0) << Messages();
  ASSERT_EQ(host::viewDelete(dRvh_, d_), 0) << Messages();

  const struct {
    int16_t type;
    int32_t field;
    const char* value;
    std::string message;  // "" when the value passes
    int16_t calcType = 0;
  } cases[] = {
      {kTypeCalcRow, Row(1), "100", ""},
      {kTypeCalcRow, Row(10), "110", ""},  // any type may be added up
      {kTypeCalcRow, kRowFrom, "100", ""},
      {kTypeCalcRow, kRowFrom, "100", "", 1},
      // A range runs between fiscal-data and calculation rows.
      {kTypeCalcRow, kRowFrom, "110",
       "Invalid Input. Calculation row 200: row 110 of its range must be of type Fiscal Data or "
       "Calculation.",
       1},
      {kTypeCalcRow, kRowTo, "110",
       "Invalid Input. Calculation row 200: row 110 of its range must be of type Fiscal Data or "
       "Calculation.",
       1},
      {kTypeCalcRow, kRowTo, "120", Fill(kMissingCalc, "120")},
      {kTypeCalcRow, Row(2), "130", Fill(kMissingCalc, "130")},  // a row of set BS only
      {kTypeBaseRow, kBaseRow, "100", ""},
      {kTypeBaseRow, kBaseRow, "110", kBaseType},
      {kTypeBaseRow, kBaseRow, "120", Fill(kMissingBase, "120")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.field) + " '" + c.value + "'");
    StartLine(4000, "200", c.type);
    ASSERT_EQ(PutI16(kCalcType, c.calcType), 0);
    Messages();
    const host::Status s = PutText(c.field, c.value, true);
    EXPECT_EQ(Messages(), c.message);
    EXPECT_EQ(host::isError(s), !c.message.empty()) << s;
  }

  // The whole edit is saved with the calculation row that names row 100.
  StartLine(4000, "200", kTypeCalcRow);
  ASSERT_EQ(PutText(Row(1), "100", true), 0);
  ASSERT_EQ(host::viewInsert(dRvh_, d_), 0) << Messages();
  ASSERT_EQ(host::viewInsert(hRvh_, h_), 0) << Messages();
  uint16_t unposted = 1;
  ASSERT_EQ(host::viewGet(dRvh_, d_, tmpl::kPseudoUnposted, &unposted, sizeof unposted), 0);
  EXPECT_EQ(unposted, 0);

  // Saved, the rows are found in the table the same way; a row whose ID
  // is being changed does not find itself under its old ID.
  seq = 1000;
  ASSERT_EQ(host::viewPut(dRvh_, d_, kSeqNo, &seq, sizeof seq, false), 0);
  ASSERT_EQ(host::viewRead(dRvh_, d_), 0) << Messages();
  ASSERT_EQ(PutText(kRowId, "105", false), 0);
  ASSERT_EQ(PutI16(kType, kTypeCalcRow), 0);
  Messages();
  EXPECT_TRUE(host::isError(PutText(Row(1), "100", true)));
  EXPECT_EQ(Messages(), Fill(kMissingCalc, "100"));
  EXPECT_EQ(PutText(Row(1), "200", true), 0) << Messages();
}

// The names that close a cycle or name no row, typed among rows of the
// unsaved edit: 10 fiscal, 20 = 10, 30 = 20, all pending. A list name, a
// formula token (in the piece it starts in, or in the whole formula put at
// once) and a range over the rows are refused by the set's rule; the same
// names over rows that do not depend on the row pass.
TEST_F(RowRefs, CyclesAndUnknownTokensAreRefusedWhenTyped) {
  constexpr const char* kCircular =
      "Invalid Input. There are one or more circular references where a calculation refers to "
      "it's own row either directly or indirectly.";
  NewSet("C");
  AddLine(1000, "10", kTypeFiscalRow);
  for (const auto& [seq, id, named] :
       {std::tuple{2000, "20", "10"}, std::tuple{3000, "30", "20"}}) {
    StartLine(seq, id, kTypeCalcRow);
    ASSERT_EQ(PutText(Row(1), named, true), 0) << Messages();
    ASSERT_EQ(host::viewInsert(dRvh_, d_), 0) << Messages();
  }
  const auto readLine = [&](int32_t seq) {
    ASSERT_EQ(host::viewPut(dRvh_, d_, kSeqNo, &seq, sizeof seq, false), 0);
    ASSERT_EQ(host::viewRead(dRvh_, d_), 0) << Messages();
  };
  const std::string formula750 = std::string(250, ' ') + "{ROW10} + {ROW99}";
  const struct {
    int32_t seq;       // the line typed into
    int16_t calcType;  // its calculation
    int32_t field;
    std::string value;
    std::string message;  // "" when the value passes
  } cases[] = {
      {2000, 0, Row(2), "30", kCircular},
      {2000, 0, Row(2), "10", ""},
      {3000, 0, Row(2), "30", "Invalid Input. Calculation Row can not be the current row."},
      {3000, 2, FormulaPiece(1), "{ROW30} * 2", kCircular},
      {3000, 2, FormulaPiece(1), "{ROW20} + {ROWR20}",
       "Invalid Input. Calculation row 30: row R20 of its formula ({ROWR20}) does not exist."},
      {3000, 2, FormulaPiece(1), "{ROW10} + {ROW20}", ""},
      {2000, 2, kFormula, formula750,
       "Invalid Input. Calculation row 20: row 99 of its formula ({ROW99}) does not exist."},
      {2000, 2, kFormula, "{ROW30}", kCircular},
      {2000, 0, FormulaPiece(1), "{ROW30}", ""},  // a list row reads no formula
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.seq) + " " + std::to_string(c.field) + " '" + c.value + "'");
    readLine(c.seq);
    ASSERT_EQ(PutI16(kCalcType, c.calcType), 0);
    Messages();
    const host::Status s = PutText(c.field, c.value, true);
    EXPECT_EQ(Messages(), c.message);
    EXPECT_EQ(s, c.message.empty() ? 0 : host::VIEW_CHECK_FAILED);
  }

  // A range is checked as a whole when the line is verified: row 5 adds
  // row 10, and row 30 adds row 5; 5 may then not run over 30.
  StartLine(500, "5", kTypeCalcRow);
  ASSERT_EQ(PutI16(kCalcType, 1), 0);
  ASSERT_EQ(PutText(kRowFrom, "10", false), 0);
  ASSERT_EQ(PutText(kRowTo, "10", false), 0);
  ASSERT_EQ(host::viewInsert(dRvh_, d_), 0) << Messages();
  readLine(3000);
  ASSERT_EQ(PutText(Row(2), "5", true), 0) << Messages();
  ASSERT_EQ(host::viewUpdate(dRvh_, d_), 0) << Messages();
  readLine(500);
  ASSERT_EQ(PutText(kRowTo, "30", true), 0) << Messages();
  EXPECT_EQ(host::viewVerify(dRvh_, d_), host::VIEW_VERIFY_FAILED);
  EXPECT_EQ(Messages(), kCircular);
  ASSERT_EQ(PutText(kRowTo, "20", true), 0) << Messages();
  EXPECT_EQ(host::viewVerify(dRvh_, d_), 0) << Messages();
}

// Check mode 1 or 10 lets every reference check pass, 10 also a blank
// row ID; 0 checks them all.
TEST_F(RowRefs, CheckModeLetsTheReferenceChecksPass) {
  const struct {
    int16_t type;
    int32_t field;
    const char* value;
    bool passesIn1;  // passes in mode 1 (all pass in 10, none in 0)
  } cases[] = {
      {kTypeCalcRow, kRowId, "", false},
      {kTypeCalcRow, Row(4), "X1", true},  // its own ID
      {kTypeCalcRow, kRowFrom, "999", true},
      {kTypeBaseRow, kBaseRow, "999", true},
      {8, kColSetId, "", true},
      {kTypeFiscalRow, kSelCrit, "ACCTID = ", true},
  };
  NewSet("M");
  for (uint16_t mode : {0, 1, 10}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::to_string(mode) + ": " + std::to_string(c.field) + " '" + c.value + "'");
      StartLine(1000, "X1", c.type);
      ASSERT_EQ(SetCheckMode(mode), 0);
      Messages();
      const bool passes = mode == 10 || (mode == 1 && c.passesIn1);
      const host::Status s = PutText(c.field, c.value, true);
      EXPECT_EQ(host::isError(s), !passes) << s;
      EXPECT_EQ(Messages().empty(), passes);
    }
  }
  // The word reads back as set.
  uint16_t mode = 0;
  ASSERT_EQ(host::viewGet(dRvh_, d_, tmpl::kPseudoWord997, &mode, sizeof mode), 0);
  EXPECT_EQ(mode, 10);
}

}  // namespace
}  // namespace qxrowd
