// GenerateHeaders on the sample installation (SAMINC: USD, 12 periods a
// year, calendar months; SAMEUR: EUR, 13 periods with four in quarter 4):
// a QX0900 instance opened in this process, a work database of the test's
// own with the QXCOLD rows it needs, the run's definition records and the
// company filled by hand, the QXHEAD and QXHDRn rows read back by SQL.
// Dates are expected from the companies' calendars as the host answers
// them; the session date is fixed and the locale is "C" unless a test
// names another.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "design/view_fields.h"
#include "gen_state.h"
#include "gen_steps.h"
#include "gen_view.h"
#include "headers/headers.h"
#include "headers/text_vars.h"
#include "host/currency.h"
#include "host/date.h"
#include "host/decimal.h"
#include "host/fiscal.h"
#include "host/message.h"
#include "host/meter.h"
#include "host/roto.h"
#include "host/runtime.h"
#include "template/descriptor.h"
#include "template/sample_install_testing.h"
#include "template/viewcalls.h"
#include "work/work_catalogue.h"
#include "work/work_db.h"

namespace qxgen {
namespace {

using qxdesign::DesignView;

constexpr int32_t kSessionDate = 20240315;

// --- small helpers ------------------------------------------------------------------

std::string Pad(const std::string& s, size_t n) { return fitField(s, n); }

std::string RTrim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// A date as the "C" locale's short date: mm/dd/yy.
std::string Short(int32_t yyyymmdd) {
  const host::DateParts d = host::dateSplit(yyyymmdd);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d/%02d/%02d", d.month, d.day, d.year % 100);
  return buf;
}

// A definition record of design view `view`: every field blank or zero,
// then the values given by name (texts blank-padded, numbers as their
// unscaled value for packed fields).
struct Value {
  std::string field;
  std::string text;
  int64_t number = 0;
  bool isText = true;
};
Value T(const std::string& f, const std::string& t) { return {f, t, 0, true}; }
Value N(const std::string& f, int64_t n) { return {f, "", n, false}; }

DefinitionRecord Record(DesignView view, const std::vector<Value>& values) {
  const qxdesign::DesignViewFields f = qxdesign::FieldsOf(view);
  DefinitionRecord r;
  for (const qxdesign::OutputColumn& c : f.fields) {
    std::vector<unsigned char> bytes(c.size, 0);
    if (c.type == host::kTypeText) bytes.assign(c.size, ' ');
    r.fields.push_back(bytes);
  }
  for (const Value& v : values) {
    size_t i = 0;
    while (i < f.fields.size() && f.fields[i].name != v.field) ++i;
    EXPECT_LT(i, f.fields.size()) << v.field;
    if (i == f.fields.size()) continue;
    std::vector<unsigned char>& b = r.fields[i];
    if (v.isText) {
      const std::string s = Pad(v.text, b.size());
      b.assign(s.begin(), s.end());
    } else if (f.fields[i].type == host::kTypeDecimal) {
      host::decFromScaled(b.data(), static_cast<int>(b.size()), v.number);
    } else if (b.size() == 2) {
      const auto x = static_cast<int16_t>(v.number);
      std::memcpy(b.data(), &x, 2);
    } else {
      const auto x = static_cast<int32_t>(v.number);
      std::memcpy(b.data(), &x, 4);
    }
  }
  return r;
}

// One column of the column set in QXCOLD.
struct Column {
  Column(std::string i, std::vector<std::string> h, int fn = 1, int code = 18, int n = 0,
         std::string yr = "", int off = 0, std::vector<std::string> to = {})
      : id(std::move(i)),
        headers(std::move(h)),
        function(fn),
        fieldName(code),
        fieldHash(n),
        rptYr(std::move(yr)),
        rptYrOff(off),
        hdrTo(std::move(to)) {}
  std::string id;
  std::vector<std::string> headers;  // HEADER1.. (the rest blank)
  int function;
  int fieldName;
  int fieldHash;
  std::string rptYr;
  int rptYrOff;
  std::vector<std::string> hdrTo;  // HDRTO1.. (the rest blank)
};

class GenHeadersTest : public tmpl::testing::SampleInstallTest {
 protected:
  static void SetUpTestSuite() {
    SetUpInstallation("qxgenhdr", {{"QX0010", "libqxcoyh.so"}}, {"QX0010"}, {"SAMINC", "SAMEUR"});
    host::sessionSetDate(session_, kSessionDate);
  }

  void SetUp() override {
    SampleInstallTest::SetUp();
    const char* old = std::getenv("LC_ALL");
    savedLcAll_ = old ? old : "";
    hadLcAll_ = old != nullptr;
    setenv("LC_ALL", "C", 1);
    ASSERT_EQ(work::BuildCatalogue(&cat_), 0);
    ASSERT_EQ(db_.Open(), 0);
    ASSERT_EQ(db_.CreateTables(cat_), 0);
    v_ = OpenGenerator(link_);
    run_.v = v_;
    ASSERT_NE(v_, nullptr);
  }
  void TearDown() override {
    if (v_ != nullptr) {
      host::RotoRequest r{};
      r.op = host::OP_CLOSE;
      r.lpv = v_;
      EXPECT_EQ(tmpl::templateRoto(kView, &r, host::kRotoHeaderSize), 0);
    }
    db_.Close();
    if (hadLcAll_) setenv("LC_ALL", savedLcAll_.c_str(), 1);
    else unsetenv("LC_ALL");
    SampleInstallTest::TearDown();
  }

