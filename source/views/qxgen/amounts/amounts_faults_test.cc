// What stops an account row of QX0900 (amounts_testing.h): a fiscal-set
// read that fails, a cancel seen when the meter takes text, and a failing
// prepare, step or bind of the work database at every call in turn.
#include <gtest/gtest.h>

#include "amounts/amounts_testing.h"

namespace qxgen {
namespace {

using namespace amounts_testing;

// A fiscal-set read that fails for another reason than a missing set stops
// the row with the failure; it is never taken for "no fiscal set".
TEST_F(AmountsTest, AFailingFiscalSetReadStopsTheRow) {
  const Accounts a = Pick([](const std::string& sql) { return One("SAMEUR", sql); });
  Row row;
  row.filter = AccountFilter({a.revenue});
  Load(row, {Column{}});
  Exec("SAMEUR", "ALTER TABLE GLAFS RENAME TO GLAFS_AWAY");
  CompanyRun& c = Company(2, "2024", 3);
  const host::Status s = ProcessAccountRow(run_, c, 10);
  Exec("SAMEUR", "ALTER TABLE GLAFS_AWAY RENAME TO GLAFS");
  TakeMessages();
  EXPECT_TRUE(host::isError(s)) << s;
  EXPECT_TRUE(Cells().empty());
  // With the table back the same row reads its amount.
  CompanyRun& again = Company(2, "2024", 3);
  ASSERT_EQ(ProcessAccountRow(run_, again, 10), 0) << ::testing::PrintToString(TakeMessageTexts());
  EXPECT_EQ(Cells().size(), 1u);
}

int64_t FrozenClock() { return 1000; }

// The cancel flag is asked when the meter takes a new text: a cancel then
// stops the row before the account's line; while no text is due it waits.
TEST_F(AmountsTest, ACancelIsSeenWhenTheMeterTakesText) {
  const Accounts a = Pick([](const std::string& sql) { return One("SAMINC", sql); });
  Row row;
  row.filter = AccountFilter({a.revenue, a.asset});
  Load(row, {Column{}});
  const host::MeterId meter = host::meterOpen(session_, "Generating Report TEST ...");
  ASSERT_NE(meter, 0u);
  run_.meter = meter;
  host::meterSetClock(&FrozenClock);
  host::meterScriptCancel(1);
  TakeMessages();
  EXPECT_EQ(ProcessAccountRow(run_, Company(0, "2024", 3), 10), host::VIEW_CANCELLED);
  EXPECT_EQ(TakeMessageTexts(), std::vector<std::string>{"Print run cancelled by user."});
  EXPECT_TRUE(Cells().empty());
  // The clock stands still: no text is due, so the cancel is not asked for.
  host::meterScriptCancel(0);
  host::meterScriptCancel(1);
  Load(row, {Column{}});
  EXPECT_EQ(ProcessAccountRow(run_, Company(0, "2024", 3), 10), 0);
  EXPECT_EQ(Cells().size(), 2u);
  host::meterScriptCancel(0);
  host::meterSetClock(nullptr);
  run_.meter = 0;
  host::meterClose(meter);
}

// A failing prepare, step or bind of the work database, staged at every
// call of an account row in turn, stops the row with an error status and
// the database's message, never a warning or a silent success; past the
// row's last call its lines are those of a run without a fault. The row
// takes the account segment's common description (CONSOLBY 6), and is
// written once into empty tables and once again over its own lines.
TEST_F(AmountsTest, EveryFailingStepOrBindStopsTheRow) {
  Row row;
  row.consolBy = 6;
  row.filter = AccountFilter({"400010001", "400020001"});
  Column balance, net;
  net.colId = "B";
  net.code = 18;
  CompanyRun& c = Company(0, "2024", 3);
  Load(row, {balance, net});
  ASSERT_EQ(ProcessAccountRow(run_, c, 10), 0) << ::testing::PrintToString(TakeMessageTexts());
  std::map<std::string, int64_t> amounts;
  for (const auto& [acct, cell] : Cells("B")) amounts[acct] = cell.amount;
  const std::map<std::string, std::string> descs = Texts("GROUPDESC");
  ASSERT_EQ(amounts.size(), 2u);
  for (bool again : {false, true}) {
    work::testing::SweepFaults(
        again ? "written again" : "new lines", 600,
        [&] {
          Load(row, {balance, net});
          if (again) {
            ASSERT_EQ(ProcessAccountRow(run_, c, 10), 0);
          }
          TakeMessageTexts();
        },
        [&] { return ProcessAccountRow(run_, c, 10); },
        [&](host::Status s) {
          const std::vector<std::string> texts = TakeMessageTexts();
          EXPECT_TRUE(host::isError(s)) << s;
          EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const std::string& t) {
            return t.find("SQL") == 0;
          })) << ::testing::PrintToString(texts);
        },
        [&](host::Status s) {
          const std::vector<std::string> texts = TakeMessageTexts();
          ASSERT_EQ(s, 0) << ::testing::PrintToString(texts);
          EXPECT_TRUE(texts.empty()) << ::testing::PrintToString(texts);
          std::map<std::string, int64_t> now;
          for (const auto& [acct, cell] : Cells("B")) now[acct] = cell.amount;
          EXPECT_EQ(now, amounts);
          EXPECT_EQ(Texts("GROUPDESC"), descs);
        });
  }
}

}  // namespace
}  // namespace qxgen
