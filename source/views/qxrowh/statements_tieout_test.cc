// The predefined statements tie out on the accounts of the sample
// companies. The row sets are the ones the tables' creation stores; each
// account row selects its accounts through the account view GL0110 with the
// filter QX0111 builds from the row's stored selection; the amounts are the
// actual fiscal sets (GLAFS, functional currency) read by SQL; calculation
// rows add up their stored operands. At each report period:
//   - every account with a balance or a movement is on exactly one account
//     row of the balance sheet and of the cash flow statement, and an
//     income statement account (ACCTTYPE "I") on exactly one of the income
//     statement, any other account on none;
//   - total assets equal total liabilities and equity;
//   - the balance sheet's profit line is the income statement's net income,
//     and that is the net income of the fiscal sets of the "I" accounts;
//   - the operating, investing and financing cash flows add up to the
//     change in cash, and the cash flow's net income is the same again.
// Amounts are raw (debit positive) and shown with the sign the row's
// CURREVSIGN gives, as the statements print them.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "design/account_sync.h"
#include "design/rowd_fields.h"
#include "host/link.h"
#include "host/runtime.h"
#include "template/sample_install_testing.h"

namespace qxrowh {
namespace {

namespace fs = std::filesystem;

constexpr const char* kCompanies[] = {"SAMINC", "SAMLTD", "SAMEUR"};
constexpr int32_t kAcctIdField = 1;  // of the account view
constexpr int kNoRow = -1;

std::string Trim(std::string s) {
  s.resize(strnlen(s.c_str(), s.size()));
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// One row of a set as stored, with the accounts it selects.
struct Row {
  std::string rowId, desc, filter;
  int16_t type = 0, calcType = 0, revSign = 0;
  std::vector<std::string> operands;  // ROW1..ROW10 that are not blank
  std::vector<int16_t> operandOps;    // their ROWnOP
  std::string rowFrom, rowTo;
  std::vector<std::string> accounts;  // type 0: the accounts its filter selects
  int64_t raw = 0;                    // the amount, debit positive
  int64_t Shown() const { return revSign == 1 ? -raw : raw; }
};

// The amounts of one account in one report period.
struct Amounts {
  int64_t balance = 0;   // opening balance and net changes of periods 1..P
  int64_t movement = 0;  // net changes of periods 1..P
};

// A statement: its rows in line order, looked up by description.
struct Statement {
  std::vector<Row> rows;
  const Row& By(const std::string& desc) const {
    for (const Row& r : rows)
      if (r.desc == desc) return r;
    ADD_FAILURE() << "no row " << desc;
    static const Row none;
    return none;
  }
  int Index(const std::string& rowId) const {
    for (size_t i = 0; i < rows.size(); ++i)
      if (rows[i].rowId == rowId) return static_cast<int>(i);
    return kNoRow;
  }
};

std::string Money(int64_t v) {
  char buf[48];
  const int64_t a = v < 0 ? -v : v;
  std::snprintf(buf, sizeof buf, "%s%" PRId64 ".%03" PRId64, v < 0 ? "-" : "", a / 1000, a % 1000);
  return buf;
}

std::string CompanyDb(const char* org) {
  return (fs::path(host::dbDirectory()) / (std::string(org) + ".db")).string();
}

// Every row `sql` answers on company `org`'s database, as texts.
std::vector<std::vector<std::string>> Sql(const char* org, const std::string& sql) {
  std::vector<std::vector<std::string>> out;
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open_v2(CompanyDb(org).c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_busy_timeout(db, 5000);
  sqlite3_stmt* st = nullptr;
  EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr), SQLITE_OK)
      << sqlite3_errmsg(db) << ": " << sql;
  while (st != nullptr && sqlite3_step(st) == SQLITE_ROW) {
    std::vector<std::string> row;
    for (int c = 0; c < sqlite3_column_count(st); ++c) {
      const unsigned char* t = sqlite3_column_text(st, c);
      row.push_back(t != nullptr ? reinterpret_cast<const char*>(t) : "");
    }
    out.push_back(row);
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  return out;
}

// Runs `sql` on company `org`'s database outside the views.
void Exec(const char* org, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(CompanyDb(org).c_str(), &db), SQLITE_OK);
  sqlite3_busy_timeout(db, 5000);
  char* err = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err), SQLITE_OK)
      << (err != nullptr ? err : "") << ": " << sql;
  sqlite3_free(err);
  sqlite3_close(db);
}