  // QX0900 opened in this process, so that its state is this test's.
  tmpl::ViewInstance* OpenGenerator(host::LinkId link) {
    host::RotoRequest r{};
    r.op = host::OP_INSTANCE_OPEN;
    r.lParam = static_cast<intptr_t>(session_);
    r.wParam = static_cast<uint32_t>(link);
    r.lpArg1 = reinterpret_cast<void*>(static_cast<uintptr_t>(0x5157));
    EXPECT_EQ(tmpl::templateRoto(kView, &r, host::kRotoHeaderSize), 0);
    return static_cast<tmpl::ViewInstance*>(r.lpv);
  }

  // Request fields, written into the record as the view keeps them.
  void SetText(int32_t field, const std::string& s, size_t n) {
    const std::string p = Pad(s, n);
    std::memcpy(tmpl::FieldData(v_, field, v_->images), p.data(), n);
  }
  void SetInt(int32_t field, int16_t x) { tmpl::SetRecordInt16(v_, field, x); }
  void SetRun(int64_t seqno) {
    host::decFromScaled(tmpl::FieldData(v_, kSeqNo, v_->images), 10, seqno);
  }

  // The request of a plain report of SAMINC: by account, not consolidated,
  // reporting currency USD, rate 1.25 of 2024-03-31.
  void PlainRequest() {
    SetText(kReptDefId, "BSTEST", 12);
    SetInt(kRptType, 0);
    SetInt(kSwConsol, 0);
    SetInt(kSortBy, 0);
    SetInt(kSwRptOptns, 1);
    SetInt(kSwAudtInfo, 0);
    SetInt(kSwPageNos, 1);
    SetText(kCurnCode, "USD", 3);
    SetText(kRateType, "SP", 2);
    host::decFromText(tmpl::FieldData(v_, kRateExch, v_->images), 8, 7, "1.25");
    host::datePack(tmpl::FieldData(v_, kRateDate, v_->images), 20240331);
    SetText(kAcctFrom, "1000", 45);
    SetText(kAcctTo, "9999", 45);
    SetText(SegDesc(1), "Account", 60);
    SetText(SegFrom(2), "10", 15);
    SetText(SegTo(2), "20", 15);
    SetRun(41);
  }

  // The run's definitions: report specification with `texts` as TEXT1..,
  // row set, column set and (when `withData`) a data definition.
  void Definitions(const std::vector<std::string>& texts, bool withData,
                   std::vector<Value> extra = {}) {
    RunDefinitions& run = run_.defs;
    std::vector<Value> rept = {
        T("REPTDEFID", "BSTEST"), T("COLSETID", "BSCOLS"), T("DESC", "Balance Sheet Test"),
        N("ROUNDING", 4),         N("SWMARGINS", 1),       N("MGNLEFT", 500),
        N("MGNRIGHT", 1000),      N("MGNTOP", 0),          N("MGNBOTTOM", 250),
        N("NODYNCOLS", 1),        N("BLNKLBFR1", 2),       T("TOOLTIP3", "tip three"),
        N("FONTRED10", 200),      N("PRNTCPTO5", 4)};
    for (size_t k = 0; k < texts.size(); ++k)
      rept.push_back(T("TEXT" + std::to_string(k + 1), texts[k]));
    for (const Value& e : extra) rept.push_back(e);
    run.rept = Record(DesignView::kRept, rept);
    run.rowh = Record(DesignView::kRowh, {T("ROWSETID", "BSROWS"), T("DESC", "Balance rows")});
    run.colh = Record(DesignView::kColh,
                      {T("COLSETID", "BSCOLS"), T("DESC", "Balance columns"), N("SUPRESS2", 1),
                       N("FONTRED1", 12), T("FNTNAME3", "Courier"), N("SPANLIKE1", 1)});
    run.data = withData ? Record(DesignView::kData, {T("DATASETID", "DS1"), T("DESC", "Actuals")})
                        : DefinitionRecord{};
    run.rowSetId = "BSROWS";
    run.pageUnits = 1;
  }

  void InsertColumns(const std::vector<Column>& cols, const std::string& set = "BSCOLS") {
    for (const Column& c : cols) {
      std::string sql = "INSERT INTO QXCOLD (COLSETID, COLID";
      for (int n = 1; n <= 5; ++n) sql += ", HEADER" + std::to_string(n);
      for (int n = 1; n <= 5; ++n) sql += ", HDRTO" + std::to_string(n);
      sql += ", FUNCTION, FIELDNAME, FIELDHASH, RPTYR, RPTYROFF) VALUES (?,?";
      for (int n = 0; n < 10; ++n) sql += ",?";
      sql += ",?,?,?,?,?)";
      work::Statement st;
      ASSERT_EQ(db_.Prepare(sql, &st), 0);
      std::vector<std::string> texts = {Pad(set, 12), Pad(c.id, 3)};
      for (size_t n = 0; n < 5; ++n)
        texts.push_back(Pad(n < c.headers.size() ? c.headers[n] : "", 120));
      for (size_t n = 0; n < 5; ++n) texts.push_back(Pad(n < c.hdrTo.size() ? c.hdrTo[n] : "", 3));
      for (size_t i = 0; i < texts.size(); ++i)
        ASSERT_EQ(db_.BindText(st, static_cast<int>(i + 1), texts[i].data(), texts[i].size()), 0);
      int k = static_cast<int>(texts.size());
      ASSERT_EQ(db_.BindInt(st, ++k, c.function), 0);
      ASSERT_EQ(db_.BindInt(st, ++k, c.fieldName), 0);
      ASSERT_EQ(db_.BindInt(st, ++k, c.fieldHash), 0);
      const std::string yr = Pad(c.rptYr, 4);
      ASSERT_EQ(db_.BindText(st, ++k, yr.data(), 4), 0);
      ASSERT_EQ(db_.BindInt(st, ++k, static_cast<uint16_t>(c.rptYrOff)), 0);
      ASSERT_EQ(db_.Step(st), SQLITE_DONE);
    }
  }

