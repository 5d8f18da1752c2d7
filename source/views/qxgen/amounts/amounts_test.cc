// Account rows of QX0900 on the sample installation (SAMINC USD with 12
// periods, SAMLTD CAD, SAMEUR EUR with 13 periods and Q4): one QXROWD row
// and its QXCOLD columns are put into a work database, ProcessAccountRow
// runs for a company built by hand, and the QXLINE lines are read back.
//
// Every expected amount is worked out here from the GLAFS rows read by
// SQL, the period ranges of the shared period arithmetic and the samples'
// rates; never from what the generator wrote.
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

namespace qxgen {
namespace {

using work::Statement;

constexpr int32_t kToday = 20240315;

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

Accounts Pick(const std::function<std::string(const std::string&)>& one) {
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

}  // namespace
}  // namespace qxgen

namespace qxgen {
namespace {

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

}  // namespace
}  // namespace qxgen

namespace qxgen {
namespace {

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

// Sort keys, group-by keys and group descriptions by CONSOLBY and SORTORD,
// with the account's group and segment descriptions, in section 3.
TEST_F(AmountsTest, KeysAndDescriptionsFollowConsolByAndSortOrd) {
  const std::vector<std::string> accts = {"400010001", "400020001", "410010001", "1520100"};
  struct Acct {
    std::string desc, grp, grpScd, seg1, seg2, grpDesc, grpCat, seg2Desc;
  };
  std::map<std::string, Acct> info;
  for (const std::string& id : accts) {
    const Rows r = Sql("SAMINC",
                       "SELECT ACCTDESC, ACCTGRPCOD, ACCTGRPSCD, ACSEGVAL01, ACSEGVAL02 FROM GLAMF "
                       "WHERE ACCTID = '" +
                           id + "'");
    ASSERT_EQ(r.size(), 1u) << id;
    Acct x{r[0][0], r[0][1], r[0][2], r[0][3], r[0][4], "", "", ""};
    const Rows g =
        Sql("SAMINC", "SELECT ACCTGRPDES, GRPCOD FROM GLACGRP WHERE ACCTGRPCOD = '" + x.grp + "'");
    ASSERT_EQ(g.size(), 1u);
    x.grpDesc = g[0][0];
    x.grpCat = g[0][1];
    if (!x.seg2.empty())
      x.seg2Desc =
          One("SAMINC",
              "SELECT SEGVALDESC FROM GLASV WHERE IDSEG = '000002' AND SEGVAL = '" + x.seg2 + "'");
    info[id] = x;
  }
  const std::string coyDesc = One("system", "SELECT ORGDESC FROM ASORGS WHERE ORGID = 'SAMINC'");
  ASSERT_FALSE(coyDesc.empty());
  // The longest common prefix of the account descriptions of segment 4000.
  std::string prefix = info["400010001"].desc;
  const std::string& other = info["400020001"].desc;
  size_t n = 0;
  while (n < prefix.size() && n < other.size() && prefix[n] == other[n]) ++n;
  prefix.resize(n);
  ASSERT_FALSE(prefix.empty());

  const std::string head =
      "0000000003"
      "0000000010";
  const struct {
    int16_t consolBy, sortOrd;
  } kCases[] = {{0, 0}, {0, 1}, {1, 2}, {1, 3}, {0, 4}, {0, 5}, {0, 14},
                {2, 0}, {3, 1}, {4, 0}, {5, 0}, {6, 0}, {7, 1}, {16, 0}};
  for (const auto& k : kCases) {
    SCOPED_TRACE(std::to_string(k.consolBy) + "/" + std::to_string(k.sortOrd));
    Row row;
    row.consolBy = k.consolBy;
    row.sortOrd = k.sortOrd;
    row.filter = AccountFilter(accts);
    row.desc = "Revenue and equipment";
    Load(row, {Column{}});
    CompanyRun& c = Company(0, "2024", 3);
    c.sectNo = 3;
    ASSERT_EQ(ProcessAccountRow(run_, c, 10), 0) << ::testing::PrintToString(TakeMessageTexts());
    const auto sortBy = Texts("SORTBY"), groupBy = Texts("GROUPBY"), groupDesc = Texts("GROUPDESC");
    ASSERT_EQ(sortBy.size(), accts.size());
    for (const std::string& id : accts) {
      SCOPED_TRACE(id);
      const Acct& x = info[id];
      std::string sort;
      if (k.consolBy <= 1) {
        switch (k.sortOrd) {
          case 0: sort = Pad(id, 45); break;
          case 1: sort = x.desc; break;
          case 2: sort = x.grp; break;
          case 3: sort = x.grpScd; break;
          case 4: sort = x.seg1; break;
          case 5: sort = x.seg2; break;
          default: break;
        }
      }
      std::string key, desc;
      switch (k.consolBy) {
        case 0:
        case 1:
          key = Pad(sort, 60) + Pad(id, 45);
          desc = x.desc;
          break;
        case 2:
          key = x.grp;
          desc = x.grpDesc;
          break;
        case 3:
          key = Pad(x.grpScd, 12) + x.grp;
          desc = x.grpDesc;
          break;
        case 4:
          key = "SAMINC";
          desc = coyDesc;
          break;
        case 5: desc = row.desc; break;
        case 6:  // the account segment: the common part of the group's descriptions
          key = x.seg1;
          desc = x.seg1 == "4000" ? prefix : x.desc;
          break;
        case 7:
          key = x.seg2;
          desc = x.seg2Desc;
          break;
        default: break;
      }
      EXPECT_EQ(sortBy.at(id), Pad(sort, 60));
      EXPECT_EQ(groupBy.at(id), Pad(head + key, 125));
      EXPECT_EQ(groupDesc.at(id), Pad(desc, 255));
    }
  }
  // The account's own descriptions: group, category and segment values
  // (none for the account segment).
  const auto grpDes = Texts("ACCTGRPDES"), catName = Texts("ACCGRPCATD"), seg1 = Texts("SEGVALD01"),
             seg2 = Texts("SEGVALD02"), cat = Texts("ACCTGRPCAT");
  for (const std::string& id : accts) {
    SCOPED_TRACE(id);
    EXPECT_EQ(grpDes.at(id), Pad(info[id].grpDesc, 60));
    EXPECT_EQ(cat.at(id), info[id].grpCat);
    EXPECT_EQ(catName.at(id), Pad(host::samples::categoryText(std::stoi(info[id].grpCat)), 60));
    EXPECT_EQ(seg1.at(id), std::string(60, ' '));
    EXPECT_EQ(seg2.at(id), Pad(info[id].seg2Desc, 60));
  }
}

}  // namespace
}  // namespace qxgen

namespace qxgen {
namespace {

// The account filter: the page's, the row's and the column's filters each
// kept whole (an OR inside one does not leak into the others), the rollup
// clause only for FUNCTION 1 to 4 of a row with CONSOLBY 1 or a column with
// ROLLUPSW, and values holding a quote, a percent sign or a blank
// selecting exactly the account they name.
TEST_F(AmountsTest, FilterPartsStayWholeAndAwkwardValuesSelectExactly) {
  // The rollup account gets a set (the samples give it none), and four
  // accounts with awkward numbers get the operating cash account's.
  const std::string copy =
      "INSERT INTO GLAFS (ACCTID, FSCSYR, FSCSDSG, FSCSCURN, FSCSCURTYP, SCURNDEC, OPENBAL" +
      NetList("") + ") SELECT '%s', FSCSYR, FSCSDSG, FSCSCURN, FSCSCURTYP, SCURNDEC, OPENBAL" +
      NetList("") + " FROM GLAFS WHERE ACCTID = '1000' AND FSCSYR = '2024'";
  const std::vector<std::string> awkward = {"9\"9", "9%9", "9 9", "99"};
  static bool written = false;
  if (!written) {
    written = true;
    for (const std::string& id : std::vector<std::string>{"1090", "9\"9", "9%9", "9 9", "99"}) {
      std::string sql = copy;
      sql.replace(sql.find("%s"), 2, id);
      if (id != "1090")
        Exec("SAMINC",
             "INSERT INTO GLAMF (ACCTID, ACCTDESC, ACCTTYPE, ACCTBAL, ACTIVESW, "
             "ACCTFMTTD, ACSEGVAL01, ACCTSEGVAL) VALUES ('" +
                 id + "', 'Awkward " + id + "', 'B', '1', 1, '" + id + "', '" + id + "', '" + id +
                 "')");
      Exec("SAMINC", sql);
    }
  }
  auto accounts = [&](const std::string& page, const std::string& rowFilter, int16_t consolBy,
                      const Column& col) {
    Row row;
    row.filter = rowFilter;
    row.consolBy = consolBy;
    Load(row, {col});
    CompanyRun& c = Company(0, "2024", 3);
    c.pageFilter = page;
    EXPECT_EQ(ProcessAccountRow(run_, c, 10), 0) << ::testing::PrintToString(TakeMessageTexts());
    std::vector<std::string> out;
    for (const auto& [id, cell] : Cells()) out.push_back(id);
    return out;
  };
  using V = std::vector<std::string>;
  Column plain;
  Column pick;
  pick.filter = "ACCTID = \"1010\" OR ACCTID = \"1050\"";
  EXPECT_EQ(accounts("", "ACCTID = \"1000\" OR ACCTID = \"1010\"", 0, pick), V{"1010"});
  EXPECT_EQ(accounts("ACCTID >= \"1010\"", "ACCTID = \"1000\" OR ACCTID = \"1050\"", 0, plain),
            V{"1050"});
  // A part that opens and closes with a parenthesis is not one condition.
  Column only1010;
  only1010.filter = "ACCTID = \"1010\"";
  EXPECT_EQ(accounts("", "(ACCTID = \"1000\") OR (ACCTID = \"1010\")", 0, only1010), V{"1010"});
  const std::string cash = "ACCTID >= \"1000\" AND ACCTID <= \"1090\"";
  EXPECT_EQ(accounts("", cash, 0, plain), (V{"1000", "1010", "1020", "1050", "1090"}));
  EXPECT_EQ(accounts("", cash, 1, plain), (V{"1000", "1010", "1020", "1050"}));
  Column rollup;
  rollup.rollup = 1;
  EXPECT_EQ(accounts("", cash, 0, rollup), (V{"1000", "1010", "1020", "1050"}));
  for (int16_t function : {int16_t{5}, int16_t{6}}) {
    Column detail;
    detail.function = function;
    detail.rollup = 1;
    EXPECT_EQ(accounts("", cash, 1, detail), (V{"1000", "1010", "1020", "1050", "1090"}));
  }
  for (const std::string& id : awkward) {
    SCOPED_TRACE(id);
    const std::string q = tmpl::FilterQuote(id);
    EXPECT_EQ(accounts("ACCTID >= " + q + " AND ACCTID <= " + q, "", 0, plain), V{id});
    EXPECT_EQ(accounts("", "ACCTID = " + q, 0, plain), V{id});
    Column byColumn;
    const std::string segFilter = "ACSEGVAL01 = " + tmpl::FilterQuote(id);
    byColumn.filter = segFilter.c_str();
    EXPECT_EQ(accounts("", "", 0, byColumn), V{id});
  }
}

// A column ID that is no column code stops the row before any amount is
// written, naming the column set and the column.
TEST_F(AmountsTest, ColumnIdsAreCheckedBeforeTheyNameCells) {
  const Accounts a = Pick([](const std::string& sql) { return One("SAMINC", sql); });
  for (const char* bad : {"a", "A1", "CV", "ZZZ", "A A"}) {
    SCOPED_TRACE(bad);
    Row row;
    row.filter = AccountFilter({a.revenue});
    Column good;
    Column wrong;
    wrong.colId = bad;
    Load(row, {good, wrong});
    CompanyRun& c = Company(0, "2024", 3);
    TakeMessages();
    EXPECT_EQ(ProcessAccountRow(run_, c, 10), host::VIEW_CHECK_FAILED);
    EXPECT_EQ(TakeMessageTexts(),
              std::vector<std::string>{std::string("Incorrect procedure. Column ID \"") + bad +
                                       "\" of column set AMOUNTS is not a column from A to CU."});
    EXPECT_TRUE(Cells().empty());
  }
}

// Columns of FUNCTION 5 to 8 add up only the fiscal sets their selection
// criteria select: the provisional set of a second designator P, the
// earlier year of a range over a year end, the key's own set (no line).
// A column without criteria after one with them reads every set again; a
// criteria filter naming a field that is not a fiscal-set key field
// stops the row with one message.
TEST_F(AmountsTest, SelectionCriteriaNarrowTheFiscalSets) {
  const Accounts a = Pick([](const std::string& sql) { return One("SAMINC", sql); });
  ASSERT_FALSE(a.revenue.empty() || a.provisional.empty());
  const auto actualsOnly = [](int, char d) { return d == 'A'; };
  const auto only2024 = [](int y, char) { return y == 2024; };
  struct Case {
    const char* what;
    int16_t function;
    const char* selCrit;
    int16_t rptType;  // 1: designator 0 reads A with P
    const char* year;
    int16_t period;
    int16_t code;
    std::function<bool(int, char)> keep;  // the sets the criteria select
  };
  const Case cases[] = {
      {"actuals without the provisional set", 6, "FSCSDSG = \"A\"", 1, "2026", 12, 1, actualsOnly},
      {"both designators named", 6, "FSCSDSG = \"A\" OR FSCSDSG = \"P\"", 1, "2026", 12, 1,
       nullptr},
      {"twelve periods over the year end, 2024 only", 5, "FSCSYR = \"2024\"", 0, "2024", 3, 38,
       only2024},
      {"the key's own set outside the criteria", 7, "FSCSYR >= \"2025\" AND FSCSCURN = \"USD\"", 0,
       "2024", 3, 1, [](int y, char) { return y >= 2025; }},
      {"the currency type of the column", 8, "FSCSCURTYP = \"F\" AND NOT FSCSDSG = \"Q\"", 1,
       "2026", 12, 18, nullptr},
  };
  bool narrowed = false;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Request(0, 0, 0, k.rptType, "USD");
    Row row;
    row.filter = AccountFilter({a.revenue, a.provisional});
    Column crit;
    crit.function = k.function;
    crit.designator = "0";
    crit.code = k.code;
    crit.selCrit = k.selCrit;
    Column plain = crit;  // the same amounts without criteria, after them
    plain.colId = "B";
    plain.selCrit = "";
    Load(row, {crit, plain});
    CompanyRun& c = Company(0, k.year, k.period);
    TakeMessages();
    ASSERT_EQ(ProcessAccountRow(run_, c, 10), 0) << ::testing::PrintToString(TakeMessageTexts());
    EXPECT_TRUE(TakeMessages().empty());
    const auto cellsA = Cells("A"), cellsB = Cells("B");
    std::vector<std::string> outside;  // accounts whose own set the criteria drop
    for (const std::string& acct : {a.revenue, a.provisional}) {
      SCOPED_TRACE(acct);
      const int y = std::stoi(k.year);
      const std::optional<int64_t> all =
          Expected("SAMINC", acct, y, 'A', k.rptType != 0, "USD", 'F', k.code, 0, k.period, k12);
      const std::optional<int64_t> selected = Expected(
          "SAMINC", acct, y, 'A', k.rptType != 0, "USD", 'F', k.code, 0, k.period, k12, k.keep);
      ASSERT_TRUE(all.has_value());
      // The sign rule of the column's function.
      const bool credit =
          One("SAMINC", "SELECT ACCTBAL FROM GLAMF WHERE ACCTID = '" + acct + "'") == "2";
      const auto shown = [&](int64_t x) {
        switch (k.function) {
          case 5: return credit ? -x : x;
          case 7: return x < 0 ? int64_t{0} : x;
          case 8: return x > 0 ? int64_t{0} : -x;
          default: return x;
        }
      };
      ASSERT_NE(cellsB.find(acct), cellsB.end());
      EXPECT_EQ(cellsB.at(acct).amount, shown(*all)) << "the column without criteria";
      const auto it = cellsA.find(acct);
      if (!selected) {
        // Column B's line, with no cell of A (the table's zero).
        ASSERT_NE(it, cellsA.end());
        EXPECT_EQ(it->second.amount, 0);
        outside.push_back(acct);
        continue;
      }
      ASSERT_NE(it, cellsA.end());
      EXPECT_EQ(it->second.amount, shown(*selected));
      if (*selected != *all) narrowed = true;
    }
    if (outside.empty()) continue;
    // Alone, the column writes no line for an account whose own set is
    // outside its criteria.
    Load(row, {crit});
    ASSERT_EQ(ProcessAccountRow(run_, Company(0, k.year, k.period), 10), 0);
    const auto alone = Cells("A");
    for (const std::string& acct : outside) EXPECT_EQ(alone.count(acct), 0u) << acct;
    narrowed = true;
  }
  EXPECT_TRUE(narrowed) << "no case where the criteria change an amount";

