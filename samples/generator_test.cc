// The sample installation written through the host links, checked with SQL
// on the database files: balanced ledgers, the year-end close, group
// categories, calendars, rates, determinism, and the large ledger.
#include "generator.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "chart.h"
#include "host/date.h"
#include "host/decimal.h"
#include "host/link.h"
#include "host/record.h"
#include "host/session.h"
#include "host/table.h"
#include "host/tables/gl_tables.h"
#include "host/tables/host_tables.h"
#include "link_sink.h"

namespace host::samples {
namespace {

namespace fs = std::filesystem;

const char* const kSampleOrgs[] = {"SAMINC", "SAMLTD", "SAMEUR"};

// A read-only SQL connection to one database file of a data directory.
class Db {
 public:
  explicit Db(const fs::path& file) {
    if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
      ADD_FAILURE() << "cannot open " << file;
    }
  }
  ~Db() { sqlite3_close(db_); }
  // Rows of a query, each column as text (NULL as "").
  std::vector<std::vector<std::string>> rows(const std::string& sql) {
    std::vector<std::vector<std::string>> out;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
      ADD_FAILURE() << sqlite3_errmsg(db_) << " in " << sql;
      return out;
    }
    while (sqlite3_step(st) == SQLITE_ROW) {
      std::vector<std::string> r;
      for (int i = 0; i < sqlite3_column_count(st); ++i) {
        const unsigned char* t = sqlite3_column_text(st, i);
        r.emplace_back(t ? reinterpret_cast<const char*>(t) : "");
      }
      out.push_back(std::move(r));
    }
    sqlite3_finalize(st);
    return out;
  }
  int64_t value(const std::string& sql) {
    auto r = rows(sql);
    return r.empty() || r[0].empty() ? -1 : std::stoll(r[0][0]);
  }
  sqlite3* handle() { return db_; }

 private:
  sqlite3* db_ = nullptr;
};

std::string netSumList() {
  std::string s;
  for (int p = 1; p <= 15; ++p) s += ", SUM(NETPERD" + std::to_string(p) + ")";
  return s;
}

std::string netTotal(int from, int to, const std::string& alias = "") {
  std::string s = "(0";
  for (int p = from; p <= to; ++p) s += " + " + alias + "NETPERD" + std::to_string(p);
  return s + ")";
}

class SampleData : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new fs::path(fs::temp_directory_path() / ("klv_samples_" + std::to_string(::getpid())));
    fs::remove_all(*dir_);
    ASSERT_EQ(dbCreateDirectory(dir_->string()), 0);
    SessionId s = sessionOpen("ADMIN", "SAMINC");
    std::string why;
    status_ = generateSamples(s, &why);
    why_ = new std::string(why);
    lnkCloseSession(s);
    sessionClose(s);
  }
  static void TearDownTestSuite() {
    fs::remove_all(*dir_);
    delete dir_;
    delete why_;
  }
  void SetUp() override { ASSERT_EQ(status_, 0) << *why_; }
  static fs::path company(const char* org) { return *dir_ / (std::string(org) + ".db"); }

  static fs::path* dir_;
  static std::string* why_;
  static Status status_;
};
fs::path* SampleData::dir_ = nullptr;
std::string* SampleData::why_ = nullptr;
Status SampleData::status_ = 0;

