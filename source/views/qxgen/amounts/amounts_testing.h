// The fixture of the tests of QX0900's account rows (amounts_test.cc and
// the amounts_*_test.cc beside it) on the sample installation (SAMINC USD
// with 12 periods, SAMLTD CAD, SAMEUR EUR with 13 periods and Q4): one
// QXROWD row and its QXCOLD columns are put into a work database,
// ProcessAccountRow runs for a company built by hand, and the QXLINE lines
// are read back.
//
// Every expected amount is worked out here from the GLAFS rows read by
// SQL, the period ranges of the shared period arithmetic and the samples'
// rates; never from what the generator wrote.
#ifndef QXGEN_AMOUNTS_AMOUNTS_TESTING_H
#define QXGEN_AMOUNTS_AMOUNTS_TESTING_H

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "amounts/amounts.h"
#include "design/account_sync.h"
#include "design/predefined_sets.h"
#include "gen_state.h"
#include "gen_steps.h"
#include "gen_view.h"
#include "host/decimal.h"
#include "host/fiscal.h"
#include "host/fiscal_periods.h"
#include "host/message.h"
#include "samples/chart.h"
#include "samples/currencies.h"
#include "template/filter_text.h"
#include "template/open.h"
#include "template/sample_install_testing.h"
#include "template/viewcalls.h"
#include "work/fault_testing.h"
#include "work/load.h"
#include "work/work_catalogue.h"
#include "work/work_db.h"

namespace qxgen::amounts_testing {

using work::Statement;

inline constexpr int32_t kToday = 20240315;

// Rows of `sql` in company (or system) database `db` as texts.
using Rows = std::vector<std::vector<std::string>>;

// One fiscal set: opening balance and net changes 1..15, in thousandths.
struct FiscalSet {
  int64_t open = 0;
  int64_t net[16] = {};
};

// What one column of a case reads.
struct Column {
  int16_t function = 2;
  const char* designator = "A";
  int16_t code = 1;  // FIELDNAME
  int16_t number = 0;
  const char* curType = "F";
  const char* curId = "";
  const char* rptYr = "";
  int16_t rptYrOff = 0;
  const char* colId = "A";
  int16_t coyRefType = 0;
  int16_t coyRange = 0;
  const char* groupId = "";
  const char* orgId = "";
  const char* orgIdTo = "";
  const char* filter = "";
  const char* selCrit = "";
  int16_t rollup = 0;
};

// The row of a case.
struct Row {
  int16_t consolBy = 0;
  int16_t sortOrd = 0;
  int16_t swAmount = 0;
  std::string filter;
  std::string desc = "Accounts of the case";
};

// A line as read back.
struct Cell {
  int64_t amount = 0;
  int32_t decimals = -1;
  int32_t type = -1;
};

class AmountsTest : public tmpl::testing::SampleInstallTest {
 protected:
  static void SetUpTestSuite() {
    SetUpInstallation(
        "qxamounts",
        {{"QX0900", "libqxgen.so"}, {"QX0010", "libqxcoyh.so"}, {"QX0011", "libqxcoyd.so"}},
        {"QX0010", "QX0011"}, {"SAMINC", "SAMLTD", "SAMEUR"});
    cache_->clear();
    host::sessionSetDate(session_, kToday);
    if (status_ != 0) return;
    // The samples have no O, R or T sets: quantities under RPTTYPE 1 and
    // reporting-currency amounts, made from the actual and provisional
    // sets (doubled and tripled so that they differ from them).
    Exec("SAMINC",
         "INSERT INTO GLAFS (ACCTID, FSCSYR, FSCSDSG, FSCSCURN, FSCSCURTYP, SCURNDEC, OPENBAL" +
             NetList("") +
             ") SELECT ACCTID, FSCSYR, 'O', FSCSCURN, FSCSCURTYP, SCURNDEC, OPENBAL * 2" +
             NetList(" * 2") + " FROM GLAFS WHERE FSCSDSG = 'Q'");
    Exec("SAMINC",
         "INSERT INTO GLAFS (ACCTID, FSCSYR, FSCSDSG, FSCSCURN, FSCSCURTYP, SCURNDEC, OPENBAL" +
             NetList("") +
             ") SELECT ACCTID, FSCSYR, 'R', FSCSCURN, FSCSCURTYP, SCURNDEC, OPENBAL * 3" +
             NetList(" * 3") + " FROM GLAFS WHERE FSCSDSG = 'A'");
    Exec("SAMINC",
         "INSERT INTO GLAFS (ACCTID, FSCSYR, FSCSDSG, FSCSCURN, FSCSCURTYP, SCURNDEC, OPENBAL" +
             NetList("") +
             ") SELECT ACCTID, FSCSYR, 'T', FSCSCURN, FSCSCURTYP, SCURNDEC, OPENBAL * 5" +
             NetList(" * 5") + " FROM GLAFS WHERE FSCSDSG = 'P'");
    // Company groups: one whose ID holds a quote, a blank and a percent
    // sign, with SAMINC; one named by a prefix of it, without.
    Exec("SAMINC", "INSERT INTO QXCOYH (GROUPID) VALUES ('G\"1 %')");
    Exec("SAMINC", "INSERT INTO QXCOYH (GROUPID) VALUES ('G')");
    Exec("SAMINC",
         "INSERT INTO QXCOYD (GROUPID, SEQNO, ORGID, RATETYPE) VALUES ('G\"1 %', 1, "
         "'SAMEUR', 'SP'), ('G\"1 %', 2, 'SAMINC', 'SP'), ('G', 1, 'SAMLTD', 'SP')");
  }