// The accounts without a category as QXAMF holds them, balance-sheet
// (ACCTTYPE not "I") or income statement, in account order.
std::vector<std::string> WithoutCategory(const char* org, bool income) {
  std::vector<std::string> out;
  for (const auto& r : Sql(org, std::string("SELECT Q.ACCTID FROM QXAMF Q JOIN GLAMF A ON "
                                            "A.ACCTID = Q.ACCTID WHERE Q.GRPCAT = 0 AND "
                                            "A.ACCTTYPE ") +
                                    (income ? "=" : "!=") + " 'I' ORDER BY Q.ACCTID"))
    out.push_back(r[0]);
  return out;
}

class StatementsTieOut : public tmpl::testing::SampleInstallTest {
 protected:
  static void SetUpTestSuite() {
    SetUpInstallation("qxrowh_tieout",
                      {{"QX0110", "libqxrowh.so"},
                       {"QX0111", "libqxrowd.so"},
                       {"GL0110", "libqxamf.so", "GL0001"}},
                      {"GL0110", "QX0110"}, {"SAMINC", "SAMLTD", "SAMEUR"});
    // The group categories, as an installation sets them before a run.
    for (host::LinkId link : links_)
      if (status_ == 0) status_ = qxamf::qxamfSyncAccounts(link);
  }

  static host::LinkId LinkOf(const char* org) {
    for (size_t c = 0; c < companies_.size(); ++c)
      if (std::string(companies_[c]) == org) return links_[c];
    ADD_FAILURE() << org;
    return 0;
  }

  std::string GetText(const View& v, int32_t field) {
    const size_t size = qxdesign::rowd::Entry(field).wLength;
    std::string value(size, '\0');
    EXPECT_EQ(host::viewGet(v.rvh, v.view, field, value.data(), static_cast<int32_t>(size)), 0)
        << field;
    return Trim(value);
  }
  int16_t GetI16(const View& v, int32_t field) {
    int16_t value = -1;
    EXPECT_EQ(host::viewGet(v.rvh, v.view, field, &value, sizeof value), 0) << field;
    return value;
  }

  // The accounts the account view delivers under `filter`, in order.
  std::vector<std::string> Accounts(const View& gl, const std::string& filter) {
    std::vector<std::string> out;
    EXPECT_EQ(host::viewBrowse(gl.rvh, gl.view, filter.c_str(), true), 0) << filter;
    host::Status s;
    while ((s = host::viewFetch(gl.rvh, gl.view)) == 0) {
      std::string acct(45, ' ');
      EXPECT_EQ(host::viewGet(gl.rvh, gl.view, kAcctIdField, acct.data(), 45), 0);
      out.push_back(Trim(acct));
    }
    EXPECT_EQ(s, host::VIEW_END) << filter;
    return out;
  }