// Debits equal credits: per company, year, money designator and period the
// functional net changes sum to zero, and so do the opening balances.
TEST_F(SampleData, EveryCompanyYearAndPeriodIsInBalance) {
  for (const char* org : kSampleOrgs) {
    SCOPED_TRACE(org);
    Db db(company(org));
    auto groups = db.rows("SELECT FSCSYR, FSCSDSG, SUM(OPENBAL)" + netSumList() +
                          " FROM GLAFS WHERE FSCSCURTYP = 'F' AND FSCSDSG IN ('A','P','1','2')"
                          " GROUP BY FSCSYR, FSCSDSG");
    // Four years of actuals and two budgets, provisional postings in the last.
    EXPECT_EQ(groups.size(), 4u * 3u + 1u);
    for (const auto& g : groups) {
      for (size_t c = 2; c < g.size(); ++c) {
        EXPECT_EQ(g[c], "0") << "year " << g[0] << " designator " << g[1] << " column " << c;
      }
    }
    // The sets are not all zero: actual revenue exists every year.
    EXPECT_GT(db.value("SELECT COUNT(*) FROM GLAFS F JOIN GLAMF A ON A.ACCTID = F.ACCTID"
                       " WHERE F.FSCSDSG = 'A' AND A.ACCTTYPE = 'I' AND F.NETPERD1 <> 0"),
              0);
  }
}

// Year-end close: period 15 clears every income statement account into
// retained earnings, and each balance rolls forward into the next year.
TEST_F(SampleData, RetainedEarningsReceivesLastYearsNetIncome) {
  for (const char* org : kSampleOrgs) {
    SCOPED_TRACE(org);
    Db db(company(org));
    for (const char* dsg : {"A", "1", "2"}) {
      for (int y = 2023; y <= 2025; ++y) {
        std::string where = " WHERE F.FSCSDSG = '" + std::string(dsg) +
                            "' AND F.FSCSCURTYP = 'F'"
                            " AND F.FSCSYR = '" +
                            std::to_string(y) + "'";
        int64_t income = db.value("SELECT SUM" + netTotal(1, 14) +
                                  " FROM GLAFS F JOIN GLAMF A ON A.ACCTID = F.ACCTID" + where +
                                  " AND A.ACCTTYPE = 'I'");
        int64_t closed =
            db.value("SELECT NETPERD15 FROM GLAFS F JOIN GLAMF A ON A.ACCTID = F.ACCTID" + where +
                     " AND A.ACCTTYPE = 'R'");
        EXPECT_NE(income, 0) << dsg << " " << y;
        EXPECT_EQ(closed, income) << dsg << " " << y;
        // After the close no income statement account keeps a balance.
        EXPECT_EQ(
            db.value("SELECT COUNT(*) FROM GLAFS F JOIN GLAMF A ON A.ACCTID = F.ACCTID" + where +
                     " AND A.ACCTTYPE = 'I' AND OPENBAL + " + netTotal(1, 15) + " <> 0"),
            0)
            << dsg << " " << y;
      }
      // The last year is open: nothing in period 15.
      EXPECT_EQ(db.value("SELECT COUNT(*) FROM GLAFS WHERE FSCSYR = '2026' AND NETPERD15 <> 0"), 0);
    }
    // Every set's opening balance is the previous year's closing balance
    // (zero where the account had no set that year).
    EXPECT_EQ(
        db.value("SELECT COUNT(*) FROM GLAFS N LEFT JOIN GLAFS P ON P.ACCTID = N.ACCTID"
                 " AND P.FSCSDSG = N.FSCSDSG AND P.FSCSCURN = N.FSCSCURN"
                 " AND P.FSCSCURTYP = N.FSCSCURTYP AND CAST(P.FSCSYR AS INTEGER) ="
                 " CAST(N.FSCSYR AS INTEGER) - 1"
                 " WHERE N.FSCSCURTYP = 'F' AND N.FSCSDSG IN ('A','1','2') AND N.FSCSYR > '2023'"
                 " AND N.OPENBAL <> COALESCE(P.OPENBAL + " +
                 netTotal(1, 15, "P.") + ", 0)"),
        0);
  }
}