  static std::string NetList(const char* times) {
    std::string s;
    for (int i = 1; i <= 15; ++i) s += ", NETPERD" + std::to_string(i) + times;
    return s;
  }
  static void Exec(const char* db, const std::string& sql) {
    cache_->clear();
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open((*dir_ + "/" + db + ".db").c_str(), &h), SQLITE_OK);
    char* err = nullptr;
    EXPECT_EQ(sqlite3_exec(h, sql.c_str(), nullptr, nullptr, &err), SQLITE_OK)
        << (err ? err : "") << "\n"
        << sql;
    sqlite3_free(err);
    sqlite3_close(h);
  }
  static Rows Sql(const char* db, const std::string& sql) {
    Rows out;
    sqlite3* h = nullptr;
    EXPECT_EQ(sqlite3_open((*dir_ + "/" + db + ".db").c_str(), &h), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(h, sql.c_str(), -1, &st, nullptr), SQLITE_OK) << sql;
    while (st != nullptr && sqlite3_step(st) == SQLITE_ROW) {
      out.emplace_back();
      for (int i = 0; i < sqlite3_column_count(st); ++i) {
        const unsigned char* t = sqlite3_column_text(st, i);
        out.back().push_back(t ? reinterpret_cast<const char*>(t) : "");
      }
    }
    sqlite3_finalize(st);
    sqlite3_close(h);
    return out;
  }
  static std::string One(const char* db, const std::string& sql) {
    const Rows r = Sql(db, sql);
    EXPECT_FALSE(r.empty()) << sql;
    return r.empty() ? std::string() : r[0][0];
  }
  static std::string Pad(std::string s, size_t n) {
    s.resize(n, ' ');
    return s;
  }

  // The fiscal set of the key, if stored.
  // The fiscal set of the key, if stored (every set of the company read
  // once by SQL; a write through Exec forgets them).
  static std::optional<FiscalSet> Set(const char* org, const std::string& acct, int year, char dsg,
                                      const std::string& cur, char type) {
    auto& sets = (*cache_)[org];
    if (sets.empty()) {
      for (const auto& r :
           Sql(org, "SELECT ACCTID, FSCSYR, FSCSDSG, FSCSCURN, FSCSCURTYP, OPENBAL" + NetList("") +
                        " FROM GLAFS")) {
        FiscalSet s;
        s.open = std::stoll(r[5]);
        for (int i = 1; i <= 15; ++i) s.net[i] = std::stoll(r[static_cast<size_t>(5 + i)]);
        sets[r[0] + "|" + r[1] + "|" + r[2] + "|" + r[3] + "|" + r[4]] = s;
      }
    }
    const auto it =
        sets.find(acct + "|" + std::to_string(year) + "|" + dsg + "|" + cur + "|" + type);
    if (it == sets.end()) return std::nullopt;
    return it->second;
  }
  static inline std::map<std::string, std::map<std::string, FiscalSet>>* cache_ =
      new std::map<std::string, std::map<std::string, FiscalSet>>;

