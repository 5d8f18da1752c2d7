// Account rows of QX0900 on the sample installation (amounts_testing.h):
// the ledger columns a row reads (FUNCTION, designators, currency types,
// report years and period codes) on 12 and 13 periods, the report periods
// 0, 14 and 15, columns without a fiscal set, a row written again over its
// lines, and the calculation columns of its lines.
//
// Every expected amount is worked out from the GLAFS rows read by SQL,
// never from what the generator wrote.
#include <gtest/gtest.h>

#include "amounts/amounts_testing.h"

namespace qxgen {
namespace {

using namespace amounts_testing;

// FUNCTION 1..8, SWAMOUNT, designators under RPTTYPE 0 and 1, currency
// types F, 0 and R, RPTYR and RPTYROFF, and the period-code kinds on SAMINC
// for period 3 of 2024.
TEST_F(AmountsTest, LedgerColumnsOnSaminc) {
  const Accounts a = Pick([](const std::string& sql) { return One("SAMINC", sql); });
  ASSERT_FALSE(a.revenue.empty() || a.asset.empty() || a.quantity.empty() || a.provisional.empty());
  struct Case {
    const char* what;
    std::string acct;
    Column col;
    int16_t swAmount;
    int16_t rptType;
    // The set read: year, designator, with P, currency type; then the
    // sign rule applied by the test.
    int year;
    char dsg;
    bool plusP;
    char type;
    int16_t colType;
  };
  auto col = [](int16_t function, const char* dsg, int16_t code, int16_t n = 0) {
    Column c;
    c.function = function;
    c.designator = dsg;
    c.code = code;
    c.number = n;
    return c;
  };
  auto withCur = [](Column c, const char* curType) {
    c.curType = curType;
    return c;
  };
  auto withYear = [](Column c, const char* yr, int16_t off) {
    c.rptYr = yr;
    c.rptYrOff = off;
    return c;
  };
  const std::vector<Case> cases = {
      {"F1 credit account", a.revenue, col(1, "A", 1), 0, 0, 2024, 'A', false, 'F', 0},
      {"F1 debit account", a.asset, col(1, "A", 1), 0, 0, 2024, 'A', false, 'F', 0},
      {"F2 raw", a.revenue, col(2, "A", 1), 0, 0, 2024, 'A', false, 'F', 0},
      {"F3 credit", a.revenue, col(3, "A", 1), 0, 0, 2024, 'A', false, 'F', 0},
      {"F3 debit", a.asset, col(3, "A", 1), 0, 0, 2024, 'A', false, 'F', 0},
      {"F4 credit", a.revenue, col(4, "A", 1), 0, 0, 2024, 'A', false, 'F', 0},
      {"F4 debit", a.asset, col(4, "A", 1), 0, 0, 2024, 'A', false, 'F', 0},
      {"F5", a.revenue, col(5, "A", 1), 0, 0, 2024, 'A', false, 'F', 0},
      {"F6", a.revenue, col(6, "A", 1), 0, 0, 2024, 'A', false, 'F', 0},
      {"F7", a.asset, col(7, "A", 1), 0, 0, 2024, 'A', false, 'F', 0},
      {"F8", a.revenue, col(8, "A", 1), 0, 0, 2024, 'A', false, 'F', 0},
      {"F4 SWAMOUNT 1", a.revenue, col(4, "A", 1), 1, 0, 2024, 'A', false, 'F', 0},
      {"F2 SWAMOUNT 2", a.revenue, col(2, "A", 1), 2, 0, 2024, 'A', false, 'F', 0},
      {"F2 SWAMOUNT 2 debit", a.asset, col(2, "A", 1), 2, 0, 2024, 'A', false, 'F', 0},
      {"0 RPTTYPE 0", a.provisional, withYear(col(2, "0", 20, 12), "2026", 0), 0, 0, 2026, 'A',
       false, 'F', 0},
      {"0 RPTTYPE 1 adds P", a.provisional, withYear(col(2, "0", 20, 12), "2026", 0), 0, 1, 2026,
       'A', true, 'F', 0},
      {"P", a.provisional, withYear(col(2, "P", 20, 12), "2026", 0), 0, 0, 2026, 'P', false, 'F',
       0},
      {"Q RPTTYPE 0", a.quantity, col(2, "Q", 1), 0, 0, 2024, 'Q', false, 'F', 2},
      {"Q RPTTYPE 1 reads O", a.quantity, col(2, "Q", 1), 0, 1, 2024, 'O', false, 'F', 2},
      {"U reads Q", a.quantity, col(2, "U", 1), 0, 1, 2024, 'Q', false, 'F', 0},
      {"O", a.quantity, col(2, "O", 1), 0, 0, 2024, 'O', false, 'F', 2},
      {"budget 1", a.revenue, col(2, "1", 1), 0, 0, 2024, '1', false, 'F', 0},
      {"budget 2", a.asset, col(2, "2", 18), 0, 1, 2024, '2', false, 'F', 0},
      {"CURTYPE 0", a.revenue, withCur(col(2, "A", 1), "0"), 0, 0, 2024, 'A', false, 'F', 0},
      {"CURTYPE R, A", a.revenue, withCur(col(2, "A", 1), "R"), 0, 0, 2024, 'R', false, 'F', 0},
      {"CURTYPE R, P", a.provisional, withYear(withCur(col(2, "P", 20, 12), "R"), "2026", 0), 0, 0,
       2026, 'T', false, 'F', 0},
      {"CURTYPE R, 0 RPTTYPE 1", a.provisional,
       withYear(withCur(col(2, "0", 20, 12), "R"), "2026", 0), 0, 1, 2026, 'T', false, 'F', 0},
      {"RPTYR", a.revenue, withYear(col(2, "A", 1), "2023", 0), 0, 0, 2023, 'A', false, 'F', 0},
      {"RPTYROFF -1", a.revenue, withYear(col(2, "A", 1), "", -1), 0, 0, 2023, 'A', false, 'F', 0},
      {"opening", a.asset, col(2, "A", 17), 0, 0, 2024, 'A', false, 'F', 0},
      {"net change", a.revenue, col(2, "A", 18), 0, 0, 2024, 'A', false, 'F', 0},
      {"range over the year end", a.revenue, col(2, "A", 38), 0, 0, 2024, 'A', false, 'F', 0},
      {"average balance", a.asset, col(2, "A", 55), 0, 0, 2024, 'A', false, 'F', 0},
      {"average net change", a.revenue, col(2, "A", 57), 0, 0, 2024, 'A', false, 'F', 0},
      {"periods back", a.revenue, col(2, "A", 21, 2), 0, 0, 2024, 'A', false, 'F', 0},
  };
  size_t nonZero = 0;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Request(0, 0, 0, k.rptType, "USD");
    Row row;
    row.swAmount = k.swAmount;
    row.filter = AccountFilter({k.acct});
    Load(row, {k.col});
    CompanyRun& c = Company(0, "2024", 3);
    ASSERT_EQ(ProcessAccountRow(run_, c, 10), 0) << ::testing::PrintToString(TakeMessageTexts());
    const int year = k.year;
    const std::optional<int64_t> raw = Expected("SAMINC", k.acct, year, k.dsg, k.plusP, "USD",
                                                k.type, k.col.code, k.col.number, 3, k12);
    ASSERT_TRUE(raw.has_value());
    int64_t x = *raw;
    const char bal = One("SAMINC", "SELECT ACCTBAL FROM GLAMF WHERE ACCTID = '" + k.acct + "'")[0];
    switch (k.col.function) {
      case 1:
      case 5: x = bal == '2' ? -x : x; break;
      case 3:
      case 7: x = x < 0 ? 0 : x; break;
      case 4:
      case 8: x = x > 0 ? 0 : -x; break;
      default: break;
    }
    if (k.swAmount == 1 || (k.swAmount == 2 && x < 0)) x = -x;
    const std::map<std::string, Cell> cells = Cells();
    ASSERT_EQ(cells.size(), 1u);
    ASSERT_EQ(cells.count(k.acct), 1u);
    EXPECT_EQ(cells.at(k.acct).amount, x) << "raw " << *raw;
    if (x != 0) ++nonZero;
    EXPECT_EQ(cells.at(k.acct).decimals, 2);
    EXPECT_EQ(cells.at(k.acct).type, k.colType);
  }
  // The amounts were not zero where the sign rules had something to do.
  EXPECT_GE(nonZero, cases.size() - 3);
}

// A designator that names no stored set (budget 3) and an account without
// the year write no line; a second column of the row only sets its cells.
TEST_F(AmountsTest, ColumnsWithoutAFiscalSetWriteNothingAndLaterColumnsUpdate) {
  const Accounts a = Pick([](const std::string& sql) { return One("SAMINC", sql); });
  Row row;
  row.filter = AccountFilter({a.revenue, a.asset});
  Column none;
  none.designator = "3";
  none.colId = "A";
  Column later;
  later.colId = "AB";
  later.code = 18;
  Column before;  // COLID order is text order: A, AB, B
  before.colId = "B";
  before.designator = "1";
  Load(row, {none, later, before});
  CompanyRun& c = Company(0, "2024", 3);
  ASSERT_EQ(ProcessAccountRow(run_, c, 10), 0) << ::testing::PrintToString(TakeMessageTexts());
  const auto colA = Cells("A"), colAB = Cells("AB"), colB = Cells("B");
  ASSERT_EQ(colAB.size(), 2u);
  for (const std::string& acct : {a.revenue, a.asset}) {
    SCOPED_TRACE(acct);
    EXPECT_EQ(colA.at(acct).amount, 0);
    EXPECT_EQ(colA.at(acct).decimals, 0);  // never set
    EXPECT_EQ(colAB.at(acct).amount,
              *Expected("SAMINC", acct, 2024, 'A', false, "USD", 'F', 18, 0, 3, k12));
    EXPECT_EQ(colB.at(acct).amount,
              *Expected("SAMINC", acct, 2024, '1', false, "USD", 'F', 1, 0, 3, k12));
  }
  // A year without sets writes no line.
  Column old;
  old.rptYr = "2019";
  Load(row, {old});
  ASSERT_EQ(ProcessAccountRow(run_, c, 10), 0);
  EXPECT_TRUE(Cells().empty());
}

// SAMEUR's thirteen periods: period 13 and ranges over its year end.
TEST_F(AmountsTest, ThirteenPeriodsOnSameur) {
  const Accounts a = Pick([](const std::string& sql) { return One("SAMEUR", sql); });
  ASSERT_FALSE(a.revenue.empty());
  host::CompanyInfo info;
  ASSERT_EQ(host::companyInfoRead(links_[2], &info), 0);
  ASSERT_EQ(info.periods, 13);
  const host::CalendarShape k13Shape{info.periods, info.q4};
  for (int16_t period : {int16_t{13}, int16_t{2}}) {
    for (int16_t code : {int16_t{1}, int16_t{17}, int16_t{18}, int16_t{38}, int16_t{57}}) {
      SCOPED_TRACE(std::to_string(period) + " code " + std::to_string(code));
      Row row;
      row.filter = AccountFilter({a.revenue});
      Column col;
      col.code = code;
      Load(row, {col});
      CompanyRun& c = Company(2, "2024", period);
      // The session company is SAMINC (USD): a by-company run without
      // translation keeps EUR amounts; stage 2 needs SORTBY 3 and no switch.
      Request(3, 0, 0, 0, "USD");
      ASSERT_EQ(ProcessAccountRow(run_, c, 10), 0) << ::testing::PrintToString(TakeMessageTexts());
      const auto cells = Cells();
      ASSERT_EQ(cells.count(a.revenue), 1u);
      EXPECT_EQ(cells.at(a.revenue).amount, *Expected("SAMEUR", a.revenue, 2024, 'A', false, "EUR",
                                                      'F', code, 0, period, k13Shape));
      EXPECT_EQ(cells.at(a.revenue).decimals, 2);
    }
  }
}

// Report periods 0, 14 and 15 read their own periods.
TEST_F(AmountsTest, PeriodsZeroFourteenAndFifteenReadTheirOwnPeriods) {
  const Accounts a = Pick([](const std::string& sql) { return One("SAMINC", sql); });
  for (int16_t period : {int16_t{0}, int16_t{14}, int16_t{15}}) {
    for (int16_t code : {int16_t{1}, int16_t{17}, int16_t{18}, int16_t{16}}) {
      SCOPED_TRACE(std::to_string(period) + " code " + std::to_string(code));
      Row row;
      row.filter = AccountFilter({a.revenue, a.asset});
      Column col;
      col.code = code;
      Load(row, {col});
      CompanyRun& c = Company(0, "2023", period);
      ASSERT_EQ(ProcessAccountRow(run_, c, 10), 0) << ::testing::PrintToString(TakeMessageTexts());
      const auto cells = Cells();
      for (const std::string& acct : {a.revenue, a.asset})
        EXPECT_EQ(cells.at(acct).amount,
                  *Expected("SAMINC", acct, 2023, 'A', false, "USD", 'F', code, 0, period, k12));
    }
  }
  // Period 15 of a closed year holds the close: the revenue account's
  // balance through period 15 is zero, through 14 it is not.
  Row row;
  row.filter = AccountFilter({a.revenue});
  Load(row, {Column{}});
  ASSERT_EQ(ProcessAccountRow(run_, Company(0, "2023", 15), 10), 0);
  EXPECT_EQ(Cells().at(a.revenue).amount, 0);
  Load(row, {Column{}});
  ASSERT_EQ(ProcessAccountRow(run_, Company(0, "2023", 14), 10), 0);
  EXPECT_NE(Cells().at(a.revenue).amount, 0);
}

// A row whose lines are there already (the same company, row and section
// once more) updates the cells of its lines and adds the lines that are
// new, as column after column did.
TEST_F(AmountsTest, ARowWrittenAgainUpdatesItsLinesAndAddsNewOnes) {
  const Accounts a = Pick([](const std::string& sql) { return One("SAMINC", sql); });
  Row row;
  row.filter = AccountFilter({a.revenue});
  Load(row, {Column{}});
  CompanyRun& c = Company(0, "2024", 3);
  ASSERT_EQ(ProcessAccountRow(run_, c, 10), 0) << ::testing::PrintToString(TakeMessageTexts());
  ASSERT_EQ(Cells().size(), 1u);
  Statement st;
  ASSERT_EQ(db_.Prepare("UPDATE QXCOLD SET FIELDNAME = 18, IDXFRFISC = " +
                            std::to_string(host::periodAmountField(18, 0)),
                        &st),
            0);
  ASSERT_EQ(db_.Step(st), SQLITE_DONE);
  const std::string both = Pad(AccountFilter({a.revenue, a.asset}), 1024);
  Statement rowSt;
  ASSERT_EQ(db_.Prepare("UPDATE QXROWD SET FILTER = ?", &rowSt), 0);
  ASSERT_EQ(db_.BindText(rowSt, 1, both.data(), both.size()), 0);
  ASSERT_EQ(db_.Step(rowSt), SQLITE_DONE);
  ASSERT_EQ(ProcessAccountRow(run_, c, 10), 0) << ::testing::PrintToString(TakeMessageTexts());
  const auto cells = Cells();
  ASSERT_EQ(cells.size(), 2u);
  for (const std::string& acct : {a.revenue, a.asset})
    EXPECT_EQ(cells.at(acct).amount,
              *Expected("SAMINC", acct, 2024, 'A', false, "USD", 'F', 18, 0, 3, k12))
        << acct;
  EXPECT_NE(*Expected("SAMINC", a.revenue, 2024, 'A', false, "USD", 'F', 18, 0, 3, k12),
            *Expected("SAMINC", a.revenue, 2024, 'A', false, "USD", 'F', 1, 0, 3, k12));
}

// Calculation columns of an account row: its new lines carry them as
// CalcColumns works them out (a sum, a formula); a formula giving no
// number warns once and leaves 0; a row written again over its lines
// keeps them right.
TEST_F(AmountsTest, CalculationColumnsOfTheRowsLines) {
  const Accounts a = Pick([](const std::string& sql) { return One("SAMINC", sql); });
  ASSERT_FALSE(a.revenue.empty() || a.asset.empty());
  struct Case {
    const char* what;
    int16_t calcType;  // 0 columns, 4 formula
    const char* formula;
    bool warns;
    // C from A (balance) and B (net change of the period), thousandths.
    std::function<int64_t(int64_t, int64_t)> expected;
  };
  const std::vector<Case> cases = {
      {"A less B", 0, "", false, [](int64_t x, int64_t y) { return x - y; }},
      {"formula", 4, "{COLA} * 2 + {COLB}", false, [](int64_t x, int64_t y) { return 2 * x + y; }},
      {"no number", 4, "{COLA} / 0", true, [](int64_t, int64_t) { return int64_t{0}; }},
  };
  const work::WorkTable& cold = cat_[work::WorkTableId::kCold];
  const auto width = [&](const char* name) {
    return cold.columns[static_cast<size_t>(cold.Find(name))].size;
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    run_.defs.calcWarned.clear();
    TakeMessageTexts();
    Request(0, 0, 0, 0, "USD");
    Row row;
    row.filter = AccountFilter({a.revenue, a.asset});
    Column balance, net;
    net.colId = "B";
    net.code = 18;
    Load(row, {balance, net});
    Statement st;
    ASSERT_EQ(db_.Prepare("INSERT INTO QXCOLD (COLSETID, COLID, FUNCTION, CALCTYPE, COL1, COL1OP, "
                          "COL2, COL2OP, FORMULA1) VALUES (?, ?, 9, ?, ?, 0, ?, 1, ?)",
                          &st),
              0);
    const std::string texts[] = {Pad("AMOUNTS", width("COLSETID")), Pad("C", width("COLID")),
                                 Pad("A", width("COL1")), Pad("B", width("COL2")),
                                 Pad(k.formula, width("FORMULA1"))};
    ASSERT_EQ(db_.BindText(st, 1, texts[0].data(), texts[0].size()), 0);
    ASSERT_EQ(db_.BindText(st, 2, texts[1].data(), texts[1].size()), 0);
    ASSERT_EQ(db_.BindInt(st, 3, k.calcType), 0);
    for (int i = 2; i < 5; ++i)
      ASSERT_EQ(db_.BindText(st, i + 2, texts[i].data(), texts[i].size()), 0);
    ASSERT_EQ(db_.Step(st), SQLITE_DONE);

    CompanyRun& c = Company(0, "2024", 3);
    for (int pass = 0; pass < 2; ++pass) {
      SCOPED_TRACE(pass == 0 ? "new lines" : "written again");
      const host::Status s = ProcessAccountRow(run_, c, 10);
      const std::vector<std::string> messages = TakeMessageTexts();
      // The warning comes once per run.
      const bool warning = k.warns && pass == 0;
      EXPECT_EQ(s, warning ? host::VIEW_WARNING : host::VIEW_OK)
          << ::testing::PrintToString(messages);
      EXPECT_EQ(messages.size(), warning ? 1u : 0u) << ::testing::PrintToString(messages);
      const std::map<std::string, Cell> cells = Cells("C");
      ASSERT_EQ(cells.size(), 2u);
      for (const std::string& acct : {a.revenue, a.asset}) {
        SCOPED_TRACE(acct);
        const int64_t x = *Expected("SAMINC", acct, 2024, 'A', false, "USD", 'F', 1, 0, 3, k12);
        const int64_t y = *Expected("SAMINC", acct, 2024, 'A', false, "USD", 'F', 18, 0, 3, k12);
        EXPECT_EQ(cells.at(acct).amount, k.expected(x, y));
        EXPECT_EQ(cells.at(acct).decimals, 2);
        EXPECT_EQ(cells.at(acct).type, 0);
      }
    }
  }
}

}  // namespace
}  // namespace qxgen