// The chart: every group category, account type and normal balance, rollups
// with members, inactive accounts, an account without a group and one
// whose group does not exist.
TEST_F(SampleData, ChartCoversEveryCategoryAndAccountKind) {
  for (const char* org : kSampleOrgs) {
    SCOPED_TRACE(org);
    Db db(company(org));
    auto cats = db.rows(
        "SELECT DISTINCT G.GRPCOD FROM GLAMF A JOIN GLACGRP G"
        " ON G.ACCTGRPCOD = A.ACCTGRPCOD ORDER BY G.GRPCOD");
    ASSERT_EQ(cats.size(), 21u);
    for (int i = 0; i < 21; ++i) EXPECT_EQ(cats[i][0], std::to_string(10 * (i + 1)));
    int64_t accounts = db.value("SELECT COUNT(*) FROM GLAMF");
    EXPECT_GE(accounts, 140);
    EXPECT_LE(accounts, 160);
    EXPECT_EQ(db.value("SELECT COUNT(DISTINCT ACCTTYPE || ACCTBAL) FROM GLAMF"),
              5);  // I1 I2 B1 B2 R2
    EXPECT_GE(db.value("SELECT COUNT(*) FROM GLAMF WHERE ACTIVESW = 0"), 2);
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM GLAMF WHERE ACCTGRPCOD = ''"), 1);
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM GLAMF A WHERE ACCTGRPCOD <> '' AND NOT EXISTS"
                       " (SELECT 1 FROM GLACGRP G WHERE G.ACCTGRPCOD = A.ACCTGRPCOD)"),
              1);
    // Rollups: flagged, with members that exist, and no sets of their own.
    EXPECT_GE(db.value("SELECT COUNT(*) FROM GLAMF WHERE ROLLUPSW = 1"), 2);
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM GLRLUP R JOIN GLAMF A ON A.ACCTID = R.ACCTID"
                       " WHERE A.ROLLUPSW <> 1 OR NOT EXISTS (SELECT 1 FROM GLAMF M"
                       " WHERE M.ACCTID = R.MEMBERID)"),
              0);
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM GLAFS F JOIN GLAMF A ON A.ACCTID = F.ACCTID"
                       " WHERE A.ROLLUPSW = 1"),
              0);
    // Formatted ids and segment values agree with the unformatted id.
    EXPECT_EQ(
        db.value(
            "SELECT COUNT(*) FROM GLAMF WHERE ACCTID <> ACSEGVAL01 || ACSEGVAL02 ||"
            " ACSEGVAL03 OR ACCTSEGVAL <> ACSEGVAL01 OR REPLACE(ACCTFMTTD, '-', '') <> ACCTID"),
        0);
    // Segment values: every value an account uses is described, and the
    // departments include one without accounts and without a description.
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM GLAMF A WHERE NOT EXISTS (SELECT 1 FROM GLASV V"
                       " WHERE V.IDSEG = '000001' AND V.SEGVAL = A.ACSEGVAL01)"),
              0);
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM GLASV V WHERE V.IDSEG = '000002' AND V.SEGVALDESC = ''"
                       " AND NOT EXISTS (SELECT 1 FROM GLAMF A WHERE A.ACSEGVAL02 = V.SEGVAL)"),
              1);
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM GLSEG WHERE STATUSACTV = 1"), 3);
    // An account opened in the second year has no set for the first.
    EXPECT_GT(
        db.value(
            "SELECT COUNT(*) FROM GLAMF A WHERE CREATEDATE > 20230101 AND NOT EXISTS"
            " (SELECT 1 FROM GLAFS F WHERE F.ACCTID = A.ACCTID AND F.FSCSYR = '2023')"
            " AND EXISTS (SELECT 1 FROM GLAFS F WHERE F.ACCTID = A.ACCTID AND F.FSCSYR = '2024')"),
        0);
    // Quantities only for accounts that keep them.
    EXPECT_GT(db.value("SELECT COUNT(*) FROM GLAFS WHERE FSCSDSG = 'Q'"), 0);
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM GLAFS F JOIN GLAMF A ON A.ACCTID = F.ACCTID"
                       " WHERE F.FSCSDSG = 'Q' AND A.QTYSW <> 1"),
              0);
  }
}