  // The amount of period code (code, n) for report period `p` of year `y`
  // over the sets of (acct, dsg [+ P], cur, type); nullopt when the set of
  // year y is not stored. With `keep`, only the sets (year, designator) it
  // keeps count, and nullopt when it drops the set of year y.
  static std::optional<int64_t> Expected(const char* org, const std::string& acct, int y, char dsg,
                                         bool plusP, const std::string& cur, char type, int code,
                                         int n, int p, host::CalendarShape shape,
                                         const std::function<bool(int, char)>& keep = nullptr) {
    if (!Set(org, acct, y, dsg, cur, type) || (keep && !keep(y, dsg))) return std::nullopt;
    auto set = [&](int year) {
      FiscalSet s;
      std::vector<char> dsgs{dsg};
      if (plusP) dsgs.push_back('P');
      for (char d : dsgs) {
        if (keep && !keep(year, d)) continue;
        if (auto f = Set(org, acct, year, d, cur, type)) {
          s.open += f->open;
          for (int i = 1; i <= 15; ++i) s.net[i] += f->net[i];
        }
      }
      return s;
    };
    const host::PeriodRange r = host::periodCodeRange(shape, code, n, p, y);
    if (r.start == host::kNoPeriod || r.end == host::kNoPeriod) return 0;
    const FiscalSet ys = set(r.startYear), ye = set(r.endYear);
    // The walk over the range: (set, period).
    std::vector<std::pair<const FiscalSet*, int>> walk;
    if (r.startYear == r.endYear) {
      for (int i = r.start; i <= r.end; ++i) walk.emplace_back(&ye, i);
    } else {
      for (int i = r.start; i <= shape.periods; ++i) walk.emplace_back(&ys, i);
      for (int i = 1; i <= r.end; ++i) walk.emplace_back(&ye, i);
    }
    auto balance = [](const FiscalSet& s, int e) {
      int64_t b = s.open;
      for (int i = 1; i <= e; ++i) b += s.net[i];
      return b;
    };
    auto mean = [](int64_t sum, int64_t count) {
      const int64_t q = (2 * (sum < 0 ? -sum : sum) + count) / (2 * count);
      return sum < 0 ? -q : q;
    };
    switch (host::periodCodeKind(code)) {
      case host::AmountKind::kBalance: return balance(ye, r.end);
      case host::AmountKind::kOpening: return ys.open;
      case host::AmountKind::kNetChange: {
        int64_t x = 0;
        for (auto [s, i] : walk) x += s->net[i];
        return x;
      }
      case host::AmountKind::kAverageBalance: {
        int64_t x = 0;
        for (auto [s, i] : walk) x += balance(*s, i);
        return walk.empty() ? 0 : mean(x, static_cast<int64_t>(walk.size()));
      }
      case host::AmountKind::kAverageNet: {
        int64_t x = 0;
        for (auto [s, i] : walk) x += s->net[i];
        return walk.empty() ? 0 : mean(x, static_cast<int64_t>(walk.size()));
      }
    }
    return std::nullopt;
  }

  // amount (thousandths) at a rate of 7 decimals, rounded half away from
  // zero to `decimals`.
  static int64_t Convert(int64_t amount, int64_t rate, int16_t oper, int decimals) {
    __int128 num =
        oper == 1 ? static_cast<__int128>(amount) * rate : static_cast<__int128>(amount) * 10000000;
    __int128 den = oper == 1 ? 10000000 : rate;
    int64_t unit = 1;
    for (int i = decimals; i < 3; ++i) unit *= 10;
    den *= unit;
    const __int128 a = num < 0 ? -num : num;
    const __int128 q = (2 * a + den) / (2 * den);
    return static_cast<int64_t>(num < 0 ? -q : q) * unit;
  }

  void SetUp() override {
    SampleInstallTest::SetUp();
    void* p = nullptr;
    ASSERT_EQ(tmpl::OpenBody(kView, 0, session_, static_cast<uint16_t>(link_), 0, nullptr, 0, &p),
              0)
        << ::testing::PrintToString(TakeMessageTexts());
    v_ = static_cast<tmpl::ViewInstance*>(p);
    run_.v = v_;
    ASSERT_EQ(work::BuildCatalogue(&cat_), 0);
    ASSERT_EQ(db_.Open(), 0);
    ASSERT_EQ(db_.CreateTables(cat_), 0);
    unsigned char seq[10];
    host::decFromScaled(seq, 10, 5);
    std::memcpy(tmpl::FieldData(v_, kSeqNo, v_->images), seq, 10);
    Request(0, 0, 0, 0, "USD");
  }
  void TearDown() override {
    for (CompanyRun& c : runs_) CloseCompanyViews(v_, c);
    runs_.clear();
    EXPECT_EQ(db_.Close(), 0);
    if (v_ != nullptr) tmpl::genClose(v_);
    SampleInstallTest::TearDown();
  }

