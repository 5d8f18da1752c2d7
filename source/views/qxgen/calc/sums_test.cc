// The row sums of QX0900 (AddRow, TotalRows, GetRowSeq), every failing
// step or bind of a calculation, and how the passes answer a warning.
#include <gtest/gtest.h>

#include "calc/calc_testing.h"
#include "calc/calculator.h"

namespace qxgen {
namespace {

using namespace calc_testing;

// --- row sums -------------------------------------------------------------------------------

// A description row, two account rows of three accounts, a calculated row
// holding an amount already; column A, and B with its own types.
TEST_F(CalcTest, TotalRowsTable) {
  Line(10, "", {}, 2);
  Line(20, "3", {{"A", 3000, 2, 0}, {"B", 30000, 2, 1}});
  Line(20, "1", {{"A", 1000, 2, 0}, {"B", 10000, 2, 2}});
  Line(20, "2", {{"A", 2000, 2, 0}, {"B", 20000, 2, 2}});
  Line(30, "4", {{"A", 4000, 0, 2}});
  Line(30, "5", {{"A", 5000, 0, 2}});
  Line(30, "6", {{"A", 6000, 0, 1}});
  Line(40, "", {{"A", 100000, 3, 0}}, 1);
  struct Case {
    const char* name;
    int32_t from, to;
    int column;
    int64_t amount;
    int16_t type;
    int16_t decimals;
    bool read;
  };
  const Case cases[] = {
      {"first after last", 30, 20, 1, 0, 7, 9, false},
      {"description and two account rows", 10, 30, 1, 21000, 1, 2, true},
      {"range holding a calculated row", 10, 40, 1, 121000, 0, 3, true},
      {"column B", 20, 20, 2, 60000, 1, 2, true},
      {"no line in the range", 50, 90, 1, 0, 7, 9, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    std::vector<ColumnSum> sums(1);
    sums[0].column = k.column;
    sums[0].type = 7;
    sums[0].decimals = 9;
    ASSERT_EQ(TotalRows(run_, company_, k.from, k.to, &sums), 0);
    int64_t x = -1;
    ASSERT_EQ(host::decToScaled64(sums[0].amount, 10, &x), 0);
    EXPECT_EQ(x, k.amount);
    EXPECT_EQ(sums[0].type, k.type);
    EXPECT_EQ(sums[0].read, k.read);
    if (k.read) {
      EXPECT_EQ(sums[0].decimals, k.decimals);
    } else {
      EXPECT_EQ(sums[0].decimals, 9);
    }
  }
  // AddRow: one row, subtracting; row 0 adds nothing; a column outside A..CU.
  std::vector<ColumnSum> sums(2);
  sums[0].column = 1;
  sums[1].column = 2;
  ASSERT_EQ(AddRow(run_, company_, 20, true, &sums), 0);
  ASSERT_EQ(AddRow(run_, company_, 0, false, &sums), 0);
  int64_t a = 0, b = 0;
  ASSERT_EQ(host::decToScaled64(sums[0].amount, 10, &a), 0);
  ASSERT_EQ(host::decToScaled64(sums[1].amount, 10, &b), 0);
  EXPECT_EQ(a, -6000);
  EXPECT_EQ(b, -60000);
  sums[0].column = 100;
  EXPECT_EQ(AddRow(run_, company_, 20, false, &sums), host::HOST_BAD_ARGUMENT);
}

TEST_F(CalcTest, SumsThatOverflowStopTheRun) {
  const int64_t big = 6000000000000000000;  // 6e15 with three decimals: 19 digits
  Line(10, "1", {{"A", big}});
  Line(10, "2", {{"A", big}});
  Line(20, "1", {{"A", -big}});
  for (bool range : {false, true}) {
    SCOPED_TRACE(range);
    std::vector<ColumnSum> sums(1);
    sums[0].column = 1;
    const host::Status s =
        range ? TotalRows(run_, company_, 10, 10, &sums) : AddRow(run_, company_, 10, false, &sums);
    EXPECT_EQ(s, host::HOST_OVERFLOW);
    const std::vector<std::string> errors = Messages(3);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("column A"), std::string::npos) << errors[0];
  }
  // Subtracting the negative row overflows the same way.
  std::vector<ColumnSum> sums(1);
  sums[0].column = 1;
  ASSERT_EQ(host::decFromScaled(sums[0].amount, 10, big), 0);
  EXPECT_EQ(AddRow(run_, company_, 20, true, &sums), host::HOST_OVERFLOW);
  // And a calculated row over them stops the row pass.
  Ledger({"A"});
  Row({.seq = 10, .id = "R10"});
  Row({.seq = 30, .id = "T", .type = 1, .rows = {"R10"}});
  Line(30, "", {}, 1);
  TakeMessages();
  EXPECT_EQ(CalcRows(run_, company_), host::HOST_OVERFLOW);
  EXPECT_EQ(Messages(3).size(), 1u);
}

TEST_F(CalcTest, GetRowSeq) {
  Row({.seq = 10, .id = "R10"});
  Row({.seq = 20, .id = "R 20"});
  struct Case {
    const char* id;
    int32_t seq;
  } cases[] = {{"R10", 10}, {"R10   ", 10}, {"R 20", 20}, {"", 0},
               {"NOPE", 0}, {"R1", 0},      {"r10", 0},   {"R10R10R10R10R10", 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.id);
    int32_t seq = 99;  // a previous answer never stays
    ASSERT_EQ(GetRowSeq(db_, k.id, &seq), 0);
    EXPECT_EQ(seq, k.seq);
  }
}

// A failing prepare, step or bind of the work database, staged at every
// call a calculation step makes in turn, stops the step with an error
// status and the database's message: never a crash, never a warning or a
// silent success. The sweep ends at the first position past the step's
// last call, where the step must come out right. One table row per step;
// together they reach every statement of the line cells, the totals and
// the row and column sets the calculations read and write.
TEST_F(CalcTest, EveryFailingStepOrBindStopsTheCalculation) {
  // Ledger columns A and B; E = A + B; P = A as a percentage of B; D = A
  // as a percentage of the base row R10. R20 is the calculated row R10.
  const auto fill = [&] {
    for (const char* t : {"QXCOLD", "QXLINE", "QXROWD", "QXTTLS"}) ASSERT_EQ(db_.EmptyTable(t), 0);
    Ledger({"A", "B"});
    Column({.id = "E", .function = 9, .cols = {"A", "B"}});
    Column({.id = "P", .function = 9, .calcType = 2, .per1 = "A", .per2 = "B"});
    Column({.id = "D", .function = 9, .calcType = 3, .per1 = "A"});
    Row({.seq = 5, .id = "B", .type = 6, .base = "R10"});
    Row({.seq = 10, .id = "R10"});
    Row({.seq = 20, .id = "R20", .type = 1, .rows = {"R10"}});
    Line(10, "ACCT1", {{"A", 1500, 2, 0}, {"B", 250, 2, 0}});
    Line(10, "ACCT2", {{"A", 700, 2, 0}, {"B", 300, 2, 0}});
    Line(20, "", {}, 1);
  };
  int32_t seq = 0;
  struct Case {
    const char* step;
    std::function<host::Status()> run;
    std::function<void()> check;  // the step's result once no fault fires
  };
  const Case cases[] = {
      {"CalcColumns of one row", [&] { return CalcColumns(run_, company_, 10); },
       [&] {
         EXPECT_EQ(Read(10, "ACCT1", "E").amount, 1750);
         EXPECT_EQ(Read(10, "ACCT2", "E").amount, 1000);
       }},
      {"CalcColumns of every row", [&] { return CalcColumns(run_, company_); },
       [&] { EXPECT_EQ(Read(10, "ACCT2", "E").amount, 1000); }},
      {"CalcRows", [&] { return CalcRows(run_, company_); },
       [&] {
         EXPECT_EQ(Read(20, "", "A").amount, 2200);
         EXPECT_EQ(Read(20, "", "E").amount, 2750);
       }},
      {"CalcPercentages", [&] { return CalcPercentages(run_, company_); },
       [&] {
         EXPECT_EQ(Read(10, "ACCT1", "P").amount, Pct(1500, 250));
         EXPECT_EQ(Read(10, "ACCT2", "D").amount, Pct(700, 2200));
       }},
      {"CalcTotals", [&] { return CalcTotals(run_, company_); },
       [&] {
         EXPECT_EQ(Total(GroupBy(1, 10), "B"), 550);
         EXPECT_EQ(Total(GroupBy(1, 10), "P"), Pct(2200, 550));
       }},
      {"GetRowSeq", [&] { return GetRowSeq(db_, "R20", &seq); }, [&] { EXPECT_EQ(seq, 20); }},
  };
  for (const Case& k : cases) {
    work::testing::SweepFaults(
        k.step, 200,
        [&] {
          fill();
          seq = 0;
          Messages(3);
        },
        k.run,
        [&](host::Status s) {
          const std::vector<std::string> errors = Messages(3);
          EXPECT_TRUE(host::isError(s)) << s;
          ASSERT_FALSE(errors.empty());
          EXPECT_NE(errors.back().find("SQL"), std::string::npos) << errors.back();
        },
        [&](host::Status s) {
          const std::vector<std::string> errors = Messages(3);
          ASSERT_EQ(s, 0) << ::testing::PrintToString(errors);
          EXPECT_TRUE(errors.empty()) << ::testing::PrintToString(errors);
          k.check();
        });
  }
}

// --- a warning goes on -----------------------------------------------------------------

// What a pass keeps per column set, here only which set it was made for.
struct SetSeen {
  SetSeen(calc::Ctx&, const calc::ColumnSet& set) : id(set.id) {}
  std::string id;
};

// A warning or an informational status a line's update answers goes on to
// the next line and is answered at the end; an error stops at its line.
TEST_F(CalcTest, AWarningOfALineGoesOnToTheNextLine) {
  Line(10, "1", {{"A", 1000}});
  Line(10, "2", {{"A", 2000}});
  Line(10, "3", {{"A", 3000}});
  calc::Ctx* c = nullptr;
  std::unique_ptr<calc::Ctx> hold;
  ASSERT_EQ(calc::MakeCtx(run_, company_.fiscPeriod, &c, &hold), 0);
  calc::LineSelection which;
  which.rowSeq = 10;
  calc::ColumnMask cells;
  cells.set(1);  // A
  struct Case {
    std::vector<host::Status> answers;  // the update's answer per line
    std::vector<int64_t> handed;        // column A of the lines handed on
    host::Status answered;
  };
  const Case cases[] = {
      {{0, 0, 0}, {1000, 2000, 3000}, 0},
      {{host::VIEW_WARNING, 0, 0}, {1000, 2000, 3000}, host::VIEW_WARNING},
      {{0, host::VIEW_REDUCED_COUNT, 0}, {1000, 2000, 3000}, host::VIEW_REDUCED_COUNT},
      {{host::VIEW_WARNING, host::VIEW_CHECK_FAILED, 0}, {1000, 2000}, host::VIEW_CHECK_FAILED},
  };
  for (const Case& k : cases) {
    std::vector<int64_t> handed;
    const host::Status s =
        calc::UpdateLines(*c, 1, which, cells, [&](calc::Line& l, const calc::Line&) {
          int64_t a = -1;
          EXPECT_EQ(host::decToScaled64(l.cells.amount[1].data(), 10, &a), 0);
          handed.push_back(a);
          return k.answers[handed.size() - 1];
        });
    EXPECT_EQ(s, k.answered) << ::testing::PrintToString(k.answers);
    EXPECT_EQ(handed, k.handed) << ::testing::PrintToString(k.answers);
  }
}

// Every column set some row has is loaded and handed on when the first
// answers a warning, which is answered at the end.
TEST_F(CalcTest, AWarningOfAColumnSetGoesOnToTheNextSet) {
  Ledger({"A"});
  Insert(WorkTableId::kCold, {{"COLSETID", T("OTHER")}, {"COLID", T("A")}, {"FUNCTION", I(2)}});
  Row({.seq = 10, .id = "R10"});
  Insert(WorkTableId::kRowd, {{"ROWSETID", T("RS")},
                              {"SEQNO", I(20)},
                              {"ROWID", T("SW")},
                              {"TYPE", I(8)},
                              {"COLSETID", T("OTHER")}});
  Row({.seq = 30, .id = "R30"});
  calc::Ctx* c = nullptr;
  std::unique_ptr<calc::Ctx> hold;
  ASSERT_EQ(calc::MakeCtx(run_, company_.fiscPeriod, &c, &hold), 0);
  calc::RowSets<SetSeen> sets(*c, kSet);
  std::vector<std::string> handed;
  const host::Status s = sets.LoadEvery([&](const calc::ColumnSet& set, SetSeen& seen) {
    EXPECT_EQ(seen.id, set.id);
    handed.push_back(set.id);
    return handed.size() == 1 ? host::VIEW_WARNING : host::VIEW_OK;
  });
  EXPECT_EQ(s, host::VIEW_WARNING);
  EXPECT_EQ(handed, (std::vector<std::string>{kSet, "OTHER"}));
  EXPECT_TRUE(Messages(3).empty());
}

}  // namespace
}  // namespace qxgen