  // The company being generated: its link, profile and report period.
  CompanyRun Company(int which, const std::string& year, int16_t period, int32_t sectNo = 1) {
    CompanyRun c;
    c.id.orgId = companies_[static_cast<size_t>(which)];
    c.link = links_[which];
    EXPECT_EQ(host::companyInfoRead(c.link, &c.profile), 0);
    c.fiscYear = year;
    c.fiscPeriod = period;
    c.sectNo = sectNo;
    c.colSetId = "BSCOLS";
    return c;
  }

  // One value of the work database.
  std::string Query(const std::string& sql) {
    sqlite3_stmt* st = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db_.handle(), sql.c_str(), -1, &st, nullptr), SQLITE_OK) << sql;
    std::string out = "<no row>";
    if (st != nullptr && sqlite3_step(st) == SQLITE_ROW) {
      const auto* t = sqlite3_column_text(st, 0);
      out = t ? reinterpret_cast<const char*>(t) : "<null>";
    }
    sqlite3_finalize(st);
    return out;
  }
  std::string Text(int k, int64_t seqno = 41, int sect = 1) {
    return Query("SELECT TEXT" + std::to_string(k) + " FROM QXHEAD WHERE SEQNO = x'" + Hex(seqno) +
                 "' AND SECTNO = " + std::to_string(sect));
  }
  std::string Heading(int line, const std::string& col, int64_t seqno = 41, int sect = 1) {
    return Query("SELECT COL" + col + " FROM QXHDR" + std::to_string(line) + " WHERE SEQNO = x'" +
                 Hex(seqno) + "' AND SECTNO = " + std::to_string(sect));
  }
  static std::string Hex(int64_t seqno) {
    unsigned char p[10];
    host::decFromScaled(p, 10, seqno);
    std::string h;
    char b[3];
    for (unsigned char x : p) {
      std::snprintf(b, sizeof b, "%02x", x);
      h += b;
    }
    return h;
  }

  // Every column but SEQNO of the row of run `seqno` in `table` (empty
  // when there is none).
  std::vector<std::string> Row(const std::string& table, int64_t seqno) {
    const std::string sql = "SELECT * FROM " + table + " WHERE SEQNO = x'" + Hex(seqno) + "'";
    sqlite3_stmt* st = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db_.handle(), sql.c_str(), -1, &st, nullptr), SQLITE_OK) << sql;
    std::vector<std::string> out;
    if (st != nullptr && sqlite3_step(st) == SQLITE_ROW) {
      for (int i = 1; i < sqlite3_column_count(st); ++i) {
        const auto* b = static_cast<const char*>(sqlite3_column_blob(st, i));
        out.emplace_back(b ? b : "", static_cast<size_t>(sqlite3_column_bytes(st, i)));
      }
    }
    sqlite3_finalize(st);
    return out;
  }

  std::vector<std::string> Messages() {
    std::vector<std::string> out;
    for (const host::Message& m : host::msgAll(session_))
      out.push_back(std::to_string(m.severity) + " " + RTrim(m.text));
    return out;
  }

  // Start and end of period p of `year` in company `which`'s calendar.
  std::pair<int32_t, int32_t> Dates(int which, const std::string& year, int p) {
    int32_t s = 0, e = 0;
    EXPECT_EQ(host::fiscalPeriodDates(links_[which], year, p, &s, &e), 0) << year << " " << p;
    return {s, e};
  }

  work::WorkCatalogue cat_;
  work::WorkDb db_{session_};
  tmpl::ViewInstance* v_ = nullptr;
  GenRun run_{nullptr, db_, cat_};  // the run (no meter) on v_
  std::string savedLcAll_;
  bool hadLcAll_ = false;
};

// --- the page header ----------------------------------------------------------------

