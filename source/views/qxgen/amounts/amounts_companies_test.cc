// Account rows of QX0900 over companies and currencies (amounts_testing.h):
// a consolidation translated into the functional and the report currency
// at the samples' rates, the request's rate, a missing rate, the company
// reference that decides whether a column applies, and companies of one
// section each reading their own sets.
#include <gtest/gtest.h>

#include "amounts/amounts_testing.h"

namespace qxgen {
namespace {

using namespace amounts_testing;

const std::vector<host::samples::Rate>& SampleRates() {
  static const std::vector<host::samples::Rate> all =
      host::samples::rates({"USD", "CAD", "EUR"}, 2023, 4);
  return all;
}

// A by-company consolidation of SAMLTD (CAD) for SAMINC (USD): stage 1 at
// the SP rate of home USD, source CAD on or before the period end, rounded
// to cents; then, for a report in CAD, stage 2 at the request's rate. The
// USD source-currency set and quantities stay as they are.
TEST_F(AmountsTest, ConsolidationTranslatesIntoTheFunctionalAndTheReportCurrency) {
  const Accounts a = Pick([](const std::string& sql) { return One("SAMLTD", sql); });
  const std::string source =
      One("SAMLTD", "SELECT ACCTID FROM GLAFS WHERE FSCSCURTYP = 'S' AND FSCSYR = '2024' LIMIT 1");
  ASSERT_FALSE(source.empty());
  Row row;
  row.filter = AccountFilter({a.revenue, a.asset, a.quantity, source});
  Column functional;  // A: functional amounts
  functional.colId = "A";
  Column sourceCur;  // B: the USD source-currency set
  sourceCur.colId = "B";
  sourceCur.curType = "S";
  sourceCur.curId = "USD";
  Column qty;  // C: quantities
  qty.colId = "C";
  qty.designator = "Q";
  Column zero;  // D: CURTYPE 0 translates like F
  zero.colId = "D";
  zero.curType = "0";
  zero.code = 18;
  const host::samples::Rate* sp =
      host::samples::findRate(SampleRates(), "USD", "SP", "CAD", 20240331);
  ASSERT_NE(sp, nullptr);
  const int64_t reportRate = 13579246;  // 1.3579246 USD -> CAD
  for (const char* report : {"USD", "CAD"}) {
    SCOPED_TRACE(report);
    Request(3, 1, 0, 0, report, reportRate, 1);
    Load(row, {functional, sourceCur, qty, zero});
    CompanyRun& c = Company(1, "2024", 3);
    ASSERT_EQ(c.rateDate, 20240331);
    ASSERT_EQ(ProcessAccountRow(run_, c, 10), 0) << ::testing::PrintToString(TakeMessageTexts());
    const bool toCad = std::string(report) == "CAD";
    auto translated = [&](int64_t cad) {
      const int64_t usd = Convert(cad, sp->rate, sp->oper, 2);
      return toCad ? Convert(usd, reportRate, 1, 2) : usd;
    };
    const auto colA = Cells("A"), colB = Cells("B"), colC = Cells("C"), colD = Cells("D");
    for (const std::string& acct : {a.revenue, a.asset}) {
      SCOPED_TRACE(acct);
      const int64_t cad = *Expected("SAMLTD", acct, 2024, 'A', false, "CAD", 'F', 1, 0, 3, k12);
      ASSERT_NE(cad, 0);
      EXPECT_EQ(colA.at(acct).amount, translated(cad));
      EXPECT_EQ(colA.at(acct).decimals, 2);
      const int64_t net = *Expected("SAMLTD", acct, 2024, 'A', false, "CAD", 'F', 18, 0, 3, k12);
      EXPECT_EQ(colD.at(acct).amount, translated(net));
    }
    // The source-currency column: no stage 1 (not functional), no stage 2.
    const int64_t usd = *Expected("SAMLTD", source, 2024, 'A', false, "USD", 'S', 1, 0, 3, k12);
    ASSERT_NE(usd, 0);
    EXPECT_EQ(colB.at(source).amount, usd);
    EXPECT_EQ(colB.at(source).decimals, 2);
    // Quantities are never translated.
    const int64_t q = *Expected("SAMLTD", a.quantity, 2024, 'Q', false, "CAD", 'F', 1, 0, 3, k12);
    ASSERT_NE(q, 0);
    EXPECT_EQ(colC.at(a.quantity).amount, q);
    EXPECT_EQ(colC.at(a.quantity).type, 2);
  }
}

// The session company's own amounts in another report currency: stage 2
// at RATEEXCH and RATEOP, rounded to the report currency's decimals, which
// COLDEC then holds (JPY has none). Quantities and reporting-currency
// columns stay as they are.
TEST_F(AmountsTest, ReportCurrencyTranslationUsesTheRequestsRate) {
  const Accounts a = Pick([](const std::string& sql) { return One("SAMINC", sql); });
  Row row;
  row.filter = AccountFilter({a.revenue, a.asset, a.quantity});
  Column functional;
  functional.colId = "A";
  Column qty;
  qty.colId = "B";
  qty.designator = "U";
  Column reporting;
  reporting.colId = "C";
  reporting.curType = "R";
  const struct {
    const char* cur;
    int64_t rate;
    int16_t oper;
    int decimals;
  } kCases[] = {{"CAD", 13456789, 1, 2}, {"EUR", 10912345, 2, 2}, {"JPY", 1501234567, 1, 0}};
  for (const auto& k : kCases) {
    for (int16_t sortBy : {int16_t{0}, int16_t{1}}) {
      SCOPED_TRACE(std::string(k.cur) + " SORTBY " + std::to_string(sortBy));
      // The switches play no part outside a by-company run.
      Request(sortBy, 0, 0, 0, k.cur, k.rate, k.oper);
      Load(row, {functional, qty, reporting});
      CompanyRun& c = Company(0, "2024", 3);
      ASSERT_EQ(ProcessAccountRow(run_, c, 10), 0) << ::testing::PrintToString(TakeMessageTexts());
      const auto colA = Cells("A"), colB = Cells("B"), colC = Cells("C");
      for (const std::string& acct : {a.revenue, a.asset}) {
        SCOPED_TRACE(acct);
        const int64_t usd = *Expected("SAMINC", acct, 2024, 'A', false, "USD", 'F', 1, 0, 3, k12);
        EXPECT_EQ(colA.at(acct).amount, Convert(usd, k.rate, k.oper, k.decimals));
        EXPECT_EQ(colA.at(acct).decimals, k.decimals);
        const int64_t r = *Expected("SAMINC", acct, 2024, 'R', false, "USD", 'F', 1, 0, 3, k12);
        EXPECT_EQ(colC.at(acct).amount, r);
        EXPECT_EQ(colC.at(acct).decimals, 2);
      }
      EXPECT_EQ(colB.at(a.quantity).amount,
                *Expected("SAMINC", a.quantity, 2024, 'Q', false, "USD", 'F', 1, 0, 3, k12));
    }
  }
  // A by-company run without consolidation or translation converts nothing.
  Request(3, 0, 0, 0, "CAD", 13456789, 1);
  Load(row, {functional});
  CompanyRun& c = Company(0, "2024", 3);
  ASSERT_EQ(ProcessAccountRow(run_, c, 10), 0);
  EXPECT_EQ(Cells("A").at(a.revenue).amount,
            *Expected("SAMINC", a.revenue, 2024, 'A', false, "USD", 'F', 1, 0, 3, k12));
}

// A company whose rate type has no rate stops the row with the message
// naming the rate type and the currency, and 100.
TEST_F(AmountsTest, AMissingRateStopsTheRunWithItsMessage) {
  const Accounts a = Pick([](const std::string& sql) { return One("SAMLTD", sql); });
  Row row;
  row.filter = AccountFilter({a.revenue});
  Load(row, {Column{}});
  Request(3, 1, 0, 0, "USD");
  CompanyRun& c = Company(1, "2024", 3, "XX");
  TakeMessages();
  EXPECT_EQ(ProcessAccountRow(run_, c, 10), 100);
  EXPECT_EQ(TakeMessageTexts(),
            std::vector<std::string>{"Incorrect Procedure. No exchange rate found for Rate Type XX "
                                     "and Source Currency CAD."});
  EXPECT_TRUE(Cells().empty());
  // Without consolidation or translation the same company needs no rate.
  Request(3, 0, 0, 0, "USD");
  EXPECT_EQ(ProcessAccountRow(run_, c, 10), 0);
  EXPECT_EQ(Cells().size(), 1u);
}

// Whether a column applies to SAMINC by its COYREFTYPE: one company, a
// range of companies (either end open when blank), or the members of a company group (whose ID
// holds a quote, a blank and a percent sign).
TEST_F(AmountsTest, CompanyReferenceDecidesWhetherAColumnApplies) {
  const Accounts a = Pick([](const std::string& sql) { return One("SAMINC", sql); });
  const struct {
    int16_t refType, range;
    const char *org, *orgTo, *group;
    bool applies;
  } kCases[] = {
      {0, 0, "SAMLTD", "", "", true},
      {1, 0, "", "", "", true},
      {1, 0, "SAMINC", "", "", true},
      {1, 0, "SAMLTD", "", "", false},
      {1, 1, "SAMA", "SAMJ", "", true},
      {1, 1, "SAMJ", "SAMZ", "", false},
      {1, 1, "SAMINC", "SAMINC", "", true},
      {1, 1, "SAMEUR", "SAMEUR", "", false},
      // A blank end is open.
      {1, 1, "", "SAMINC", "", true},
      {1, 1, "", "SAMEUR", "", false},
      {1, 1, "SAMINC", "", "", true},
      {1, 1, "SAMLTD", "", "", false},
      {1, 1, "", "", "", true},
      {2, 0, "", "", "G\"1 %", true},
      {2, 0, "", "", "G", false},
      {2, 0, "", "", "G\"1", false},
      {2, 0, "", "", "NONE", false},
      {3, 0, "", "", "G", true},
  };
  for (const auto& k : kCases) {
    SCOPED_TRACE(std::to_string(k.refType) + " " + k.org + ".." + k.orgTo + " [" + k.group + "]");
    Row row;
    row.filter = AccountFilter({a.revenue});
    Column col;
    col.coyRefType = k.refType;
    col.coyRange = k.range;
    col.orgId = k.org;
    col.orgIdTo = k.orgTo;
    col.groupId = k.group;
    Load(row, {col});
    CompanyRun& c = Company(0, "2024", 3);
    ASSERT_EQ(ProcessAccountRow(run_, c, 10), 0) << ::testing::PrintToString(TakeMessageTexts());
    EXPECT_EQ(Cells().size(), k.applies ? 1u : 0u);
  }
}

// Two companies of other calendars and currencies in one section (a
// consolidation's pass), each with its own run: every company's lines hold
// its own sets' amounts, the same as when each runs alone.
TEST_F(AmountsTest, CompaniesOfOneSectionReadTheirOwnSets) {
  const Accounts inc = Pick([](const std::string& sql) { return One("SAMINC", sql); });
  const Accounts eur = Pick([](const std::string& sql) { return One("SAMEUR", sql); });
  ASSERT_FALSE(inc.revenue.empty() || eur.revenue.empty());
  host::CompanyInfo info;
  ASSERT_EQ(host::companyInfoRead(links_[2], &info), 0);
  ASSERT_EQ(info.periods, 13);
  const host::CalendarShape k13{info.periods, info.q4};
  Row row;
  row.filter = AccountFilter({inc.revenue, inc.asset, eur.revenue, eur.asset});
  Column balance;
  balance.colId = "A";
  Column overYearEnd;
  overYearEnd.colId = "B";
  overYearEnd.code = 38;
  Column prior;
  prior.colId = "C";
  prior.code = 18;
  prior.rptYrOff = -1;
  Request(3, 0, 0, 0, "USD");  // by company, no translation: each in its own currency
  auto expectOwn = [&](const char* org, const Accounts& a, const std::string& cur,
                       host::CalendarShape shape) {
    SCOPED_TRACE(org);
    const auto colA = Cells("A", org), colB = Cells("B", org), colC = Cells("C", org);
    for (const std::string& acct : {a.revenue, a.asset}) {
      SCOPED_TRACE(acct);
      const bool all = colA.count(acct) == 1 && colB.count(acct) == 1 && colC.count(acct) == 1;
      EXPECT_TRUE(all);
      if (!all) continue;
      EXPECT_EQ(colA.at(acct).amount,
                *Expected(org, acct, 2024, 'A', false, cur, 'F', 1, 0, 3, shape));
      EXPECT_EQ(colB.at(acct).amount,
                *Expected(org, acct, 2024, 'A', false, cur, 'F', 38, 0, 3, shape));
      EXPECT_EQ(colC.at(acct).amount,
                *Expected(org, acct, 2023, 'A', false, cur, 'F', 18, 0, 3, shape));
    }
    return std::make_tuple(colA, colB, colC);
  };
  Load(row, {balance, overYearEnd, prior});
  ASSERT_EQ(ProcessAccountRow(run_, Company(0, "2024", 3), 10), 0)
      << ::testing::PrintToString(TakeMessageTexts());
  ASSERT_EQ(ProcessAccountRow(run_, Company(2, "2024", 3), 10), 0)
      << ::testing::PrintToString(TakeMessageTexts());
  auto same = [](const std::map<std::string, Cell>& x, const std::map<std::string, Cell>& y) {
    if (x.size() != y.size()) return false;
    for (const auto& [acct, cell] : x) {
      const auto it = y.find(acct);
      if (it == y.end() || it->second.amount != cell.amount ||
          it->second.decimals != cell.decimals || it->second.type != cell.type)
        return false;
    }
    return true;
  };
  const auto together =
      std::make_pair(expectOwn("SAMINC", inc, "USD", k12), expectOwn("SAMEUR", eur, "EUR", k13));
  Load(row, {balance, overYearEnd, prior});
  ASSERT_EQ(ProcessAccountRow(run_, Company(2, "2024", 3), 10), 0);
  const auto eurAlone = expectOwn("SAMEUR", eur, "EUR", k13);
  EXPECT_TRUE(same(std::get<0>(together.second), std::get<0>(eurAlone)));
  EXPECT_TRUE(same(std::get<1>(together.second), std::get<1>(eurAlone)));
  Load(row, {balance, overYearEnd, prior});
  ASSERT_EQ(ProcessAccountRow(run_, Company(0, "2024", 3), 10), 0);
  const auto incAlone = expectOwn("SAMINC", inc, "USD", k12);
  EXPECT_TRUE(same(std::get<0>(together.first), std::get<0>(incAlone)));
  EXPECT_TRUE(same(std::get<2>(together.first), std::get<2>(incAlone)));
}

}  // namespace
}  // namespace qxgen