// Calendars: every year 2023..2026, the company's number of periods,
// contiguous periods from 1 January to 31 December.
TEST_F(SampleData, CalendarsHaveTheCompanysPeriods) {
  struct Case {
    const char* org;
    int periods;
    int q4;
  } cases[] = {{"SAMINC", 12, 0}, {"SAMLTD", 12, 0}, {"SAMEUR", 13, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.org);
    Db db(company(c.org));
    EXPECT_EQ(db.value("SELECT PERDFSC FROM CSCOM"), c.periods);
    EXPECT_EQ(db.value("SELECT QTR4PERD FROM CSCOM"), c.q4);
    std::string cols = "FSCYEAR, PERIODS, QTR4PERD";
    for (int p = 1; p <= 13; ++p)
      cols += ", BGNDATE" + std::to_string(p) + ", ENDDATE" + std::to_string(p);
    auto years = db.rows("SELECT " + cols + " FROM CSFSC ORDER BY FSCYEAR");
    ASSERT_EQ(years.size(), 4u);
    for (size_t i = 0; i < years.size(); ++i) {
      const auto& r = years[i];
      int y = 2023 + static_cast<int>(i);
      EXPECT_EQ(r[0], std::to_string(y));
      EXPECT_EQ(std::stoi(r[1]), c.periods);
      EXPECT_EQ(std::stoi(r[2]), c.q4);
      EXPECT_EQ(std::stoi(r[3]), y * 10000 + 101);                   // BGNDATE1
      EXPECT_EQ(std::stoi(r[2 + 2 * c.periods]), y * 10000 + 1231);  // last ENDDATE
      for (int p = 1; p < c.periods; ++p) {
        int32_t end = std::stoi(r[2 + 2 * p]), next = std::stoi(r[3 + 2 * p]);
        EXPECT_EQ(dateAddDays(end, 1), next) << y << " period " << p;
      }
      for (int p = c.periods + 1; p <= 13; ++p) {
        EXPECT_EQ(r[1 + 2 * p], "0");
        EXPECT_EQ(r[2 + 2 * p], "0");
      }
    }
  }
}

// Sets of the 13-period company use period 13; the others never do.
TEST_F(SampleData, ThirteenthPeriodOnlyWhereTheCalendarHasIt) {
  EXPECT_GT(Db(company("SAMEUR")).value("SELECT COUNT(*) FROM GLAFS WHERE NETPERD13 <> 0"), 0);
  EXPECT_EQ(Db(company("SAMINC")).value("SELECT COUNT(*) FROM GLAFS WHERE NETPERD13 <> 0"), 0);
}

// The system database: organisations, currencies, and SP and AV rates for
// every pair of the companies' currencies in every month.
TEST_F(SampleData, SystemDatabaseListsCompaniesAndRates) {
  Db db(*dir_ / "system.db");
  EXPECT_EQ(db.value("SELECT COUNT(*) FROM ASORGS WHERE ORGTYPE = 1"), 3);
  EXPECT_EQ(db.value("SELECT COUNT(*) FROM ASORGS WHERE ORGTYPE = 0"), 1);
  EXPECT_EQ(db.value("SELECT DECIMALS FROM CSCCD WHERE CURID = 'JPY'"), 0);
  EXPECT_EQ(db.value("SELECT COUNT(*) FROM CSRTT WHERE RATETYPE IN ('SP','AV')"), 2);
  auto homes = db.rows("SELECT HOMECUR FROM ASORGS WHERE ORGTYPE = 1");
  for (const auto& h : homes) {
    for (const auto& s : homes) {
      if (h[0] == s[0]) continue;
      for (const char* type : {"SP", "AV"}) {
        EXPECT_EQ(db.value("SELECT COUNT(DISTINCT RATEDATE / 100) FROM CSCRR WHERE HOMECUR = '" +
                           h[0] + "' AND SOURCECUR = '" + s[0] + "' AND RATETYPE = '" + type +
                           "' AND RATEDATE BETWEEN 20230101 AND 20261231"),
                  48)
            << h[0] << " <- " << s[0] << " " << type;
      }
      EXPECT_EQ(db.value("SELECT COUNT(*) FROM CSCRH WHERE HOMECUR = '" + h[0] + "'"), 2);
    }
  }
  // A pair no company uses has no rates (the missing-rate case).
  EXPECT_EQ(db.value("SELECT COUNT(*) FROM CSCRR WHERE HOMECUR = 'CAD' AND SOURCECUR = 'JPY'"), 0);
}