  // A criteria filter that names the account is refused.
  Row row;
  row.filter = AccountFilter({a.revenue});
  Column bad;
  bad.function = 6;
  bad.selCrit = "ACCTID = \"1000\"";
  Load(row, {bad});
  CompanyRun& c = Company(0, "2024", 3);
  TakeMessages();
  EXPECT_EQ(ProcessAccountRow(run_, c, 10), host::FILTER_NO_FIELD);
  EXPECT_EQ(TakeMessageTexts(),
            std::vector<std::string>{"Selection criteria of fiscal sets may name only FSCSYR, "
                                     "FSCSDSG, FSCSCURN and FSCSCURTYP, not ACCTID."});
  EXPECT_TRUE(Cells().empty());
}

}  // namespace
}  // namespace qxgen

namespace qxgen {
namespace {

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

// The predefined row sets BS, IS and SCF with the predefined column sets
// (each set once) on SAMINC: every account line's ledger cells are the
// test's own sums over GLAFS (raw signs).
class PredefinedTest : public AmountsTest {
 protected:
  static void SetUpTestSuite() {
    SetUpInstallation("qxamounts_predef",
                      {{"QX0900", "libqxgen.so"},
                       {"GL0110", "libqxamf.so", "GL0001"},
                       {"QX0110", "libqxrowh.so"},
                       {"QX0111", "libqxrowd.so"},
                       {"QX0120", "libqxcolh.so"},
                       {"QX0121", "libqxcold.so"}},
                      {"GL0110", "QX0110", "QX0120"});
    host::sessionSetDate(session_, kToday);
    cache_->clear();
    // The account extension's categories, as the company step keeps them.
    if (status_ == 0) status_ = qxamf::qxamfSyncAccounts(link_);
  }