  // Row set `set` of company `org` as stored, each account row with the
  // accounts it selects.
  Statement ReadSet(const char* org, const char* set) {
    Statement st;
    const View rows = Open("QX0111", LinkOf(org));
    const View gl = Open("GL0110", LinkOf(org));
    if (rows.view == 0 || gl.view == 0) return st;
    // A detail browses the lines of its current header.
    std::string id = set;
    id.resize(12, ' ');
    EXPECT_EQ(host::viewPut(rows.rvh, rows.view, qxdesign::rowd::kRowSetId, id.data(), 12, false),
              0);
    EXPECT_EQ(host::viewBrowse(rows.rvh, rows.view, "", true), 0);
    while (host::viewFetch(rows.rvh, rows.view) == 0) {
      Row r;
      r.rowId = GetText(rows, qxdesign::rowd::kRowId);
      r.desc = GetText(rows, qxdesign::rowd::kDesc);
      r.type = GetI16(rows, qxdesign::rowd::kType);
      r.calcType = GetI16(rows, qxdesign::rowd::kCalcType);
      r.revSign = GetI16(
          rows, qxdesign::rowd::SectionField(qxdesign::rowd::kCur, qxdesign::rowd::kRevSign));
      for (int n = 1; n <= qxdesign::rowd::kRowRefs; ++n) {
        const std::string ref = GetText(rows, qxdesign::rowd::Row(n));
        if (ref.empty()) continue;
        r.operands.push_back(ref);
        r.operandOps.push_back(GetI16(rows, qxdesign::rowd::RowOp(n)));
      }
      r.rowFrom = GetText(rows, qxdesign::rowd::kRowFrom);
      r.rowTo = GetText(rows, qxdesign::rowd::kRowTo);
      r.filter = GetText(rows, qxdesign::rowd::kFilter);
      st.rows.push_back(r);
    }
    for (Row& r : st.rows) {
      if (r.type != 0) continue;
      EXPECT_FALSE(r.filter.empty()) << set << " " << r.rowId;
      r.accounts = Accounts(gl, r.filter);
    }
    return st;
  }

  // The actual amounts of every account with a functional fiscal set in
  // `year` up to `period`.
  static std::map<std::string, Amounts> ReadAmounts(const char* org, int year, int period) {
    std::string moved = "0";
    for (int p = 1; p <= period; ++p) moved += " + NETPERD" + std::to_string(p);
    std::map<std::string, Amounts> out;
    for (const auto& r :
         Sql(org, "SELECT ACCTID, OPENBAL, " + moved + " FROM GLAFS WHERE FSCSYR = '" +
                      std::to_string(year) + "' AND FSCSDSG = 'A' AND FSCSCURTYP = 'F'")) {
      Amounts& a = out[r[0]];
      a.movement += std::stoll(r[2]);
      a.balance += std::stoll(r[1]) + std::stoll(r[2]);
    }
    return out;
  }

  // Fills every row's amount: account rows add up their accounts' balance
  // (`balances`) or movement, calculation rows their operands.
  static void Compute(Statement* st, const std::map<std::string, Amounts>& amounts, bool balances) {
    for (size_t i = 0; i < st->rows.size(); ++i) {
      Row& r = st->rows[i];
      SCOPED_TRACE(r.rowId);
      if (r.type == 0) {
        for (const std::string& a : r.accounts) {
          const auto it = amounts.find(a);
          if (it != amounts.end()) r.raw += balances ? it->second.balance : it->second.movement;
        }
      } else if (r.type == 1 && r.calcType == 0) {
        for (size_t k = 0; k < r.operands.size(); ++k) {
          EXPECT_EQ(r.operandOps[k], 0) << "every operand of the sets is added";
          const int at = st->Index(r.operands[k]);
          ASSERT_NE(at, kNoRow) << r.operands[k];
          ASSERT_LT(at, static_cast<int>(i)) << "an operand comes before its total";
          r.raw += st->rows[static_cast<size_t>(at)].raw;
        }
      } else if (r.type == 1 && r.calcType == 1) {
        const int from = st->Index(r.rowFrom), to = st->Index(r.rowTo);
        ASSERT_NE(from, kNoRow);
        ASSERT_NE(to, kNoRow);
        ASSERT_LT(to, static_cast<int>(i));
        for (int k = from; k <= to; ++k)
          if (st->rows[static_cast<size_t>(k)].type <= 1)
            r.raw += st->rows[static_cast<size_t>(k)].raw;
      } else {
        EXPECT_NE(r.type, 1) << "a calculation the sets do not use";
      }
    }
  }