// Every kind of header variable, read back from the QXHEAD row: the
// company block of SAMINC, the report date and year end of period 3 of
// 2024, the period, quarter, half-year and year starts, the session date,
// the request's words and ranges, the definitions' codes and descriptions.
TEST_F(GenHeadersTest, HeaderVariablesAsATable) {
  PlainRequest();
  struct Case {
    const char* text;
    std::string expected;
  };
  host::CompanyInfo co;
  ASSERT_EQ(host::companyInfoRead(links_[0], &co), 0);
  const auto p3 = Dates(0, "2024", 3);
  const auto p12 = Dates(0, "2024", 12);
  const int32_t yearStart = Dates(0, "2024", 1).first;
  const std::vector<Case> cases = {
      {"$ORGID|$CONAME|", Pad(co.orgId, 6) + "|" + Pad(co.name, 60) + "|"},
      {"$FUNCCURR/$REPORTCURR [$GROUPNAME] $PERIOD", co.homeCurrency + "/USD [] 3"},
      {"$REPORTDATE|$LONGDATE|$ORDDATE|$REPORTDAY $ORDDAY $MONTHTXT $MONTHNO $YEAR2 $YEAR4",
       Short(p3.second) + "|March 31, 2024|March 31st, 2024|31 31st March 3 24 2024"},
      {"$YEDATE|$YELONGDATE|$YEMONTHTXT", Short(p12.second) + "|December 31, 2024|December"},
      {"$PERSTART|$QTRSTART|$HALFYSTART|$LONGYEARSTART",
       Short(p3.first) + "|" + Short(yearStart) + "|" + Short(yearStart) + "|January 1, 2024"},
      {"$SESSIONDATE|$REPORTTYPE$REPORTAS|$SORTBY|$FROMACCTID-$TOACCTID",
       Short(kSessionDate) + "||Account No.|1000-9999"},
      {"$ACSEGNAME01|$ACSEGREPORTAS02|$FROMACSEG02-$TOACSEG02|[$CURACSEGVAL07]",
       "Account|Separate|10-20|[]"},
      {"$REPORTCODE|$ROWCODE|$COLDESC|",
       "BSTEST|" + Pad("BSROWS", 12) + "|" + Pad("Balance columns", 60) + "|"},
      {"$DATASET|$DATADESC|$ROUND$ROUNDING",
       Pad("DS1", 12) + "|" + Pad("Actuals", 60) + "|MillionsMillionsING"},
      {"$RATETYPE $RATEEXCH $RATEDATE $orgid $$ORGID",
       "SP 1.2500000 03/31/24 $orgid $" + Pad(co.orgId, 6)},
  };
  std::vector<std::string> texts;
  for (const Case& c : cases) texts.push_back(c.text);
  Definitions(texts, true);
  InsertColumns({{"A", {"$Month"}}});
  CompanyRun c = Company(0, "2024", 3);
  ASSERT_EQ(GenerateHeaders(run_, c), 0) << ::testing::PrintToString(Messages());
  for (size_t k = 0; k < cases.size(); ++k) {
    SCOPED_TRACE(cases[k].text);
    EXPECT_EQ(Text(static_cast<int>(k + 1)), Pad(cases[k].expected, 255));
  }
  // Margins in twips (inches), the request's switches, the specification's
  // formatting copied.
  EXPECT_EQ(
      Query("SELECT MGNLEFT || ' ' || MGNRIGHT || ' ' || MGNTOP || ' ' || MGNBOTTOM || ' ' ||"
            " SWMARGINS || ' ' || ROUNDING || ' ' || SWRPTOPTNS || ' ' || SWAUDTINFO || ' ' ||"
            " SWPAGENOS || ' ' || NODYNCOLS || ' ' || PAGEWIDTH || ' ' || XPOSA FROM QXHEAD"),
      "720 1440 0 360 1 4 1 0 1 1 0 0");
  EXPECT_EQ(Query("SELECT BLNKLBFR1 || ' ' || RTRIM(TOOLTIP3) || ' ' || FONTRED10 || ' ' ||"
                  " PRNTCPTO5 || ' ' || BLNKLBFR2 FROM QXHEAD"),
            "2 tip three 200 4 0");
  EXPECT_EQ(Query("SELECT COUNT(*) FROM QXHEAD"), "1");
}

// Centimetres: 1.000 cm is 566.929 twips, rounded to 567.
TEST_F(GenHeadersTest, MarginsInCentimetres) {
  PlainRequest();
  Definitions({"x"}, false);
  run_.defs.pageUnits = 2;
  InsertColumns({{"A", {}}});
  CompanyRun c = Company(0, "2024", 3);
  ASSERT_EQ(GenerateHeaders(run_, c), 0);
  EXPECT_EQ(Query("SELECT MGNLEFT || ' ' || MGNRIGHT || ' ' || MGNBOTTOM FROM QXHEAD"),
            "283 567 142");
}

// Period 0 reports at the first day of the year, period 14 at its last;
// the column of the current period follows (period 0's words blank).
TEST_F(GenHeadersTest, OpeningAndAdjustmentPeriods) {
  const auto p1 = Dates(0, "2024", 1);
  const auto p12 = Dates(0, "2024", 12);
  struct Case {
    int16_t period;
    std::string header;   // "$PERIOD|$REPORTDATE|$PERSTART|$MONTHTXT"
    std::string heading;  // "[$PER|$ZPER|$Month|$EDATE|$SDATE|$YR]"
  };
  const Case cases[] = {
      {0, "0|" + Short(p1.first) + "|" + Short(p1.first) + "|January",
       "[" + std::string(30, ' ') + "|  |" + std::string(30, ' ') + "|" + Short(p1.first) + "|" +
           Short(p1.first) + "|2024]"},
      {14, "14|" + Short(p12.second) + "|" + Short(p12.first) + "|December",
       "[14|14|December|" + Short(p12.second) + "|" + Short(p12.first) + "|2024]"},
  };
  int64_t seq = 50;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.period);
    PlainRequest();
    SetRun(++seq);
    run_.defs = RunDefinitions{};  // a new run
    Definitions({"$PERIOD|$REPORTDATE|$PERSTART|$MONTHTXT"}, false);
    if (seq == 51) InsertColumns({{"A", {"[$PER|$ZPER|$Month|$EDATE|$SDATE|$YR]"}}});
    CompanyRun c = Company(0, "2024", k.period);
    ASSERT_EQ(GenerateHeaders(run_, c), 0) << ::testing::PrintToString(Messages());
    EXPECT_EQ(RTrim(Text(1, seq)), k.header);
    EXPECT_EQ(RTrim(Heading(1, "A", seq)), k.heading);
  }
}