  // Loads set `id` of the detail view composed under its header into the
  // work table.
  void LoadSet(const char* header, const char* detail, const std::string& id, work::WorkTableId t) {
    const View h = Open(header), d = Open(detail);
    const host::CompositeHandle toDetail[1] = {{d.rvh, d.view}}, toHeader[1] = {{h.rvh, h.view}};
    ASSERT_EQ(host::viewCompCnt(h.rvh, h.view, 1), 0);
    ASSERT_EQ(host::viewCompose(h.rvh, h.view, toDetail), 0);
    ASSERT_EQ(host::viewCompCnt(d.rvh, d.view, 1), 0);
    ASSERT_EQ(host::viewCompose(d.rvh, d.view, toHeader), 0);
    const std::string key = Pad(id, 12);
    ASSERT_EQ(host::viewPut(h.rvh, h.view, 1, key.data(), 12, false), 0);
    ASSERT_EQ(host::viewRead(h.rvh, h.view), 0) << id;
    ASSERT_EQ(db_.EmptyTable(cat_[t].name), 0);
    ASSERT_EQ(work::LoadFromView(db_, cat_[t], {tmpl::SlotHandle(d.rvh), tmpl::SlotHandle(d.view)}),
              0);
  }
};

TEST_F(PredefinedTest, AccountLinesTieOutToTheFiscalSets) {
  std::vector<std::string> colSets;
  for (const auto& set : qxdesign::PredefinedColumnSets()) colSets.push_back(set.id);
  ASSERT_FALSE(colSets.empty());
  std::map<std::string, std::vector<std::string>> segs;  // ACCTID -> ACSEGVAL01..10
  for (const auto& r :
       Sql("SAMINC", "SELECT ACCTID, ACSEGVAL01, ACSEGVAL02, ACSEGVAL03 FROM GLAMF"))
    segs[r[0]] = {r[1], r[2], r[3]};
  size_t lines = 0, nonZero = 0;
  const char* const rowSets[] = {"BS", "IS", "SCF"};
  for (size_t r = 0; r < std::size(rowSets); ++r) {
    const char* rowSet = rowSets[r];
    LoadSet("QX0110", "QX0111", rowSet, work::WorkTableId::kRowd);
    // Every column set once, the row sets taking them in turn.
    for (size_t k = r; k < colSets.size(); k += std::size(rowSets)) {
      const std::string& colSet = colSets[k];
      SCOPED_TRACE(std::string(rowSet) + " with " + colSet);
      LoadSet("QX0120", "QX0121", colSet, work::WorkTableId::kCold);
      ASSERT_EQ(db_.EmptyTable("QXLINE"), 0);
      // The ledger columns as the test reads them.
      struct Col {
        std::string id, designator, rptYr, orgId, segValue;
        int function, code, number, offset, refType, segNo;
      };
      std::vector<Col> cols;
      {
        Statement st;
        ASSERT_EQ(
            db_.Prepare("SELECT COLID, FUNCTION, DESIGNATOR, RPTYR, RPTYROFF, FIELDNAME, "
                        "FIELDHASH, COYREFTYPE, ORGID, ACCTSEGREF, SEGNO, ACCTSEG FROM QXCOLD "
                        "WHERE FUNCTION BETWEEN 1 AND 8",
                        &st),
            0);
        while (db_.Step(st) == SQLITE_ROW) {
          auto text = [&](int i, size_t n) {
            std::string b(n, ' ');
            work::ColumnText(st.get(), i, b.data(), n);
            return Trimmed(b.data(), n);
          };
          Col c{text(0, 3),
                text(2, 1),
                text(3, 4),
                text(8, 6),
                text(11, 45),
                work::ColumnInt16(st.get(), 1),
                work::ColumnInt16(st.get(), 5),
                work::ColumnInt16(st.get(), 6),
                work::ColumnInt16(st.get(), 4),
                work::ColumnInt16(st.get(), 7),
                0};
          const std::string segNo = text(10, 6);
          c.segNo = work::ColumnInt16(st.get(), 9) == 1 && !segNo.empty() ? std::stoi(segNo) : 0;
          ASSERT_EQ(c.function, 2) << c.id;
          cols.push_back(c);
        }
      }
      std::vector<int32_t> rows;
      {
        Statement st;
        ASSERT_EQ(db_.Prepare("SELECT SEQNO FROM QXROWD WHERE TYPE = 0 ORDER BY SEQNO", &st), 0);
        while (db_.Step(st) == SQLITE_ROW) rows.push_back(work::ColumnInt32(st.get(), 0));
      }
      ASSERT_FALSE(rows.empty());
      CompanyRun& c = Company(0, "2024", 3);
      c.colSetId = colSet;
      for (int32_t seq : rows)
        ASSERT_EQ(ProcessAccountRow(run_, c, seq), 0)
            << seq << ::testing::PrintToString(TakeMessageTexts());
      for (const Col& col : cols) {
        SCOPED_TRACE(col.id);
        const int year = (col.rptYr.empty() ? 2024 : std::stoi(col.rptYr)) + col.offset;
        const char dsg = col.designator == "0" ? 'A' : col.designator[0];
        for (const auto& [acct, cell] : Cells(col.id)) {
          ++lines;
          std::optional<int64_t> x =
              Expected("SAMINC", acct, year, dsg, false, "USD", 'F', col.code, col.number, 3, k12);
          const bool applies = col.refType != 1 || col.orgId.empty() || col.orgId == "SAMINC";
          const bool selected =
              col.segNo == 0 || (col.segNo <= 3 && segs[acct][col.segNo - 1] == col.segValue);
          const int64_t want = applies && selected && x ? *x : 0;
          EXPECT_EQ(cell.amount, want) << acct;
          if (want != 0) ++nonZero;
        }
      }
    }
  }
  EXPECT_GT(lines, 300u);
  EXPECT_GT(nonZero, lines / 2);
}

}  // namespace
}  // namespace qxgen