// The generated rows read back through the host table layer.
TEST_F(SampleData, FiscalSetsReadBackThroughTheHostTableLayer) {
  Db db(company("SAMLTD"));
  auto want = db.rows(
      "SELECT OPENBAL, NETPERD3 FROM GLAFS WHERE ACCTID = '1100200' ||"
      " '01' AND FSCSYR = '2025' AND FSCSDSG = 'A' AND FSCSCURTYP = 'F'");
  ASSERT_EQ(want.size(), 1u);
  SessionId s = sessionOpen("ADMIN", "SAMLTD");
  ASSERT_EQ(dbSetDirectory(dir_->string()), 0);
  LinkId link = 0;
  ASSERT_EQ(lnkOpen(s, "SAMLTD", false, &link), 0);
  const tables::TableLayout& t = tables::glFiscalSets();
  TableHandle h = 0;
  ASSERT_EQ(tblOpen(link, &t.spec(), 0, &h), 0);
  std::vector<char> rec(t.recordLength(), ' ');
  auto put = [&](const char* name, const std::string& v) {
    const FieldEntry& f = t.field(name);
    std::memcpy(rec.data() + f.offset, v.data(), std::min<size_t>(v.size(), f.wLength));
  };
  put("ACCTID", "110020001");
  put("FSCSYR", "2025");
  put("FSCSDSG", "A");
  put("FSCSCURN", "CAD");
  put("FSCSCURTYP", "F");
  ASSERT_EQ(tblRead(link, h, 0, rec.data(), rec.size()), 0);
  int64_t open = 0, net3 = 0;
  const FieldEntry& o = t.field("OPENBAL");
  const FieldEntry& n3 = t.field("NETPERD3");
  ASSERT_EQ(decToInt64(rec.data() + o.offset, o.wLength, 0, &open), 0);
  ASSERT_EQ(decToScaled64(rec.data() + o.offset, o.wLength, &open), 0);
  ASSERT_EQ(decToScaled64(rec.data() + n3.offset, n3.wLength, &net3), 0);
  EXPECT_EQ(open, std::stoll(want[0][0]));
  EXPECT_EQ(net3, std::stoll(want[0][1]));
  EXPECT_NE(net3, 0);
  EXPECT_EQ(std::string(rec.data() + t.field("AUDTUSER").offset, 5), "ADMIN");
  tblClose(link, h);
  lnkCloseSession(s);
  sessionClose(s);
}

// The foreign-currency cash account of SAMLTD is also kept in USD.
TEST_F(SampleData, SourceCurrencySetFollowsTheFunctionalSet) {
  Db db(company("SAMLTD"));
  auto rows = db.rows(
      "SELECT F.NETPERD5, S.NETPERD5, S.SCURNDEC FROM GLAFS F JOIN GLAFS S"
      " ON S.ACCTID = F.ACCTID AND S.FSCSYR = F.FSCSYR AND S.FSCSDSG = F.FSCSDSG"
      " WHERE F.ACCTID = '1020' AND F.FSCSCURTYP = 'F' AND S.FSCSCURTYP = 'S'"
      " AND S.FSCSCURN = 'USD' AND F.FSCSDSG = 'A'");
  ASSERT_EQ(rows.size(), 4u);
  for (const auto& r : rows) {
    double cad = std::stod(r[0]), usd = std::stod(r[1]);
    ASSERT_NE(cad, 0);
    EXPECT_GT(usd / cad, 0.6);  // a US dollar costs more than a Canadian one
    EXPECT_LT(usd / cad, 0.9);
    EXPECT_EQ(r[2], "2");
  }
}