// SAMEUR: thirteen periods with four in quarter 4, its own year and period,
// its home currency and symbol by company without consolidation.
TEST_F(GenHeadersTest, ThirteenPeriodsWithQ4) {
  PlainRequest();
  SetInt(kSortBy, 3);
  host::CompanyInfo eur;
  ASSERT_EQ(host::companyInfoRead(links_[1], &eur), 0);
  ASSERT_EQ(eur.periods, 13);
  ASSERT_EQ(eur.q4, 4);
  host::LinkId system = 0;
  ASSERT_EQ(host::lnkSystem(session_, &system), 0);
  host::CurrencyRecord cur;
  ASSERT_EQ(host::currencyRead(system, eur.homeCurrency, &cur), 0);
  const auto p1 = Dates(1, "2024", 1);
  const auto p7 = Dates(1, "2024", 7);
  const auto p10 = Dates(1, "2024", 10);
  const auto p11 = Dates(1, "2024", 11);
  const auto p13 = Dates(1, "2024", 13);
  Definitions({"$QTRSTART|$HALFYSTART|$YEARSTART|$YEDATE|$REPORTDATE|$CONAME|$REPORTCURR"}, false);
  InsertColumns({
      {"A", {"$QTR $HALFYR $STARTPER-$PER", "$SDATE-$EDATE", "$CURID $SYMBOL $ROUNDING"}, 1, 24, 4},
      {"B", {"$STARTPER-$PER $SDATE"}, 1, 31, 2},
      {"C", {"[$YR|$PER|$EDATE]"}, 1, 22, 0},
      {"D", {"$PER $ZPER $Mon $YR"}, 1, 18, 0},
  });
  CompanyRun c = Company(1, "2024", 11);
  ASSERT_EQ(GenerateHeaders(run_, c), 0) << ::testing::PrintToString(Messages());
  EXPECT_EQ(RTrim(Text(1)), Short(p1.first) + "|" + Short(p1.first) + "|" + Short(p1.first) + "|" +
                                Short(p13.second) + "|" + Short(p11.second) + "|" +
                                Pad(eur.name, 60) + "|" + eur.homeCurrency);
  EXPECT_EQ(RTrim(Heading(1, "A")), "99 99 10-13");
  EXPECT_EQ(RTrim(Heading(2, "A")), Short(p10.first) + "-" + Short(p13.second));
  EXPECT_EQ(RTrim(Heading(3, "A")), eur.homeCurrency + " " + RTrim(cur.symbol) + " 000,000's");
  EXPECT_EQ(RTrim(Heading(1, "B")), "7-13 " + Short(p7.first));
  EXPECT_EQ(RTrim(Heading(1, "C")), "[    ||]");  // quarter 1..4 has no first period here
  static const char* const kMon[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const std::string mon = kMon[host::dateSplit(p11.second).month - 1];
  EXPECT_EQ(RTrim(Heading(1, "D")), "11 11 " + mon + " 2024");
}

// A column over a year end takes its end date, month and year from the
// year it ends in and its start date from the year it starts in.
TEST_F(GenHeadersTest, ColumnOverAYearEnd) {
  struct Case {
    int16_t period;
    int code, n;
    std::string expected;  // "$STARTPER-$PER $SDATE-$EDATE $Month $YR"
  };
  const Case cases[] = {
      // The last twelve periods at period 4: May 2023 to April 2024.
      {4, 38, 0,
       "5-4 " + Short(Dates(0, "2023", 5).first) + "-" + Short(Dates(0, "2024", 4).second) +
           " April 2024"},
      // Three periods to period 1.
      {1, 26, 0,
       "11-1 " + Short(Dates(0, "2023", 11).first) + "-" + Short(Dates(0, "2024", 1).second) +
           " January 2024"},
      // Three periods to two periods back from period 1: Sept to November.
      {1, 27, 2,
       "9-11 " + Short(Dates(0, "2023", 9).first) + "-" + Short(Dates(0, "2023", 11).second) +
           " November 2023"},
  };
  int64_t seq = 60;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.code);
    PlainRequest();
    SetRun(++seq);
    db_.EmptyTable("QXCOLD");
    Definitions({"x"}, false);
    InsertColumns({{"A", {"$STARTPER-$PER $SDATE-$EDATE $Month $YR"}, 1, k.code, k.n}});
    CompanyRun c = Company(0, "2024", k.period);
    ASSERT_EQ(GenerateHeaders(run_, c), 0) << ::testing::PrintToString(Messages());
    EXPECT_EQ(RTrim(Heading(1, "A", seq)), k.expected);
  }
}

// The report's year missing from the company's calendar stops the step
// with its message and no header; a column whose own year is missing gets
// its other variables and empty dates.
TEST_F(GenHeadersTest, YearMissingFromTheCalendar) {
  PlainRequest();
  Definitions({"$REPORTDATE"}, false);
  InsertColumns(
      {{"A", {"$YR $PER $ZPER [$EDATE|$SDATE|$Month|$MON] $CURID $ROUNDING"}, 1, 18, 0, "2030"},
       {"B", {"FY$YR $Month"}, 9}});
  CompanyRun missing = Company(0, "2030", 3);
  EXPECT_EQ(GenerateHeaders(run_, missing), host::DB_NOT_FOUND);
  EXPECT_EQ(Messages(),
            std::vector<std::string>{"3 Fiscal year 2030 does not exist in company SAMINC."});
  EXPECT_EQ(Query("SELECT COUNT(*) FROM QXHEAD") + Query("SELECT COUNT(*) FROM QXHDR1"), "00");

  host::msgClear(session_);
  CompanyRun c = Company(0, "2024", 3);
  ASSERT_EQ(GenerateHeaders(run_, c), 0) << ::testing::PrintToString(Messages());
  EXPECT_EQ(RTrim(Heading(1, "A")), "2030 3 03 [|||] USD 000,000's");
  EXPECT_EQ(RTrim(Heading(1, "B")), "FY");
  EXPECT_TRUE(Messages().empty());

  // A period outside 0..15 is refused the same way.
  CompanyRun bad = Company(0, "2024", 16, 2);
  EXPECT_NE(GenerateHeaders(run_, bad), 0);
  EXPECT_EQ(Messages(),
            std::vector<std::string>{"3 Fiscal period 16 does not exist in company SAMINC."});
}