namespace qxgen {
namespace {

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

}  // namespace
}  // namespace qxgen

namespace qxgen {
namespace {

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

}  // namespace
}  // namespace qxgen

namespace qxgen {
namespace {

// Columns of one row with different account filters: each column reads
// the accounts of its own filter; an account met only in a later column
// still gets its line, and an account met in several columns one line.
TEST_F(AmountsTest, ColumnsOfDifferentFiltersEachReadTheirOwnAccounts) {
  const Accounts a = Pick([](const std::string& sql) { return One("SAMINC", sql); });
  Row row;
  row.filter = AccountFilter({a.revenue, a.asset});
  const std::string revenueFilter = "ACCTID = " + tmpl::FilterQuote(a.revenue);
  const std::string assetFilter = "ACCTID = " + tmpl::FilterQuote(a.asset);
  Column onlyRevenue;
  onlyRevenue.colId = "A";
  onlyRevenue.filter = revenueFilter.c_str();
  Column onlyAsset;
  onlyAsset.colId = "B";
  onlyAsset.code = 17;
  onlyAsset.filter = assetFilter.c_str();
  Column both;
  both.colId = "C";
  both.code = 18;
  Column revenueAgain = onlyRevenue;  // the same filter as A, another period code
  revenueAgain.colId = "D";
  revenueAgain.code = 38;
  Load(row, {onlyRevenue, onlyAsset, both, revenueAgain});
  CompanyRun& c = Company(0, "2024", 3);
  ASSERT_EQ(ProcessAccountRow(run_, c, 10), 0) << ::testing::PrintToString(TakeMessageTexts());
  const auto colA = Cells("A"), colB = Cells("B"), colC = Cells("C"), colD = Cells("D");
  ASSERT_EQ(colA.size(), 2u);
  auto expected = [&](const std::string& acct, int code) {
    return *Expected("SAMINC", acct, 2024, 'A', false, "USD", 'F', code, 0, 3, k12);
  };
  EXPECT_EQ(colA.at(a.revenue).amount, expected(a.revenue, 1));
  EXPECT_EQ(colA.at(a.revenue).decimals, 2);
  EXPECT_EQ(colA.at(a.asset).amount, 0);
  EXPECT_EQ(colA.at(a.asset).decimals, 0);  // never set
  EXPECT_EQ(colB.at(a.asset).amount, expected(a.asset, 17));
  EXPECT_EQ(colB.at(a.asset).decimals, 2);
  EXPECT_EQ(colB.at(a.revenue).decimals, 0);  // never set
  for (const std::string& acct : {a.revenue, a.asset})
    EXPECT_EQ(colC.at(acct).amount, expected(acct, 18)) << acct;
  EXPECT_EQ(colD.at(a.revenue).amount, expected(a.revenue, 38));
  EXPECT_EQ(colD.at(a.asset).decimals, 0);  // never set
  EXPECT_NE(expected(a.asset, 17), 0);
  // The line of the account met first in column B carries its texts.
  const auto desc = Texts("ACCTDESC");
  EXPECT_EQ(Trimmed(desc.at(a.asset).data(), desc.at(a.asset).size()),
            One("SAMINC", "SELECT ACCTDESC FROM GLAMF WHERE ACCTID = '" + a.asset + "'"));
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