// Rows of `table` in database `db` that `other` (a file with the same
// table) does not hold, compared over every column but the audit stamp
// fields listed in `skip`.
int64_t rowsMissingIn(Db& db, const fs::path& other, const tables::TableLayout& t,
                      std::initializer_list<const char*> skip) {
  std::string cols;
  for (const std::string& n : t.names()) {
    bool skipped = false;
    for (const char* k : skip) skipped = skipped || n == k;
    if (!skipped) cols += (cols.empty() ? "" : ", ") + n;
  }
  sqlite3_exec(db.handle(), "DETACH DATABASE b", nullptr, nullptr, nullptr);
  std::string attach = "ATTACH DATABASE '" + other.string() + "' AS b";
  EXPECT_EQ(sqlite3_exec(db.handle(), attach.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  int64_t here = db.value("SELECT COUNT(*) FROM main." + t.name());
  int64_t there = db.value("SELECT COUNT(*) FROM b." + t.name());
  EXPECT_EQ(here, there) << t.name();
  return db.value("SELECT COUNT(*) FROM (SELECT " + cols + " FROM main." + t.name() +
                  " EXCEPT SELECT " + cols + " FROM b." + t.name() + ")");
}

std::vector<std::pair<std::string, const tables::TableLayout*>> everyTable() {
  std::vector<std::pair<std::string, const tables::TableLayout*>> out;
  for (const tables::TableLayout* t : tables::systemTables()) out.emplace_back("system", t);
  for (const char* org : kSampleOrgs) {
    for (const tables::TableLayout* t : tables::companyTables()) out.emplace_back(org, t);
  }
  return out;
}

// Same input, same rows: a second run writes the same data (only the time
// of the insert in the audit stamp differs).
TEST_F(SampleData, GenerationIsDeterministic) {
  fs::path other = *dir_ / "again";
  ASSERT_EQ(dbCreateDirectory(other.string()), 0);
  SessionId s = sessionOpen("ADMIN", "SAMINC");
  std::string why;
  ASSERT_EQ(generateSamples(s, &why), 0) << why;
  lnkCloseSession(s);
  sessionClose(s);
  ASSERT_EQ(dbSetDirectory(dir_->string()), 0);
  for (const auto& [db, t] : everyTable()) {
    Db here(*dir_ / (db + ".db"));
    EXPECT_EQ(rowsMissingIn(here, other / (db + ".db"), *t, {"AUDTTIME"}), 0)
        << db << " " << t->name();
  }
}

// The SQL-text bulk path stores exactly what the host table layer stores:
// the same values in the same storage form (texts, packed decimals, dates,
// Latin-1 symbols), apart from the audit stamp each path writes.
TEST_F(SampleData, BulkPathStoresWhatTheTableLayerStores) {
  fs::path other = *dir_ / "bulk";
  ASSERT_EQ(dbCreateDirectory(other.string()), 0);
  SessionId s = sessionOpen("ADMIN", "SAMINC");
  std::string why;
  {
    LinkSink sink(s);
    ASSERT_EQ(writeSamples(sink, StampOptions{}, &why), 0) << why;
  }
  lnkCloseSession(s);
  sessionClose(s);
  ASSERT_EQ(dbSetDirectory(dir_->string()), 0);
  for (const auto& [db, t] : everyTable()) {
    Db here(*dir_ / (db + ".db"));
    EXPECT_EQ(rowsMissingIn(here, other / (db + ".db"), *t,
                            {"AUDTDATE", "AUDTTIME", "AUDTUSER", "AUDTORG"}),
              0)
        << db << " " << t->name();
  }
  // The bulk path keeps the generator's own stamp.
  Db bulk(other / "SAMINC.db");
  EXPECT_EQ(bulk.value("SELECT COUNT(*) FROM GLAMF WHERE AUDTDATE <> 20260101 OR AUDTTIME <> 0"
                       " OR AUDTUSER <> 'ADMIN' OR AUDTORG <> 'SAMINC'"),
            0);
}

// A second run into the same directory fails at the first existing key,
// names the table, and leaves what was there unchanged.
TEST_F(SampleData, RunIntoAFilledDirectoryFailsWithoutChangingIt) {
  int64_t before = Db(*dir_ / "system.db").value("SELECT COUNT(*) FROM ASORGS");
  SessionId s = sessionOpen("ADMIN", "SAMINC");
  ASSERT_EQ(dbSetDirectory(dir_->string()), 0);
  std::string why;
  EXPECT_EQ(generateSamples(s, &why), DB_KEY_EXISTS);
  EXPECT_NE(why.find("ASORGS"), std::string::npos) << why;
  lnkCloseSession(s);
  sessionClose(s);
  EXPECT_EQ(Db(*dir_ / "system.db").value("SELECT COUNT(*) FROM ASORGS"), before);
}

// The large ledger: exact sizes, balanced, every category present.
TEST(LargeLedger, WritesTheRequestedSizeBalanced) {
  fs::path dir = fs::temp_directory_path() / ("klv_ledger_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  ASSERT_EQ(dbCreateDirectory(dir.string()), 0);
  SessionId s = sessionOpen("ADMIN", "LG0001");
  LinkSink sink(s);
  LedgerSize size;
  size.companies = 2;
  size.accounts = 400;
  size.years = 3;
  std::string why;
  ASSERT_EQ(writeLargeLedger(sink, size, StampOptions{}, &why), 0) << why;
  lnkCloseSession(s);
  sessionClose(s);
  EXPECT_EQ(Db(dir / "system.db").value("SELECT COUNT(*) FROM ASORGS WHERE ORGTYPE = 1"), 2);
  for (const char* org : {"LG0001", "LG0002"}) {
    SCOPED_TRACE(org);
    Db db(dir / (std::string(org) + ".db"));
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM GLAMF"), 400);
    EXPECT_EQ(db.value("SELECT COUNT(DISTINCT ACCTID) FROM GLAFS"), 400);
    // Actuals and one budget for each account and year.
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM GLAFS"), 400 * 3 * 2);
    EXPECT_EQ(db.value("SELECT COUNT(DISTINCT G.GRPCOD) FROM GLAMF A JOIN GLACGRP G"
                       " ON G.ACCTGRPCOD = A.ACCTGRPCOD"),
              21);
    auto groups = db.rows("SELECT FSCSYR, FSCSDSG, SUM(OPENBAL)" + netSumList() +
                          " FROM GLAFS GROUP BY FSCSYR, FSCSDSG");
    EXPECT_EQ(groups.size(), 6u);
    for (const auto& g : groups) {
      for (size_t c = 2; c < g.size(); ++c) EXPECT_EQ(g[c], "0") << g[0] << g[1] << " " << c;
    }
  }
  fs::remove_all(dir);
}

TEST(LargeLedger, SizesOutOfRangeAreRefused) {
  CountingSink sink;
  std::string why;
  LedgerSize bad[4];
  bad[0].companies = 0;
  bad[1].accounts = 7;
  bad[2].years = 0;
  bad[3].firstYear = 9997;
  for (const LedgerSize& s : bad) {
    EXPECT_EQ(writeLargeLedger(sink, s, StampOptions{}, &why), HOST_BAD_ARGUMENT);
    EXPECT_EQ(sink.rows(), 0);
  }
}

}  // namespace
}  // namespace host::samples