// An expansion far past 1024 characters is cut at write-back: 255 for a
// title, 120 for a heading.
TEST_F(GenHeadersTest, TextsExpandingPast1024Characters) {
  PlainRequest();
  std::string five;
  for (int i = 0; i < 5; ++i) five += "$REPORTDESC";
  std::string heading;
  for (int i = 0; i < 40; ++i) heading += "$Month|";
  Definitions({five + "tail"}, false);
  InsertColumns({{"A", {heading}}});
  CompanyRun c = Company(0, "2024", 9);
  ASSERT_EQ(GenerateHeaders(run_, c), 0) << ::testing::PrintToString(Messages());
  const std::string desc = Pad("Balance Sheet Test", 250);
  EXPECT_EQ(Text(1), (desc + desc).substr(0, 255));
  std::string months;
  for (int i = 0; i < 40; ++i) months += "September|";
  EXPECT_EQ(Heading(1, "A"), months.substr(0, 120));
}

// A second run in the same instance writes what the first wrote; a run
// without a data definition after one with shows none.
TEST_F(GenHeadersTest, SecondRunAndNoDataDefinitionAfterOne) {
  const std::string text = "[$DATASET|$DATADESC] $COLCODE $ROWDESC";
  InsertColumns({{"A", {"$Mon $YR", "$CURID"}}, {"B", {"", "x"}, 9}});
  const bool data[] = {true, false, true};
  int64_t seq = 70;
  for (bool withData : data) {
    run_.defs = RunDefinitions{};  // a new run
    PlainRequest();
    SetRun(++seq);
    Definitions({text}, withData);
    CompanyRun c = Company(0, "2024", 3);
    ASSERT_EQ(GenerateHeaders(run_, c), 0) << ::testing::PrintToString(Messages());
  }
  const std::string with = "[" + Pad("DS1", 12) + "|" + Pad("Actuals", 60) + "] " +
                           Pad("BSCOLS", 12) + " " + Pad("Balance rows", 60);
  const std::string without = "[" + std::string(12, ' ') + "|" + std::string(60, ' ') + "] " +
                              Pad("BSCOLS", 12) + " " + Pad("Balance rows", 60);
  EXPECT_EQ(Text(1, 71), Pad(with, 255));
  EXPECT_EQ(Text(1, 72), Pad(without, 255));
  EXPECT_EQ(Text(1, 73), Pad(with, 255));
  // Everything but the run number alike in the first and third runs.
  for (const char* table : {"QXHEAD", "QXHDR1", "QXHDR2", "QXHDR3", "QXHDR4", "QXHDR5"}) {
    SCOPED_TRACE(table);
    const std::vector<std::string> first = Row(table, 71);
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first, Row(table, 73));
  }
  EXPECT_EQ(RTrim(Heading(1, "A", 71)), "Mar 2024");
  EXPECT_EQ(RTrim(Heading(2, "A", 73)), "USD");
  EXPECT_EQ(RTrim(Heading(2, "B", 72)), "x");
}

// Without a column set header record the set's code is the specification's
// COLSETID and its description blank; the headings are those of the
// report's set, or of the set in force when the specification names none.
TEST_F(GenHeadersTest, ColumnSetWithoutItsHeaderRecord) {
  InsertColumns({{"A", {"report"}}});
  InsertColumns({{"A", {"in force"}}}, "OTHER");
  struct Case {
    bool specNamesSet;
    std::string code, heading;
  };
  const Case cases[] = {{true, "BSCOLS", "report"}, {false, "", "in force"}};
  int64_t seq = 90;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.specNamesSet);
    run_.defs = RunDefinitions{};  // a new run
    PlainRequest();
    SetRun(++seq);
    std::vector<Value> extra;
    if (!k.specNamesSet) extra.push_back(T("COLSETID", ""));
    Definitions({"[$COLCODE|$COLDESC]"}, false, extra);
    run_.defs.colh = DefinitionRecord{};
    CompanyRun c = Company(0, "2024", 3);
    c.colSetId = "OTHER";
    ASSERT_EQ(GenerateHeaders(run_, c), 0) << ::testing::PrintToString(Messages());
    EXPECT_EQ(RTrim(Text(1, seq)), "[" + Pad(k.code, 12) + "|" + std::string(60, ' ') + "]");
    EXPECT_EQ(RTrim(Heading(1, "A", seq)), k.heading);
  }
}

// --- the heading rows and cube labels --------------------------------------------