  // The request's fields the account step reads.
  void Request(int16_t sortBy, int16_t swConsol, int16_t swTrnslate, int16_t rptType,
               const std::string& curnCode, int64_t rateExch = 10000000, int16_t rateOp = 1) {
    tmpl::SetRecordInt16(v_, kSortBy, sortBy);
    tmpl::SetRecordInt16(v_, kSwConsol, swConsol);
    tmpl::SetRecordInt16(v_, kSwTrnslate, swTrnslate);
    tmpl::SetRecordInt16(v_, kRptType, rptType);
    std::memcpy(tmpl::FieldData(v_, kCurnCode, v_->images), Pad(curnCode, 3).data(), 3);
    unsigned char rate[8];
    host::decFromScaled(rate, 8, rateExch);
    std::memcpy(tmpl::FieldData(v_, kRateExch, v_->images), rate, 8);
    tmpl::SetRecordInt16(v_, kRateOp, rateOp);
  }

  // A company run of company number `i` (0 SAMINC, 1 SAMLTD, 2 SAMEUR) for
  // the report period `period` of `year` (a regular period).
  CompanyRun& Company(int i, const std::string& year, int16_t period,
                      const std::string& rateType = "SP") {
    runs_.emplace_back();
    CompanyRun& c = runs_.back();
    c.id.orgId = companies_[static_cast<size_t>(i)];
    c.id.rateType = rateType;
    c.link = links_[i];
    EXPECT_EQ(host::companyInfoRead(c.link, &c.profile), 0);
    c.fiscYear = year;
    c.fiscPeriod = period;
    int32_t start = 0, end = 0;
    if (period >= 1 && period <= 15) {
      EXPECT_EQ(host::fiscalPeriodDates(c.link, year, period, &start, &end), 0);
    }
    c.rateDate = period == 0 ? std::stoi(year) * 10000 + 101 : end;
    c.colSetId = "AMOUNTS";
    return c;
  }

  // Puts one row (SEQNO 10) and its columns into empty work tables.
  void Load(const Row& row, const std::vector<Column>& cols) {
    for (const char* t : {"QXLINE", "QXROWD", "QXCOLD"}) ASSERT_EQ(db_.EmptyTable(t), 0);
    Statement st;
    ASSERT_EQ(db_.Prepare("INSERT INTO QXROWD (ROWSETID, SEQNO, ROWID, DESC, TYPE, CONSOLBY, "
                          "SORTORD, SWAMOUNT, FILTER) VALUES (?, 10, 'R10', ?, 0, ?, ?, ?, ?)",
                          &st),
              0);
    const std::string set = Pad("ROWS", 12), desc = Pad(row.desc, 255),
                      filter = Pad(row.filter, 1024);
    ASSERT_EQ(db_.BindText(st, 1, set.data(), set.size()), 0);
    ASSERT_EQ(db_.BindText(st, 2, desc.data(), desc.size()), 0);
    ASSERT_EQ(db_.BindInt(st, 3, row.consolBy), 0);
    ASSERT_EQ(db_.BindInt(st, 4, row.sortOrd), 0);
    ASSERT_EQ(db_.BindInt(st, 5, row.swAmount), 0);
    ASSERT_EQ(db_.BindText(st, 6, filter.data(), filter.size()), 0);
    ASSERT_EQ(db_.Step(st), SQLITE_DONE);
    for (const Column& c : cols) {
      Statement ins;
      ASSERT_EQ(db_.Prepare("INSERT INTO QXCOLD (COLSETID, COLID, FUNCTION, FIELDNAME, FIELDHASH, "
                            "DESIGNATOR, RPTYR, RPTYROFF, COYREFTYPE, COYRANGE, GROUPID, ORGID, "
                            "ORGIDTO, ROLLUPSW, CURTYPE, CURID, IDXFRFISC, SELCRIT, FILTER) VALUES "
                            "(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
                            &ins),
                0);
      const std::string texts[] = {Pad("AMOUNTS", 12),   Pad(c.colId, 3),    Pad(c.designator, 1),
                                   Pad(c.rptYr, 4),      Pad(c.groupId, 12), Pad(c.orgId, 6),
                                   Pad(c.orgIdTo, 6),    Pad(c.curType, 1),  Pad(c.curId, 3),
                                   Pad(c.selCrit, 1024), Pad(c.filter, 1024)};
      int k = 1;
      auto text = [&](const std::string& t) {
        ASSERT_EQ(db_.BindText(ins, k++, t.data(), t.size()), 0);
      };
      auto num = [&](int32_t x) { ASSERT_EQ(db_.BindInt(ins, k++, static_cast<uint16_t>(x)), 0); };
      text(texts[0]);
      text(texts[1]);
      num(c.function);
      num(c.code);
      num(c.number);
      text(texts[2]);
      text(texts[3]);
      num(c.rptYrOff);
      num(c.coyRefType);
      num(c.coyRange);
      text(texts[4]);
      text(texts[5]);
      text(texts[6]);
      num(c.rollup);
      text(texts[7]);
      text(texts[8]);
      num(host::periodAmountField(c.code, c.number));
      text(texts[9]);
      text(texts[10]);
      ASSERT_EQ(db_.Step(ins), SQLITE_DONE);
    }
  }