  // How many account rows of `st` select each account.
  static std::map<std::string, int> Selections(const Statement& st) {
    std::map<std::string, int> out;
    for (const Row& r : st.rows)
      for (const std::string& a : r.accounts) ++out[a];
    return out;
  }

  struct Totals {
    int64_t assets = 0, liabilitiesAndEquity = 0;
  };

  // Checks the three statements of `org` at `year`, `period`.
  Totals TieOut(const char* org, int year, int period) {
    SCOPED_TRACE(std::string(org) + " " + std::to_string(year) + " period " +
                 std::to_string(period));
    Statement bs = ReadSet(org, "BS"), is = ReadSet(org, "IS"), scf = ReadSet(org, "SCF");
    const std::map<std::string, Amounts> amounts = ReadAmounts(org, year, period);
    EXPECT_GT(amounts.size(), 100u);
    Compute(&bs, amounts, true);
    Compute(&is, amounts, false);
    Compute(&scf, amounts, false);

    // Every account with an amount: on one row of each statement it belongs to.
    std::map<std::string, std::string> typeOf;
    for (const auto& r : Sql(org, "SELECT ACCTID, ACCTTYPE FROM GLAMF")) typeOf[r[0]] = r[1];
    const auto inBs = Selections(bs), inIs = Selections(is), inScf = Selections(scf);
    auto count = [](const std::map<std::string, int>& m, const std::string& a) {
      const auto it = m.find(a);
      return it == m.end() ? 0 : it->second;
    };
    int64_t netIncome = 0;
    for (const auto& [acct, a] : amounts) {
      if (a.balance == 0 && a.movement == 0) continue;
      SCOPED_TRACE(acct);
      EXPECT_EQ(typeOf.count(acct), 1u);
      const bool income = typeOf[acct] == "I";
      EXPECT_EQ(count(inBs, acct), 1);
      EXPECT_EQ(count(inIs, acct), income ? 1 : 0);
      EXPECT_EQ(count(inScf, acct), 1);
      if (income) netIncome -= a.balance;
    }

    const int64_t assets = bs.By("Total Assets").Shown();
    const int64_t claims = bs.By("Total Liabilities and Equity").Shown();
    EXPECT_EQ(assets, claims) << "total assets " << Money(assets)
                              << ", total liabilities and equity " << Money(claims);
    EXPECT_NE(assets, 0);
    const int64_t profit = bs.By("Profit / Loss").Shown();
    EXPECT_EQ(profit, is.By("Net Income (Loss)").Shown());
    EXPECT_EQ(profit, netIncome);
    EXPECT_NE(profit, 0);
    const int64_t flows = scf.By("Net Cash Flow from Operating Activities").Shown() +
                          scf.By("Net Cash Flow from Investing Activities").Shown() +
                          scf.By("Net Cash Flow from Financing Activities").Shown();
    EXPECT_EQ(flows, scf.By("Net Increase (Decrease) in Cash and Cash Equivalents").Shown());
    EXPECT_EQ(scf.By("Net Income (Loss)").Shown(), netIncome);
    return {assets, claims};
  }
};

TEST_F(StatementsTieOut, SampleCompaniesAtTwoPeriods) {
  for (const char* org : kCompanies) {
    for (const auto& [year, period] : {std::pair{2025, 12}, std::pair{2026, 6}}) {
      const Totals t = TieOut(org, year, period);
      if (std::string(org) == "SAMINC" && year == 2025) {
        std::printf("SAMINC 2025 period 12: total assets %s, total liabilities and equity %s\n",
                    Money(t.assets).c_str(), Money(t.liabilitiesAndEquity).c_str());
      }
    }
  }
}