// The heading lines' formatting comes from the column set header, line by
// line; a heading spanning columns labels their cube rows; the next
// company of the section gets its labels without a second header.
TEST_F(GenHeadersTest, HeadingRowsAndCubeLabels) {
  PlainRequest();
  SetInt(kSortBy, 3);
  SetInt(kSwConsol, 1);
  Definitions({"$REPORTAS"}, false);
  InsertColumns({{"A", {"Own"}},
                 {"B", {}},
                 {"C", {"Span $YR", "", "third"}, 1, 18, 0, "", 0, {"E"}},
                 {"D", {"Dee"}},
                 {"E", {}},
                 {"F", {"Back"}, 1, 18, 0, "", 0, {"B"}}});
  for (const char* org : {"SAMINC", "SAMEUR"})
    for (const char* col : {"A", "B", "C", "D", "E", "F"}) {
      std::string sql =
          "INSERT INTO QXCUBE (SEQNO, SECTNO, ROWSEQ, ROWID, ORGID, ACCTID, COLID)"
          " VALUES (x'" +
          Hex(41) + "', 1, 1, 'R1', '" + Pad(org, 6) + "', 'ACC', '" + Pad(col, 3) + "')";
      ASSERT_EQ(db_.Exec(sql), 0);
    }
  CompanyRun first = Company(0, "2024", 3);
  ASSERT_EQ(GenerateHeaders(run_, first), 0) << ::testing::PrintToString(Messages());
  CompanyRun second = Company(1, "2024", 3);
  ASSERT_EQ(GenerateHeaders(run_, second), 0) << ::testing::PrintToString(Messages());

  EXPECT_EQ(Query("SELECT COUNT(*) FROM QXHEAD") + Query("SELECT COUNT(*) FROM QXHDR1") +
                Query("SELECT COUNT(*) FROM QXHDR5"),
            "111");
  EXPECT_EQ(RTrim(Text(1)), "Consolidated");
  // Heading texts: each column its own, the span only on the column itself.
  EXPECT_EQ(RTrim(Heading(1, "C")), "Span 2024");
  EXPECT_EQ(RTrim(Heading(1, "D")), "Dee");
  EXPECT_EQ(RTrim(Heading(3, "C")), "third");
  // Line formatting of the column set header, line by line.
  EXPECT_EQ(Query("SELECT FONTRED || ' ' || SUPRESS || ' ' || SPANLIKE FROM QXHDR1"), "12 0 1");
  EXPECT_EQ(Query("SELECT FONTRED || ' ' || SUPRESS || ' ' || SPANLIKE FROM QXHDR2"), "0 1 0");
  EXPECT_EQ(Query("SELECT RTRIM(FNTNAME) FROM QXHDR3"), "Courier");
  // Labels of both companies: C's line 1 spans C..E, D's own heading
  // (written after C's, in column order) takes D back; F's line 1 spans
  // back to B, which labels nothing; blank headings label nothing.
  for (const char* org : {"SAMINC", "SAMEUR"}) {
    SCOPED_TRACE(org);
    std::string got;
    for (const char* col : {"A", "B", "C", "D", "E", "F"})
      got += Query(
                 "SELECT RTRIM(LABEL1) || '/' || RTRIM(LABEL2) || '/' || RTRIM(LABEL3) FROM"
                 " QXCUBE WHERE ORGID = '" +
                 Pad(org, 6) + "' AND COLID = '" + Pad(col, 3) + "'") +
             ";";
    EXPECT_EQ(got, "Own//;//;Span 2024//third;Dee//;Span 2024//;//;");
  }
}

// A cube built after the headers (a consolidation's, after the pass) gets
// its labels from LabelCubeRows, without a second header.
TEST_F(GenHeadersTest, LabelsOfACubeBuiltAfterTheHeaders) {
  PlainRequest();
  Definitions({"x"}, false);
  InsertColumns({{"A", {"$Mon $YR", "", "$CURID"}, 1, 18, 0, "", 0, {"B"}}, {"B", {}}});
  CompanyRun c = Company(0, "2024", 3);
  ASSERT_EQ(GenerateHeaders(run_, c), 0) << ::testing::PrintToString(Messages());
  for (const char* col : {"A", "B"})
    ASSERT_EQ(db_.Exec("INSERT INTO QXCUBE (SEQNO, SECTNO, ROWSEQ, ROWID, ORGID, ACCTID, COLID)"
                       " VALUES (x'" +
                       Hex(41) + "', 1, 1, 'R1', 'SAMINC', 'ACC', '" + Pad(col, 3) + "')"),
              0);
  ASSERT_EQ(LabelCubeRows(run_, c), 0) << ::testing::PrintToString(Messages());
  EXPECT_EQ(Query("SELECT GROUP_CONCAT(RTRIM(LABEL1) || '/' || RTRIM(LABEL3), ';') FROM"
                  " (SELECT * FROM QXCUBE ORDER BY COLID)"),
            "Mar 2024/USD;Mar 2024/");
  EXPECT_EQ(Query("SELECT COUNT(*) FROM QXHEAD") + Query("SELECT COUNT(*) FROM QXHDR1"), "11");
}

// By company, consolidated over a company group: the group's description
// names the group; the company block is the session company's.
TEST_F(GenHeadersTest, CompanyGroupNamesTheConsolidation) {
  const View groups = Open("QX0010");
  ASSERT_EQ(host::viewInit(groups.rvh, groups.view), 0);
  const std::string id = Pad("GRP1", 12), desc = Pad("Sample group", 60);
  ASSERT_EQ(host::viewPut(groups.rvh, groups.view, 1, id.data(), 12, true), 0);
  ASSERT_EQ(host::viewPut(groups.rvh, groups.view, 2, desc.data(), 60, true), 0);
  ASSERT_EQ(host::viewInsert(groups.rvh, groups.view), 0) << ::testing::PrintToString(Messages());
  PlainRequest();
  SetInt(kSortBy, 3);
  SetInt(kSwConsol, 1);
  SetInt(kSwCoyGrp, 1);
  SetText(kCoyGroup, "GRP1", 12);
  Definitions({"$GROUPNAME|$COYGROUPNAME|$CONAME|$REPORTCURR"}, false);
  InsertColumns({{"A", {}}});
  host::CompanyInfo session;
  ASSERT_EQ(host::companyInfoRead(links_[0], &session), 0);
  CompanyRun c = Company(1, "2024", 3);  // SAMEUR, consolidated
  ASSERT_EQ(GenerateHeaders(run_, c), 0) << ::testing::PrintToString(Messages());
  EXPECT_EQ(RTrim(Text(1)), desc + "|" + desc + "|" + Pad(session.name, 60) + "|USD");
}