  // The cells of column `colId` by account, and every line's texts.
  std::map<std::string, Cell> Cells(const std::string& colId = "A", const std::string& org = "") {
    std::map<std::string, Cell> out;
    Statement st;
    EXPECT_EQ(db_.Prepare("SELECT ACCTID, COL" + colId + ", COLDEC" + colId + ", COLTYPE" + colId +
                              ", ORGID FROM QXLINE",
                          &st),
              0);
    while (db_.Step(st) == SQLITE_ROW) {
      char acct[45], orgId[6];
      work::ColumnText(st.get(), 0, acct, 45);
      work::ColumnText(st.get(), 4, orgId, 6);
      if (!org.empty() && Trimmed(orgId, 6) != org) continue;
      unsigned char packed[10];
      work::ColumnPacked(st.get(), 1, packed);
      Cell c;
      EXPECT_EQ(host::decToScaled64(packed, 10, &c.amount), 0);
      c.decimals = work::ColumnInt16(st.get(), 2);
      c.type = work::ColumnInt16(st.get(), 3);
      out[Trimmed(acct, 45)] = c;
    }
    return out;
  }
  // One text column of every line by account.
  std::map<std::string, std::string> Texts(const std::string& column) {
    std::map<std::string, std::string> out;
    Statement st;
    EXPECT_EQ(db_.Prepare("SELECT ACCTID, " + column + " FROM QXLINE", &st), 0);
    while (db_.Step(st) == SQLITE_ROW) {
      char acct[45];
      work::ColumnText(st.get(), 0, acct, 45);
      const unsigned char* t = sqlite3_column_text(st.get(), 1);
      out[Trimmed(acct, 45)] = t ? reinterpret_cast<const char*>(t) : "";
    }
    return out;
  }

  static std::string AccountFilter(const std::vector<std::string>& accts) {
    std::string f;
    for (const std::string& a : accts)
      f += (f.empty() ? "" : " OR ") + ("ACCTID = " + tmpl::FilterQuote(a));
    return "(" + f + ")";
  }

  tmpl::ViewInstance* v_ = nullptr;
  work::WorkCatalogue cat_;
  work::WorkDb db_{session_};
  GenRun run_{nullptr, db_, cat_};  // the run (no meter) on v_
  std::vector<CompanyRun> runs_;
  const host::CalendarShape k12{12, 0};
};

// The accounts the cases read, chosen by SQL.
struct Accounts {
  std::string revenue;      // income statement, credit balance, actuals in 2023 and 2024
  std::string asset;        // balance sheet, debit balance
  std::string quantity;     // with quantity sets
  std::string provisional;  // with provisional postings in 2026
};

inline Accounts Pick(const std::function<std::string(const std::string&)>& one) {
  Accounts a;
  const std::string withSets =
      " AND ROLLUPSW = 0 AND ACCTID IN (SELECT ACCTID FROM GLAFS WHERE FSCSYR = '2023' AND "
      "FSCSDSG = 'A') AND ACCTID IN (SELECT ACCTID FROM GLAFS WHERE FSCSYR = '2024' AND FSCSDSG = "
      "'A') ORDER BY ACCTID LIMIT 1";
  a.revenue = one("SELECT ACCTID FROM GLAMF WHERE ACCTTYPE = 'I' AND ACCTBAL = '2'" + withSets);
  a.asset =
      one("SELECT ACCTID FROM GLAMF WHERE ACCTTYPE = 'B' AND ACCTBAL = '1' AND ACCTID <> "
          "'1000'" +
          withSets);
  a.quantity = one(
      "SELECT ACCTID FROM GLAFS WHERE FSCSDSG = 'Q' AND FSCSYR = '2024' ORDER BY ACCTID LIMIT 1");
  a.provisional = one(
      "SELECT ACCTID FROM GLAFS WHERE FSCSDSG = 'P' AND FSCSYR = '2026' ORDER BY ACCTID LIMIT 1");
  return a;
}

}  // namespace qxgen::amounts_testing

#endif  // QXGEN_AMOUNTS_AMOUNTS_TESTING_H