// The sample's accounts without a category (1800 without a group, 1850
// whose group does not exist) have balances and movements: the rows for
// unclassified accounts carry them, each by its account type.
TEST_F(StatementsTieOut, TheSampleAccountsWithoutACategoryAreOnTheStatements) {
  for (const char* org : kCompanies) {
    SCOPED_TRACE(org);
    const Statement bs = ReadSet(org, "BS"), scf = ReadSet(org, "SCF"), is = ReadSet(org, "IS");
    const std::vector<std::string> balanceSheet = WithoutCategory(org, false);
    EXPECT_EQ(bs.By("Unclassified accounts").accounts, balanceSheet);
    EXPECT_EQ(scf.By("Unclassified accounts").accounts, balanceSheet);
    EXPECT_EQ(is.By("Unclassified income and expenses").accounts, WithoutCategory(org, true));
    const auto amounts = ReadAmounts(org, 2025, 12);
    for (const char* a : {"1800", "1850"}) {
      EXPECT_EQ(std::count(balanceSheet.begin(), balanceSheet.end(), a), 1) << a;
      EXPECT_NE(amounts.at(a).balance, 0) << a;
    }
  }
}

// Accounts of every type can lose their category: an income account
// without a group, the retained earnings account in a group that does not
// exist, an asset in a group without a category. After the categories are
// set again the statements still tie out, each on the rows for unclassified
// accounts of its type.
TEST_F(StatementsTieOut, AccountsOfEveryTypeWithoutACategory) {
  const char* org = "SAMLTD";
  Exec(org,
       "INSERT INTO GLACGRP (ACCTGRPCOD, AUDTDATE, AUDTTIME, AUDTUSER, AUDTORG, "
       "ACCTGRPDES, ACCTGRPSCD, GRPCOD) VALUES ('NOCAT', 0, 0, '', '', 'No category', "
       "'999', 0)");
  Exec(org, "UPDATE GLAMF SET ACCTGRPCOD = '' WHERE ACCTID = '4900'");
  Exec(org, "UPDATE GLAMF SET ACCTGRPCOD = 'NOSUCH' WHERE ACCTID = '3900'");
  Exec(org, "UPDATE GLAMF SET ACCTGRPCOD = 'NOCAT' WHERE ACCTID = '1700'");
  std::vector<qxamf::UnclassifiedAccount> left;
  ASSERT_EQ(qxamf::qxamfSyncAccounts(LinkOf(org), nullptr, nullptr, &left), 0);
  std::set<std::string> named;
  for (const auto& a : left) named.insert(a.acctId);
  EXPECT_EQ(named, (std::set<std::string>{"1700", "1800", "1850", "3900", "4900"}));

  for (const auto& [year, period] : {std::pair{2025, 12}, std::pair{2026, 6}}) {
    const auto amounts = ReadAmounts(org, year, period);
    for (const char* a : {"4900", "3900", "1700"})
      EXPECT_NE(amounts.at(a).balance, 0) << a << " " << year;
    TieOut(org, year, period);
  }
  const Statement bs = ReadSet(org, "BS"), is = ReadSet(org, "IS"), scf = ReadSet(org, "SCF");
  const std::vector<std::string> balanceSheet = WithoutCategory(org, false);
  const std::vector<std::string> income = WithoutCategory(org, true);
  EXPECT_EQ(bs.By("Unclassified accounts").accounts, balanceSheet);
  EXPECT_EQ(scf.By("Unclassified accounts").accounts, balanceSheet);
  EXPECT_EQ(is.By("Unclassified income and expenses").accounts, income);
  for (const char* a : {"1700", "3900"})
    EXPECT_EQ(std::count(balanceSheet.begin(), balanceSheet.end(), a), 1) << a;
  EXPECT_EQ(std::count(income.begin(), income.end(), "4900"), 1);
  const auto& profit = bs.By("Profit / Loss").accounts;
  EXPECT_EQ(std::count(profit.begin(), profit.end(), "4900"), 1);
  const auto& netIncome = scf.By("Net Income (Loss)").accounts;
  EXPECT_EQ(std::count(netIncome.begin(), netIncome.end(), "4900"), 1);
}

}  // namespace
}  // namespace qxrowh