// The page's segment values: the descriptions of the values the
// segment-value views of the separately printed levels stand on; a level
// without its view open gives nothing.
TEST_F(GenHeadersTest, SegmentValuesOfThePage) {
  PlainRequest();
  tmpl::CompositeSlot dept{};
  ASSERT_EQ(OpenSlot(v_, GLASV1 + 1, &dept), 0);
  uint16_t type[4] = {};
  ASSERT_EQ(tmpl::viewExtendedType(dept, 2, type), 0);
  const std::string id = Pad("000002", 6), value = Pad("200", type[1]);
  ASSERT_EQ(tmpl::viewExtendedInit(dept), 0);
  ASSERT_EQ(tmpl::viewExtendedPut(dept, 1, id.data(), 6, false), 0);
  ASSERT_EQ(tmpl::viewExtendedPut(dept, 2, value.data(), type[1], false), 0);
  ASSERT_EQ(tmpl::viewExtendedRead(dept), 0) << ::testing::PrintToString(Messages());
  Definitions({"[$CURACSEGVAL01|$CURACSEGVAL02|$CURACSEGVAL03]"}, false);
  InsertColumns({{"A", {}}});
  CompanyRun c = Company(0, "2024", 3);
  ASSERT_EQ(GenerateHeaders(run_, c), 0) << ::testing::PrintToString(Messages());
  EXPECT_EQ(RTrim(Text(1)), "[|Sales|]");
}

// A cancel seen when the header is due stops the step before it writes.
TEST_F(GenHeadersTest, CancelBeforeTheHeader) {
  PlainRequest();
  Definitions({"x"}, false);
  InsertColumns({{"A", {"a"}}});
  const host::MeterId meter = host::meterOpen(session_, "Generating");
  ASSERT_NE(meter, 0u);
  run_.meter = meter;
  host::meterScriptCancel(1);
  CompanyRun c = Company(0, "2024", 3);
  EXPECT_EQ(GenerateHeaders(run_, c), host::VIEW_CANCELLED);
  host::meterScriptCancel(0);
  host::meterClose(meter);
  run_.meter = 0;
  EXPECT_EQ(Messages(), std::vector<std::string>{"1 Print run cancelled by user."});
  EXPECT_EQ(Query("SELECT COUNT(*) FROM QXHEAD") + Query("SELECT COUNT(*) FROM QXHDR1"), "00");
}

// A column code that is not one (A to CU) is refused with its message
// before it names anything.
TEST_F(GenHeadersTest, MalformedColumnCodesAreRefused) {
  struct Case {
    Column col;
    std::string message;
  };
  const Case cases[] = {
      {{"a", {"x"}}, "3 Invalid Input. \"a\" is not a column code (A to CU)."},
      {{"CV", {"x"}}, "3 Invalid Input. \"CV\" is not a column code (A to CU)."},
      {{"B", {"x"}, 1, 18, 0, "", 0, {"", "Z9"}},
       "3 Invalid Input. Column B refers to \"Z9\", which is not a column code (A to CU)."},
  };
  int64_t seq = 80;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.message);
    host::msgClear(session_);
    PlainRequest();
    SetRun(++seq);
    db_.EmptyTable("QXCOLD");
    Definitions({"x"}, false);
    InsertColumns({k.col});
    CompanyRun c = Company(0, "2024", 3);
    EXPECT_NE(GenerateHeaders(run_, c), 0);
    EXPECT_EQ(Messages(), std::vector<std::string>{k.message});
  }
}

// A work table that cannot be read is reported on the message stack.
TEST_F(GenHeadersTest, ColumnsThatCannotBeReadAreReported) {
  PlainRequest();
  Definitions({"x"}, false);
  ASSERT_EQ(db_.DropTable("QXCOLD"), 0);
  CompanyRun c = Company(0, "2024", 3);
  EXPECT_NE(GenerateHeaders(run_, c), 0);
  const std::vector<host::Message> m = host::msgAll(session_);
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0].severity, 3);
  EXPECT_EQ(m[0].text.rfind("Can't retrieve data: no such table: QXCOLD", 0), 0u) << m[0].text;
  EXPECT_EQ(Query("SELECT COUNT(*) FROM QXHEAD"), "0");
}

// --- the locale --------------------------------------------------------------------

// Dates follow the user's locale as Latin-1; the process locale and the
// numbers stay untouched.
TEST_F(GenHeadersTest, UserLocaleNeverLeaks) {
  setenv("LC_ALL", "de_DE.UTF-8", 1);
  TextLocale probe("");
  if (!probe.found()) GTEST_SKIP() << "locale de_DE.UTF-8 is not installed (scripts/setup.sh)";
  const std::string before = std::setlocale(LC_ALL, nullptr);
  PlainRequest();
  host::decFromText(tmpl::FieldData(v_, kRateExch, v_->images), 8, 7, "1234.5");
  Definitions({"$LONGDATE|$REPORTDATE|$RATEEXCH"}, false);
  InsertColumns({{"A", {"$Month $MONTH $Mon"}}});
  CompanyRun c = Company(0, "2024", 3);
  ASSERT_EQ(GenerateHeaders(run_, c), 0) << ::testing::PrintToString(Messages());
  EXPECT_EQ(RTrim(Text(1)), "M\xe4rz 31, 2024|31.03.2024|1234.5000000");
  EXPECT_EQ(RTrim(Heading(1, "A")), "M\xe4rz M\xc4RZ M\xe4r");
  EXPECT_EQ(std::setlocale(LC_ALL, nullptr), before);
  EXPECT_STREQ(std::localeconv()->decimal_point, ".");
}

}  // namespace
}  // namespace qxgen
