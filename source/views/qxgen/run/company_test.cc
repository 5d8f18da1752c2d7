// QX0900 runs on the sample installation (SAMINC USD with 12 periods, the
// session company; SAMEUR EUR with 13; SAMLTD CAD, not activated at
// first): the company checks, the calendar mapping, page sections by
// segment values with their page breaks, the row walk with its column-set
// switches, text lines and zero suppression, and what one run leaves to
// the next. The session date is 2024-03-15.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "design/field_value.h"
#include "gen_steps.h"
#include "gen_testing.h"
#include "gen_view.h"
#include "host/decimal.h"
#include "host/fiscal.h"
#include "host/runtime.h"
#include "host/trace.h"
#include "host/users.h"
#include "run/run_steps.h"
#include "template/sample_install_testing.h"
#include "tests/support/compact_sql.h"

namespace qxgen {
namespace {

using qxdesign::FieldValue;
using qxdesign::Num;
using qxdesign::Text;

constexpr int32_t kCompanyToday = 20240315;

class GenCompanyTest : public testing::GenFieldsTest {
 protected:
  static void SetUpTestSuite() {
    SetUpGenInstallation("qxgen_company", {"SAMINC", "SAMEUR", "SAMLTD"}, {"SAMINC", "SAMEUR"},
                         kCompanyToday);
  }

  // --- design records -----------------------------------------------------------------

  // A header with its lines, through the header view composed with its
  // detail view (puts unchecked, the header's record check on insert).
  void StoreSet(const char* headerId, const char* detailId, const std::vector<FieldValue>& header,
                const std::vector<std::vector<FieldValue>>& lines) {
    const View h = Open(headerId), d = Open(detailId);
    const host::CompositeHandle toDetail[1] = {{d.rvh, d.view}}, toHeader[1] = {{h.rvh, h.view}};
    ASSERT_EQ(host::viewCompCnt(h.rvh, h.view, 1), 0);
    ASSERT_EQ(host::viewCompose(h.rvh, h.view, toDetail), 0);
    ASSERT_EQ(host::viewCompCnt(d.rvh, d.view, 1), 0);
    ASSERT_EQ(host::viewCompose(d.rvh, d.view, toHeader), 0);
    ASSERT_EQ(host::viewInit(h.rvh, h.view), 0);
    PutAll(h, header, false);
    for (const std::vector<FieldValue>& line : lines) {
      ASSERT_EQ(host::viewInit(d.rvh, d.view), 0);
      PutAll(d, line, false);
      ASSERT_EQ(host::viewInsert(d.rvh, d.view), 0)
          << headerId << ::testing::PrintToString(TakeMessageTexts());
    }
    ASSERT_EQ(host::viewInsert(h.rvh, h.view), 0)
        << headerId << ::testing::PrintToString(TakeMessageTexts());
  }
  void Insert(const char* viewId, const std::vector<FieldValue>& values) {
    const View v = Open(viewId);
    ASSERT_EQ(host::viewInit(v.rvh, v.view), 0);
    PutAll(v, values);
    ASSERT_EQ(host::viewInsert(v.rvh, v.view), 0)
        << viewId << ::testing::PrintToString(TakeMessageTexts());
  }
  // A report specification of row set `rows` and column set `cols`.
  void Spec(const std::string& id, const std::string& rows, const std::string& cols,
            const std::vector<FieldValue>& extra = {}) {
    std::vector<FieldValue> all = {Text("REPTDEFID", id), Text("DESC", "Spec " + id),
                                   Text("ROWSETID", rows), Text("COLSETID", cols),
                                   Num("DELMETHOD", 1)};
    all.insert(all.end(), extra.begin(), extra.end());
    Insert("QX0190", all);
  }

  // Row line helpers: a title, an account row selecting nothing (an
  // account range no account is in), a column-set switch, a reset, a
  // calculated row adding row `from`.
  static std::vector<FieldValue> TitleRow(int32_t seq, const std::string& id, const std::string& d,
                                          int16_t nozero = 0) {
    return {Num("SEQNO", seq), Text("ROWID", id), Text("DESC", d), Num("TYPE", 4),
            Num("NOZERO", nozero)};
  }
  static std::vector<FieldValue> EmptyAccountRow(int32_t seq, const std::string& id) {
    return {Num("SEQNO", seq),   Text("ROWID", id),  Text("DESC", "Nothing"),     Num("TYPE", 0),
            Num("SELECTBY1", 1), Num("SELTYPE1", 1), Text("SELECTFR1", "NO-SUCH")};
  }
  static std::vector<FieldValue> SwitchRow(int32_t seq, const std::string& id,
                                           const std::string& cols) {
    return {Num("SEQNO", seq), Text("ROWID", id), Text("DESC", "Switch"), Num("TYPE", 8),
            Text("COLSETID", cols)};
  }
  static std::vector<FieldValue> ResetRow(int32_t seq, const std::string& id) {
    return {Num("SEQNO", seq), Text("ROWID", id), Text("DESC", "Reset"), Num("TYPE", 9)};
  }
  static std::vector<FieldValue> CalcRow(int32_t seq, const std::string& id,
                                         const std::string& from, int16_t nozero) {
    return {Num("SEQNO", seq),   Text("ROWID", id),    Text("DESC", "Total " + id),
            Num("TYPE", 1),      Num("CALCTYPE", 1),   Text("ROWFROM", from),
            Text("ROWTO", from), Num("NOZERO", nozero)};
  }
  void RowSet(const std::string& id, const std::vector<std::vector<FieldValue>>& lines) {
    StoreSet("QX0110", "QX0111", {Text("ROWSETID", id), Text("DESC", "Rows " + id)}, lines);
  }

  // Records shared by the tests, made once per suite.
  void SetUp() override {
    SampleInstallTest::SetUp();
    if (made_) return;
    made_ = true;
    // Report on an empty selection, a title, a calculated row kept when
    // zero and one suppressed when zero (the last row).
    RowSet("RSUPP", {TitleRow(10, "T1", "Heading"), EmptyAccountRow(20, "A1"),
                     CalcRow(30, "K1", "A1", 0), CalcRow(40, "K2", "A1", 1)});
    Spec("GCSUPP", "RSUPP", "CYPYV");
    // R1, switch to PQY, R2, reset, R3; and one ending with a switch.
    RowSet("RSWITCH", {EmptyAccountRow(10, "R1"), SwitchRow(20, "S1", "PQY"),
                       EmptyAccountRow(30, "R2"), ResetRow(40, "S2"), EmptyAccountRow(50, "R3")});
    Spec("GCSWITCH", "RSWITCH", "CYPYV");
    RowSet("RSWEND", {EmptyAccountRow(10, "R1"), SwitchRow(20, "S1", "PQY"),
                      EmptyAccountRow(30, "R2"), SwitchRow(40, "S3", "PQY")});
    Spec("GCSWEND", "RSWEND", "CYPYV");
    // A column set whose two calculated columns use each other.
    StoreSet("QX0120", "QX0121", {Text("COLSETID", "LOOP"), Text("DESC", "Circular")},
             {{Text("COLID", "A"), Num("FUNCTION", 9), Num("CALCTYPE", 0), Text("COL1", "B")},
              {Text("COLID", "B"), Num("FUNCTION", 9), Num("CALCTYPE", 0), Text("COL1", "A")}});
    RowSet("RLOOP", {TitleRow(10, "T1", "Before"), SwitchRow(20, "S1", "LOOP"),
                     TitleRow(30, "T2", "After")});
    Spec("GCLOOP", "RLOOP", "CYPYV");
    Insert("QX0130", {Text("DATASETID", "GCDD"), Text("DESC", "Departments 100 to 300"),
                      Text("SEG2FROM", "100"), Text("SEG2TO", "300")});
    Spec("GCDATA", "RSUPP", "CYPYV", {Text("DATASETID", "GCDD")});
    // One column: the raw net change of the report period (code 18) of the
    // actuals; one row over every account, its lines suppressed when zero
    // (or not).
    StoreSet("QX0120", "QX0121", {Text("COLSETID", "NETPER"), Text("DESC", "Net change")},
             {{Text("COLID", "A"), Num("FUNCTION", 2), Num("FIELDNAME", 18), Num("FIELDHASH", 0),
               Text("DESIGNATOR", "A"), Text("CURTYPE", "F"), Text("HEADER1", "Net")}});
    for (int16_t nozero : {0, 1}) {
      const std::string id = "RACCT" + std::to_string(nozero);
      RowSet(id, {{Num("SEQNO", 10), Text("ROWID", "ALL"), Text("DESC", "Accounts"), Num("TYPE", 0),
                   Num("NOZERO", nozero)}});
      Spec("GCACCT" + std::to_string(nozero), id, "NETPER");
    }
    // A column-set switch whose set calculates otherwise: the report's set
    // has C = A - B, the switched one C = A + B and D = A as a percentage
    // of B; A is the report period's net change, B period 2's. The rows:
    // the SALES accounts before the switch, under it (with a calculated
    // row adding them) and after the reset (with one too).
    const std::vector<FieldValue> netNow = {Text("COLID", "A"),       Num("FUNCTION", 2),
                                            Num("FIELDNAME", 18),     Num("FIELDHASH", 0),
                                            Text("DESIGNATOR", "A"),  Text("CURTYPE", "F"),
                                            Text("HEADER1", "Period")};
    const std::vector<FieldValue> netTwo = {Text("COLID", "B"),         Num("FUNCTION", 2),
                                            Num("FIELDNAME", 20),       Num("FIELDHASH", 2),
                                            Text("DESIGNATOR", "A"),    Text("CURTYPE", "F"),
                                            Text("HEADER1", "Period 2")};
    StoreSet("QX0120", "QX0121", {Text("COLSETID", "SWREP"), Text("DESC", "Difference")},
             {netNow,
              netTwo,
              {Text("COLID", "C"), Num("FUNCTION", 9), Num("CALCTYPE", 0), Text("COL1", "A"),
               Text("COL2", "B"), Num("COL2OP", 1), Text("HEADER1", "Change")}});
    StoreSet("QX0120", "QX0121", {Text("COLSETID", "SWALT"), Text("DESC", "Sum and ratio")},
             {netNow,
              netTwo,
              {Text("COLID", "C"), Num("FUNCTION", 9), Num("CALCTYPE", 0), Text("COL1", "A"),
               Text("COL2", "B"), Text("HEADER1", "Both")},
              {Text("COLID", "D"), Num("FUNCTION", 9), Num("CALCTYPE", 2), Text("COLPER1", "A"),
               Text("COLPER2", "B"), Text("HEADER1", "Ratio")}});
    const auto sales = [](int32_t seq, const std::string& id) {
      return std::vector<FieldValue>{
          Num("SEQNO", seq),   Text("ROWID", id),  Text("DESC", "Sales"),      Num("TYPE", 0),
          Num("SELECTBY1", 2), Num("SELTYPE1", 1), Text("SELECTFR1", "SALES"), Num("CONSOLBY", 5)};
    };
    const auto adds = [](int32_t seq, const std::string& id, const std::string& row) {
      return std::vector<FieldValue>{Num("SEQNO", seq), Text("ROWID", id),  Text("DESC", "Sum"),
                                     Num("TYPE", 1),    Num("CALCTYPE", 0), Text("ROW1", row)};
    };
    RowSet("RSWCALC",
           {sales(10, "R1"), SwitchRow(20, "S1", "SWALT"), sales(30, "R2"), adds(40, "K2", "R2"),
            ResetRow(50, "S2"), sales(60, "R3"), adds(70, "K3", "R3")});
    Spec("GCSWCALC", "RSWCALC", "SWREP", {Num("SWCUBE", 1)});
    // The SALES accounts and a calculated row adding them that is left out
    // when zero.
    RowSet("RKEEP", {sales(10, "R1"),
                     {Num("SEQNO", 20), Text("ROWID", "K1"), Text("DESC", "Sum"), Num("TYPE", 1),
                      Num("CALCTYPE", 0), Text("ROW1", "R1"), Num("NOZERO", 1)}});
    Spec("GCKEEP", "RKEEP", "NETPER", {Num("SWCUBE", 1)});
    TakeMessages();
  }

  // --- runs -----------------------------------------------------------------------------

  struct Run {
    host::Status status = 0;
    std::vector<std::string> messages;
    int64_t seqno = 0;
    std::vector<std::string> trace;     // the run's "QX0900 ..." trace lines
    std::vector<std::string> failures;  // its "ERRNUM ..." lines, the part after "IN "
  };
  // Runs specification `spec` (none: the one `v` holds) with `puts` on
  // instance `v` (a new one when none is given).
  Run Generate(const std::string& spec, const std::vector<FieldValue>& puts, View v = {}) {
    Run r;
    if (v.view == 0) v = Open(kViewId);
    if (!spec.empty()) {
      EXPECT_EQ(Put(v, Text("REPTDEFID", spec)), 0) << ::testing::PrintToString(TakeMessageTexts());
    }
    for (const FieldValue& f : puts)
      EXPECT_EQ(Put(v, f), 0) << f.field << ::testing::PrintToString(TakeMessageTexts());
    EXPECT_EQ(Put(v, Num("PROCESSCMD", 0)), 0);
    TakeMessages();
    host::traceCapture(100000);
    r.status = host::viewProcess(v.rvh, v.view);
    for (const std::string& line : host::traceCaptured()) {
      if (line.rfind("QX0900 ", 0) == 0) r.trace.push_back(line);
      if (line.rfind("ERRNUM #", 0) == 0 && line.find(" IN ") != std::string::npos)
        r.failures.push_back(line.substr(line.find(" IN ") + 4));
    }
    host::traceCapture(0);
    r.messages = TakeMessageTexts();
    unsigned char packed[10] = {};
    EXPECT_EQ(host::viewGet(v.rvh, v.view, kSeqNo, packed, 10), 0);
    EXPECT_EQ(host::decToScaled64(packed, 10, &r.seqno), 0);
    return r;
  }

  // Rows of an SQL query on the session company's database, each row's
  // columns joined by "|".
  static std::vector<std::string> Sql(const std::string& sql, const char* org = "SAMINC") {
    std::vector<std::string> out;
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open((*dir_ + "/" + org + ".db").c_str(), &db), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr), SQLITE_OK)
        << sql << ": " << sqlite3_errmsg(db);
    while (st != nullptr && sqlite3_step(st) == SQLITE_ROW) {
      std::string row;
      for (int i = 0; i < sqlite3_column_count(st); ++i) {
        if (i > 0) row += "|";
        const unsigned char* t = sqlite3_column_text(st, i);
        std::string s = t != nullptr ? reinterpret_cast<const char*>(t) : "";
        while (!s.empty() && s.back() == ' ') s.pop_back();
        row += s;
      }
      out.push_back(row);
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return out;
  }

 public:
  static std::vector<std::string> SqlRows(const std::string& sql, const char* org = "SAMINC") {
    return Sql(sql, org);
  }

 protected:
  static void Exec(const std::string& sql, const char* org) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((*dir_ + "/" + org + ".db").c_str(), &db), SQLITE_OK);
    char* err = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err), SQLITE_OK)
        << sql << ": " << (err != nullptr ? err : "");
    sqlite3_free(err);
    sqlite3_close(db);
  }

  // The report lines of run `seq` in QX0400's table: "SECTNO|ROWID|ORGID|
  // RECTYPE|NEWPGAFTER|RESETPGNO" in key order.
  static std::vector<std::string> Lines(int64_t seq) {
    return Sql("SELECT SECTNO, " + klvtest::CompactField("ROWID", "''") + ", ORGID, " +
               klvtest::CompactField("RECTYPE", "0") + ", " +
               klvtest::CompactField("NEWPGAFTER", "0") + ", " +
               klvtest::CompactField("RESETPGNO", "0") + " FROM klv_compact_QXLINE WHERE SEQNO = " +
               std::to_string(seq) + " ORDER BY SECTNO, ROWSEQ, SORTBY, ORGID, ACCTID");
  }

  // The values of the trace lines that start with `prefix`, up to the
  // next blank.
  static std::vector<std::string> Traced(const Run& r, const std::string& prefix) {
    std::vector<std::string> out;
    for (const std::string& line : r.trace)
      if (line.rfind(prefix, 0) == 0) out.push_back(line.substr(prefix.size()));
    return out;
  }

  static inline bool made_ = false;
};

// --- the company checks -----------------------------------------------------------------

TEST_F(GenCompanyTest, ACompanyNotActivatedOrTooOldIsRefused) {
  const std::vector<FieldValue> saml = {Num("SORTBY", 3), Num("SWCOYGRP", 0),
                                        Text("COYFROM", "SAMLTD"), Text("COYTO", "SAMLTD")};
  struct Case {
    const char* version;  // nullptr: no application record
    host::Status status;
    std::vector<std::string> messages;
  };
  const Case cases[] = {
      {nullptr,
       1000,
       {"Incorrect procedure. You must activate KLV in company SAMLTD before you can report on "
        "it."}},
      {"67B", 1000, {"Incorrect procedure. Incompatible version of KLV active in company SAMLTD."}},
      {"68A", 0, {}},
      {"69A", 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version == nullptr ? "none" : c.version);
    if (c.version == nullptr) testing::RemoveActivation(session_, "SAMLTD");
    else ASSERT_EQ(testing::SetActivation(session_, "SAMLTD", c.version), 0);
    const Run r = Generate("GCSUPP", saml);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.messages, c.messages);
    // A refused run leaves no line.
    EXPECT_EQ(Lines(r.seqno).empty(), c.status != 0);
  }
  testing::RemoveActivation(session_, "SAMLTD");
}

TEST_F(GenCompanyTest, ACompanyTheUserMayNotUseStopsTheRun) {
  host::LinkId system = 0;
  ASSERT_EQ(host::lnkSystem(session_, &system), 0);
  if (!host::userExists(system, "CLERK")) {
    ASSERT_EQ(host::userAdd(system, "CLERK", "Clerk", "clerk-pw-1", false), 0);
  }
  ASSERT_EQ(host::grantResource(system, "SAMINC", "CLERK", "QXREPORT"), 0);
  const host::SessionId clerk = host::sessionOpen("CLERK", "SAMINC");
  host::sessionSetDate(clerk, kCompanyToday);
  host::LinkId link = 0;
  ASSERT_EQ(host::lnkOpen(clerk, "SAMINC", false, &link), 0);
  View v;
  ASSERT_EQ(host::viewOpenById(clerk, host::viewIdFromText(kViewId), link, 0, nullptr, 0, &v.rvh,
                               &v.view),
            0);
  auto run = [&](const char* from, const char* to) {
    std::vector<host::Message> m;
    EXPECT_EQ(Put(v, Text("REPTDEFID", "GCSUPP")), 0);
    PutAll(v, {Num("SORTBY", 3), Num("SWCOYGRP", 0), Text("COYFROM", from), Text("COYTO", to),
               Num("PROCESSCMD", 0)});
    host::msgClear(clerk);
    const host::Status s = host::viewProcess(v.rvh, v.view);
    std::vector<std::string> texts;
    for (const host::Message& x : host::msgAll(clerk)) texts.push_back(x.text);
    host::msgClear(clerk);
    return std::make_pair(s, texts);
  };
  // SAMINC alone: allowed. SAMEUR to SAMINC: SAMEUR (first) is refused.
  EXPECT_EQ(run("SAMINC", "SAMINC").first, 0);
  const auto refused = run("SAMEUR", "SAMINC");
  EXPECT_EQ(refused.first, 1000);
  EXPECT_EQ(refused.second, std::vector<std::string>{
                                "Incorrect procedure. User CLERK may not use company SAMEUR."});
  EXPECT_EQ(host::viewClose(v.rvh, v.view), 0);
  host::lnkCloseSession(clerk);
  host::sessionClose(clerk);
}

// --- calendars ----------------------------------------------------------------------------

TEST_F(GenCompanyTest, TheReportPeriodIsTheSamePeriodInEveryCompany) {
  // The period ends of 2024 in SAMINC's and SAMEUR's calendars, read by SQL.
  const std::vector<FieldValue> both = {Num("SORTBY", 3), Num("SWCOYGRP", 0),
                                        Text("COYFROM", "SAMEUR"), Text("COYTO", "SAMINC")};
  struct Case {
    int16_t period;
    std::string eur;  // SAMEUR's year/period, SAMINC's is 2024/period
    int32_t rateDate;
  };
  // SAMEUR's 13 four-week periods start on 1 January: SAMINC's March
  // (ending 2024-03-31) ends inside its period 4 (2024-03-25 .. 04-21).
  int32_t start = 0, end = 0;
  ASSERT_EQ(host::fiscalPeriodDates(link_, "2024", 3, &start, &end), 0);
  ASSERT_EQ(end, 20240331);
  const std::vector<std::string> eur3 =
      Sql("SELECT COUNT(*) FROM CSFSC WHERE FSCYEAR = '2024'", "SAMEUR");
  ASSERT_EQ(eur3, std::vector<std::string>{"1"});
  const Case cases[] = {
      {3, "2024/4", 20240331},
      {12, "2024/13", 20241231},
      {1, "2024/2", 20240131},
      {0, "2024/0", 20240101},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.period);
    std::vector<FieldValue> puts = both;
    puts.push_back(Num("FISCPER", c.period));
    const Run g = Generate("GCSUPP", puts);
    ASSERT_EQ(g.status, 0) << ::testing::PrintToString(g.messages);
    const std::vector<std::string> got = Traced(g, "QX0900 company ");
    const std::vector<std::string> want = {
        "SAMEUR period " + c.eur + " rate date " + std::to_string(c.rateDate),
        "SAMINC period 2024/" + std::to_string(c.period) + " rate date " +
            std::to_string(c.rateDate)};
    EXPECT_EQ(got, want);
  }
}

// The mapping itself, also for the adjustment and closing periods (the
// request's own list offers 0 to 12 or 13).
TEST_F(GenCompanyTest, AdjustmentAndClosingPeriodsKeepTheirNumber) {
  struct Case {
    const char* year;
    int16_t period;
    host::LinkId company;
    bool found;
    const char* coYear;
    int16_t coPeriod;
    int32_t rateDate;
  };
  const host::LinkId eur = links_[1];
  const Case cases[] = {
      {"2024", 14, eur, true, "2024", 14, 20241231},
      {"2024", 15, eur, true, "2024", 15, 20241231},
      {"2024", 15, link_, true, "2024", 15, 20241231},
      {"2025", 0, eur, true, "2025", 0, 20250101},
      {"2024", 6, eur, true, "2024", 7, 20240630},
      // A year SAMINC's calendar does not have.
      {"2031", 3, eur, false, "", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.year) + "/" + std::to_string(c.period));
    PeriodMapping m;
    ASSERT_EQ(MapReportPeriod(link_, c.company, c.year, c.period, &m), 0);
    EXPECT_EQ(m.sessionHasPeriod, c.found);
    EXPECT_EQ(m.companyHasDate, c.found);
    EXPECT_EQ(m.year, c.coYear);
    EXPECT_EQ(m.period, c.coPeriod);
    EXPECT_EQ(m.rateDate, c.rateDate);
  }
}

TEST_F(GenCompanyTest, ACalendarWithoutTheReportDateIsRefused) {
  Exec(
      "CREATE TABLE KEEP AS SELECT * FROM CSFSC WHERE FSCYEAR = '2024'; "
      "DELETE FROM CSFSC WHERE FSCYEAR = '2024'",
      "SAMEUR");
  const Run r = Generate("GCSUPP", {Num("SORTBY", 3), Num("SWCOYGRP", 0), Text("COYFROM", "SAMEUR"),
                                    Text("COYTO", "SAMINC")});
  Exec("INSERT INTO CSFSC SELECT * FROM KEEP; DROP TABLE KEEP", "SAMEUR");
  EXPECT_EQ(r.status, 1000);
  EXPECT_EQ(r.messages,
            std::vector<std::string>{"Incorrect procedure. The fiscal calendar of company SAMEUR "
                                     "has no period holding 2024-03-31."});
  EXPECT_TRUE(Lines(r.seqno).empty());
}

TEST_F(GenCompanyTest, ACompanyThatCannotBeReportedIsRefused) {
  ASSERT_EQ(testing::SetActivation(session_, "SAMLTD", "69A"), 0);
  const std::vector<FieldValue> saml = {Num("SORTBY", 3), Num("SWCOYGRP", 0),
                                        Text("COYFROM", "SAMLTD"), Text("COYTO", "SAMLTD")};
  struct Case {
    const char* name;
    const char* change;
    const char* undo;
    std::string message;
  };
  const Case cases[] = {
      {"no profile", "CREATE TABLE KEEP AS SELECT * FROM CSCOM; DELETE FROM CSCOM",
       "INSERT INTO CSCOM SELECT * FROM KEEP; DROP TABLE KEEP",
       "Incorrect procedure. Company SAMLTD has no company profile."},
      {"four periods", "UPDATE CSCOM SET PERDFSC = 4", "UPDATE CSCOM SET PERDFSC = 12",
       "Incorrect procedure. Company SAMLTD has 4 fiscal periods a year; only 12 or 13 can be "
       "reported."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Exec(c.change, "SAMLTD");
    const Run r = Generate("GCSUPP", saml);
    Exec(c.undo, "SAMLTD");
    EXPECT_EQ(r.status, 1000);
    EXPECT_EQ(r.messages, std::vector<std::string>{c.message});
    EXPECT_TRUE(Lines(r.seqno).empty());
  }
  testing::RemoveActivation(session_, "SAMLTD");
}

// A fiscal year stored behind the calendar view's back that is no fiscal
// year stops the run with one message naming the company, the year and
// the period, where it printed statements over the wrong months. The
// request is for period 3 of 2024 (dated 2024-03-31), which SAMLTD's year
// 2024 holds in every case.
TEST_F(GenCompanyTest, AStoredCalendarThatIsNoCalendarIsRefused) {
  ASSERT_EQ(testing::SetActivation(session_, "SAMLTD", "69A"), 0);
  const std::vector<FieldValue> saml = {Num("SORTBY", 3), Num("SWCOYGRP", 0),
                                        Text("COYFROM", "SAMLTD"), Text("COYTO", "SAMLTD")};
  struct Case {
    const char* name;
    const char* change;  // of SAMLTD's year 2024
    std::string fault;
  };
  const Case cases[] = {
      {"out of order",
       "BGNDATE1 = 20241201, ENDDATE1 = 20241231, BGNDATE12 = 20240101, ENDDATE12 = 20240131",
       "period 2 begins on 2024-02-01, before period 1 (2024-12-01 to 2024-12-31): the periods "
       "are out of order."},
      {"overlap", "ENDDATE3 = 20240405",
       "period 4 begins on 2024-04-01, before period 3 ends on 2024-04-05: the periods overlap."},
      {"gap", "ENDDATE6 = 20240628",
       "period 7 begins on 2024-07-01, but period 6 ends on 2024-06-28: the days between belong "
       "to no period."},
      {"begins after it ends", "BGNDATE5 = 20240531, ENDDATE5 = 20240501",
       "period 5 begins on 2024-05-31, after its last day 2024-05-01."},
      {"fourteen periods", "PERIODS = 14", "has 14 periods; a fiscal year has 12 or 13."},
      {"no periods", "PERIODS = 0", "has 0 periods; a fiscal year has 12 or 13."},
  };
  Exec("CREATE TABLE KEEP AS SELECT * FROM CSFSC WHERE FSCYEAR = '2024'", "SAMLTD");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Exec(std::string("UPDATE CSFSC SET ") + c.change + " WHERE FSCYEAR = '2024'", "SAMLTD");
    const Run r = Generate("GCSUPP", saml);
    Exec("DELETE FROM CSFSC WHERE FSCYEAR = '2024'; INSERT INTO CSFSC SELECT * FROM KEEP",
         "SAMLTD");
    const std::string year =
        c.fault.rfind("period", 0) == 0 ? "fiscal year 2024, " : "fiscal year 2024 ";
    EXPECT_EQ(r.status, 1000);
    EXPECT_EQ(r.messages,
              std::vector<std::string>{"Incorrect procedure. Company SAMLTD: " + year + c.fault});
    EXPECT_TRUE(Lines(r.seqno).empty());
  }
  Exec("DROP TABLE KEEP", "SAMLTD");
  testing::RemoveActivation(session_, "SAMLTD");
}

// A year the report period does not fall in but a column reads (CYPYV's
// column B: the balance a year before, 2023 for period 3 of 2024) is held
// to the same rules, whether the column's amounts read it (an account row)
// or only its heading names it (title rows alone); a year the calendar does
// not have is left alone.
TEST_F(GenCompanyTest, ABrokenYearAColumnReadsIsRefused) {
  ASSERT_EQ(testing::SetActivation(session_, "SAMLTD", "69A"), 0);
  RowSet("RTITLES", {TitleRow(10, "T1", "Heading"), TitleRow(20, "T2", "Another")});
  Spec("GCTITLES", "RTITLES", "CYPYV");
  const std::vector<FieldValue> saml = {Num("SORTBY", 3), Num("SWCOYGRP", 0),
                                        Text("COYFROM", "SAMLTD"), Text("COYTO", "SAMLTD")};
  const std::string refused =
      "Incorrect procedure. Company SAMLTD: fiscal year 2023, period 2 begins on 2023-02-01, "
      "before period 1 (2023-12-01 to 2023-12-31): the periods are out of order.";
  Exec("CREATE TABLE KEEP AS SELECT * FROM CSFSC WHERE FSCYEAR = '2023'", "SAMLTD");
  Exec(
      "UPDATE CSFSC SET BGNDATE1 = 20231201, ENDDATE1 = 20231231, BGNDATE12 = 20230101, "
      "ENDDATE12 = 20230131 WHERE FSCYEAR = '2023'",
      "SAMLTD");
  for (const char* spec : {"GCSUPP", "GCTITLES"}) {
    SCOPED_TRACE(spec);
    const Run r = Generate(spec, saml);
    EXPECT_EQ(r.status, 1000);
    EXPECT_EQ(r.messages, std::vector<std::string>{refused});
    EXPECT_TRUE(Lines(r.seqno).empty());
  }
  Exec("DELETE FROM CSFSC WHERE FSCYEAR = '2023'", "SAMLTD");
  for (const char* spec : {"GCSUPP", "GCTITLES"}) {
    SCOPED_TRACE(std::string(spec) + " without 2023");
    const Run r = Generate(spec, saml);
    EXPECT_FALSE(host::isError(r.status)) << ::testing::PrintToString(r.messages);
    EXPECT_FALSE(Lines(r.seqno).empty());
  }
  Exec("INSERT INTO CSFSC SELECT * FROM KEEP; DROP TABLE KEEP", "SAMLTD");
  testing::RemoveActivation(session_, "SAMLTD");
}

// --- the trace of a failing step ----------------------------------------------------------------

// A step of the run, of a company or of a section that fails is traced
// with the call text of its table under "qxgen4": each table on the way
// up names its own step, innermost first.
TEST_F(GenCompanyTest, AFailingStepTracesItsCallText) {
  RowSet("RGONE2",
         {{Num("SEQNO", 10), Text("ROWID", "ALL"), Text("DESC", "Accounts"), Num("TYPE", 0)}});
  Spec("GCGONE2", "RGONE2", "NETPER");
  Exec("DELETE FROM QXROWH WHERE ROWSETID = 'RGONE2'", "SAMINC");
  TakeMessages();
  struct Case {
    const char* what;
    const char* spec;
    std::vector<FieldValue> puts;
    std::vector<std::string> calls;  // the steps traced, innermost first
  };
  const Case cases[] = {
      {"the definitions", "GCGONE2", {}, {"OpenAndReadViews (lpv, lpGenMtr)"}},
      {"a company that is not activated",
       "GCSUPP",
       {Num("SORTBY", 3), Num("SWCOYGRP", 0), Text("COYFROM", "SAMLTD"), Text("COYTO", "SAMLTD")},
       {"GenerateReport (lpv, lpGenMtr, ORGID, GLOPT_DFLRATETYP)"}},
      {"a section whose rows switch to a circular column set",
       "GCLOOP",
       {},
       {"ProcessRowTypeChangeColSet (lpv, lpGenMtr)",
        "BrowseRows (lpv, lpGenMtr, QXLINE_SECTNO, szFilter, szORGID, szRATETYPE)",
        "GenerateReportPage (lpv, lpGenMtr, LinkNo, szORGID, szRATETYPE, GLASV1_SEGVAL, "
        "GLASV2_SEGVAL, GLASV3_SEGVAL, GLASV4_SEGVAL, szSortSeg1, szSortSeg2, szSortSeg3, "
        "szSortSeg4)",
        "GenerateReport (lpv, lpGenMtr, lpv->CompanyInfo.sOrgID, lpv->CompanyInfo.sRateType)"}},
  };
  testing::RemoveActivation(session_, "SAMLTD");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Run r = Generate(c.spec, c.puts);
    ASSERT_TRUE(host::isError(r.status)) << r.status;
    std::vector<std::string> steps;
    for (const std::string& f : r.failures) {
      if (f.rfind("'qxgen4' LINE #", 0) != 0) continue;
      const size_t at = f.find(" EXECUTING '");
      ASSERT_NE(at, std::string::npos) << f;
      // Only the steps' own call texts, not the calls inside them.
      const std::string call = f.substr(at + 12, f.size() - at - 13);
      for (const std::string& want : c.calls)
        if (call == want) steps.push_back(call);
    }
    EXPECT_EQ(steps, c.calls) << ::testing::PrintToString(r.failures);
  }
}

// --- column IDs ------------------------------------------------------------------------------

TEST_F(GenCompanyTest, AColumnIdThatIsNoColumnStopsTheRun) {
  StoreSet("QX0120", "QX0121", {Text("COLSETID", "BADID"), Text("DESC", "Bad column")},
           {{Text("COLID", "A"), Num("FUNCTION", 1), Num("FIELDNAME", 1)}});
  // A line stored past the view's checks.
  Exec("UPDATE QXCOLD SET COLID = 'a;' WHERE COLSETID = 'BADID'", "SAMINC");
  Spec("GCBADID", "RSUPP", "BADID");
  const Run r = Generate("GCBADID", {});
  EXPECT_TRUE(host::isError(r.status)) << r.status;
  // The column set's own record check names the column first.
  EXPECT_EQ(r.messages,
            std::vector<std::string>{"Invalid Input. \"a;\" is not a column code (A to CU)."});
  EXPECT_TRUE(Lines(r.seqno).empty());
}

// A specification whose row set was removed behind the views' backs: the
// run stops with an error and a message naming the row set.
TEST_F(GenCompanyTest, AMissingRowSetIsNamed) {
  RowSet("RGONE",
         {{Num("SEQNO", 10), Text("ROWID", "ALL"), Text("DESC", "Accounts"), Num("TYPE", 0)}});
  Spec("GCGONE", "RGONE", "NETPER");
  Exec("DELETE FROM QXROWH WHERE ROWSETID = 'RGONE'", "SAMINC");
  const Run r = Generate("GCGONE", {});
  EXPECT_TRUE(host::isError(r.status)) << r.status;
  // The specification's own check refuses it, named in one line.
  EXPECT_EQ(r.messages, std::vector<std::string>{
                            "Company SAMINC, view QX0190, record GCGONE: ROWSETID \"RGONE\" is "
                            "refused (Invalid input. Row Set Code RGONE does not exist.)"});
  EXPECT_TRUE(Lines(r.seqno).empty());
}

// --- filters -----------------------------------------------------------------------------------

TEST_F(GenCompanyTest, SectionFiltersSelectExactlyTheAccountsNamed) {
  struct Case {
    const char* name;
    std::vector<FieldValue> puts;
    std::string where;  // the same selection in SQL over GLAMF
    std::vector<std::string> binds;
  };
  const Case cases[] = {
      {"defaults", {}, "1 = 1", {}},
      {"a percent sign in an account",
       {Text("ACCTFROM", "1000"), Text("ACCTTO", "2%00")},
       "ACCTID >= ? AND ACCTID <= ?",
       {"1000", "2%00"}},
      // (The request's masks refuse quotes and blanks in these fields, so
      // a percent sign is the awkward value that reaches a run.)
      {"a group range",
       {Text("GROUPFROM", "B"), Text("GROUPTO", "M9")},
       "ACCTGRPCOD >= ? AND ACCTGRPCOD <= ?",
       {"B", "M9"}},
      {"a segment range",
       {Text("SEG3FROM", "0%"), Text("SEG3TO", "02")},
       "ACSEGVAL03 >= ? AND ACSEGVAL03 <= ?",
       {"0%", "02"}},
      {"a department page and a sort-code range",
       {Num("SWCONSOL", 0), Num("SEG2SWCON", 0), Text("SEG2FROM", "200"), Text("SEG2TO", "200"),
        Text("GRPSORTFR", "A"), Text("GRPSORTTO", "M")},
       "ACCTGRPSCD >= ? AND ACCTGRPSCD <= ? AND ACSEGVAL02 = ?",
       {"A", "M", "200"}},

  };
  const View accounts = Open("GL0110");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The request's masks refuse such values when put with checks; a
    // caller can put them unchecked.
    const View v = Open(kViewId);
    ASSERT_EQ(Put(v, Text("REPTDEFID", "GCSUPP")), 0);
    PutAll(v, c.puts, false);
    const Run r = Generate("", {}, v);
    ASSERT_EQ(r.status, 0) << ::testing::PrintToString(r.messages);
    const std::string prefix = "1 company SAMINC filter";
    std::string filter;
    for (const std::string& t : Traced(r, "QX0900 section "))
      if (t.rfind(prefix, 0) == 0) filter = t.substr(std::min(t.size(), prefix.size() + 1));
    int32_t selected = -1;
    ASSERT_EQ(host::viewFilterCount(accounts.rvh, accounts.view, filter.c_str(), 0, &selected), 0)
        << filter << ::testing::PrintToString(TakeMessageTexts());
    // The accounts by SQL.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((*dir_ + "/SAMINC.db").c_str(), &db), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, ("SELECT COUNT(*) FROM GLAMF WHERE " + c.where).c_str(), -1,
                                 &st, nullptr),
              SQLITE_OK);
    for (size_t i = 0; i < c.binds.size(); ++i)
      sqlite3_bind_text(st, static_cast<int>(i + 1), c.binds[i].c_str(), -1, SQLITE_TRANSIENT);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    const int expected = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    sqlite3_close(db);
    EXPECT_EQ(selected, expected) << filter;
    if (c.binds.empty()) {
      EXPECT_EQ(filter, "");
    }
  }
}

// --- sections, page breaks and suppression --------------------------------------------

TEST_F(GenCompanyTest, OneSectionPerDepartmentWithPageBreaksOnTheLastSurvivingLine) {
  // SAMINC's department values, read by SQL.
  const std::vector<std::string> depts =
      Sql("SELECT SEGVAL FROM GLASV WHERE IDSEG = '000002' ORDER BY SEGVAL");
  ASSERT_GE(depts.size(), 2u);
  const Run r = Generate("GCSUPP", {Num("SWCONSOL", 0), Num("SEG2SWCON", 0)});
  ASSERT_EQ(r.status, 0) << ::testing::PrintToString(r.messages);
  // Each section's filter names its department value.
  std::vector<std::string> filters = Traced(r, "QX0900 section ");
  std::vector<std::string> want;
  for (size_t k = 0; k < depts.size(); ++k)
    want.push_back(std::to_string(k + 1) + " company SAMINC filter ACSEGVAL02 = \"" + depts[k] +
                   "\"");
  std::vector<std::string> sections;
  for (const std::string& f : filters)
    if (f.find(" company ") != std::string::npos) sections.push_back(f);
  EXPECT_EQ(sections, want);
  // Per section: the title, K1 (kept), K2 (zero, suppressed); the page
  // break on K1, the section's last surviving line, except in the last.
  std::vector<std::string> lines;
  for (size_t k = 1; k <= depts.size(); ++k) {
    const std::string brk = k < depts.size() ? "1|1" : "0|0";
    lines.push_back(std::to_string(k) + "|T1|SAMINC|2|0|0");
    lines.push_back(std::to_string(k) + "|K1|SAMINC|1|" + brk);
  }
  EXPECT_EQ(Lines(r.seqno), lines);
}

TEST_F(GenCompanyTest, ZeroSuppressionWithAndWithoutConsolidation) {
  struct Case {
    const char* name;
    std::vector<FieldValue> puts;
    std::vector<std::string> orgs;
  };
  const Case cases[] = {
      {"one company", {Num("SORTBY", 0)}, {"SAMINC"}},
      {"consolidated",
       {Num("SORTBY", 3), Num("SWCONSOL", 1), Num("SWCOYGRP", 0), Text("COYFROM", "SAMEUR"),
        Text("COYTO", "SAMINC")},
       {"SAMEUR", "SAMINC"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Run r = Generate("GCSUPP", c.puts);
    ASSERT_EQ(r.status, 0) << ::testing::PrintToString(r.messages);
    // In key order: section, row, company.
    std::vector<std::string> want;
    for (const std::string& org : c.orgs) want.push_back("1|T1|" + org + "|2|0|0");
    for (const std::string& org : c.orgs) want.push_back("1|K1|" + org + "|1|0|0");
    std::vector<std::string> got = Lines(r.seqno);
    EXPECT_EQ(got, want);
  }
}

// The accounts with an actual fiscal set of `year` in `currency` (type
// F) in company `org`, and those among them whose net change of `period`
// is not zero, read from GLAFS.
void AccountsOfGlafs(const char* org, const char* year, const char* currency, int period,
                     std::set<std::string>* all, std::set<std::string>* nonZero) {
  const std::string where = std::string(" FROM GLAFS WHERE FSCSYR = '") + year +
                            "' AND FSCSDSG = 'A' AND FSCSCURN = '" + currency +
                            "' AND FSCSCURTYP = 'F'";
  for (const std::string& a : GenCompanyTest::SqlRows("SELECT DISTINCT trim(ACCTID)" + where, org))
    all->insert(a);
  for (const std::string& a :
       GenCompanyTest::SqlRows("SELECT DISTINCT trim(ACCTID)" + where + " AND NETPERD" +
                                   std::to_string(period) + " != 0",
                               org))
    nonZero->insert(a);
}

TEST_F(GenCompanyTest, AllZeroAccountLinesGoWhenTheRowSaysSo) {
  struct Case {
    const char* name;
    std::vector<FieldValue> puts;
    // Company, its currency and the period of its calendar holding the
    // report period's end (2024-03-31).
    std::vector<std::tuple<const char*, const char*, int>> companies;
  };
  const Case cases[] = {
      {"one company", {}, {{"SAMINC", "USD", 3}}},
      {"consolidated",
       {Num("SORTBY", 3), Num("SWCONSOL", 1), Num("SWCOYGRP", 0), Text("COYFROM", "SAMEUR"),
        Text("COYTO", "SAMINC")},
       {{"SAMEUR", "EUR", 4}, {"SAMINC", "USD", 3}}},
  };
  for (const Case& c : cases) {
    for (int nozero : {0, 1}) {
      SCOPED_TRACE(std::string(c.name) + (nozero != 0 ? ", suppressed" : ", kept"));
      std::set<std::string> want;
      for (const auto& [org, currency, period] : c.companies) {
        std::set<std::string> all, nonZero;
        AccountsOfGlafs(org, "2024", currency, period, &all, &nonZero);
        ASSERT_LT(nonZero.size(), all.size()) << org << ": no zero net change to suppress";
        for (const std::string& a : nozero != 0 ? nonZero : all)
          want.insert(std::string(org) + " " + a);
      }
      const Run r = Generate("GCACCT" + std::to_string(nozero), c.puts);
      ASSERT_EQ(r.status, 0) << ::testing::PrintToString(r.messages);
      std::set<std::string> got;
      for (const std::string& line :
           SqlRows("SELECT trim(ORGID) || ' ' || trim(ACCTID) FROM klv_compact_QXLINE WHERE " +
                   klvtest::CompactField("RECTYPE", "0") +
                   " = 0 AND SEQNO = " + std::to_string(r.seqno)))
        got.insert(line);
      EXPECT_EQ(got, want);
    }
  }
}

// --- the row walk --------------------------------------------------------------------------

TEST_F(GenCompanyTest, ColumnSetSwitchRowsAndTheirReset) {
  struct Case {
    const char* spec;
    std::vector<std::string> rows;  // per row of both sections: ID and column set
  };
  const Case cases[] = {
      {"GCSWITCH",
       {"1 row R1 type 0 column set CYPYV", "1 row S1 type 8 column set CYPYV",
        "1 row R2 type 0 column set PQY", "1 row S2 type 9 column set PQY",
        "1 row R3 type 0 column set CYPYV", "2 row R1 type 0 column set CYPYV",
        "2 row S1 type 8 column set CYPYV", "2 row R2 type 0 column set PQY",
        "2 row S2 type 9 column set PQY", "2 row R3 type 0 column set CYPYV"}},
      // Ending with a switch: the second section starts with the report's set.
      {"GCSWEND",
       {"1 row R1 type 0 column set CYPYV", "1 row S1 type 8 column set CYPYV",
        "1 row R2 type 0 column set PQY", "1 row S3 type 8 column set PQY",
        "2 row R1 type 0 column set CYPYV", "2 row S1 type 8 column set CYPYV",
        "2 row R2 type 0 column set PQY", "2 row S3 type 8 column set PQY"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.spec);
    // Two sections: departments 100 and 200.
    const Run r = Generate(c.spec, {Num("SWCONSOL", 0), Num("SEG2SWCON", 0),
                                    Text("SEG2FROM", "100"), Text("SEG2TO", "200")});
    ASSERT_EQ(r.status, 0) << ::testing::PrintToString(r.messages);
    std::vector<std::string> rows;
    for (const std::string& t : Traced(r, "QX0900 section "))
      if (t.find(" row ") != std::string::npos) rows.push_back(t);
    EXPECT_EQ(rows, c.rows);
  }
}

// A consolidation keeps a calculated row with NOZERO = 1 whose amount is
// not zero: the consolidation pass fills it before the zeros go, and the
// cube, built after the pass, holds its amount. The amount is the report
// period's net change of the SALES accounts, from GLAFS.
TEST_F(GenCompanyTest, AConsolidatedCalculatedRowWithAnAmountStays) {
  const std::vector<std::string> sum =
      Sql("SELECT SUM(f.NETPERD3) FROM GLAFS f JOIN GLAMF m ON m.ACCTID = f.ACCTID WHERE "
          "trim(m.ACCTGRPCOD) = 'SALES' AND f.FSCSYR = '2024' AND f.FSCSDSG = 'A' AND "
          "f.FSCSCURN = 'USD' AND f.FSCSCURTYP = 'F'");
  ASSERT_EQ(sum.size(), 1u);
  ASSERT_NE(sum[0], "0");
  const Run r = Generate(
      "GCKEEP", {Text("FISCYR", "2024"), Num("FISCPER", 3), Num("SORTBY", 3), Num("SWCONSOL", 1),
                 Num("SWCOYGRP", 0), Text("COYFROM", "SAMINC"), Text("COYTO", "SAMINC")});
  ASSERT_EQ(r.status, 0) << ::testing::PrintToString(r.messages);
  const std::string run = std::to_string(r.seqno);
  EXPECT_EQ(Sql("SELECT " + klvtest::CompactField("ROWID", "''") + ", ORGID, " +
                klvtest::CompactField("COLA", "0") + " FROM klv_compact_QXLINE WHERE SEQNO = " +
                run + " AND " + klvtest::CompactField("RECTYPE", "0") + " = 1"),
            std::vector<std::string>{"K1|SAMINC|" + sum[0]});
  EXPECT_EQ(Sql("SELECT trim(COLID), " + klvtest::CompactField("AMOUNT", "0") +
                " FROM klv_compact_QXCUBE WHERE SEQNO = " + run + " AND ROWSEQ = 20"),
            std::vector<std::string>{"A|" + sum[0]});
}

// a × 100 / b in thousandths, rounded half away from zero; 0 when b is 0.
int64_t Percent(int64_t a, int64_t b) {
  if (b == 0) return 0;
  const __int128 num = static_cast<__int128>(a) * 100000;
  const __int128 an = num < 0 ? -num : num, bn = b < 0 ? -b : b;
  const __int128 q = (2 * an + bn) / (2 * bn);
  return static_cast<int64_t>((num < 0) != (b < 0) ? -q : q);
}

// Rows under a switch are finished with the switched set: their lines,
// their calculated row, their group total and their cube rows take its C
// = A + B and its percentage D; the rows before the switch and after the
// reset keep the report's C = A - B and have no D. A and B of every SALES
// account come from GLAFS.
TEST_F(GenCompanyTest, RowsUnderASwitchAreFinishedWithTheirSet) {
  // Period 3 and period 2 net changes of the SALES accounts' actuals.
  std::map<std::string, std::pair<int64_t, int64_t>> ledger;
  for (const std::string& r :
       Sql("SELECT trim(f.ACCTID), f.NETPERD3, f.NETPERD2 FROM GLAFS f JOIN GLAMF m ON "
           "m.ACCTID = f.ACCTID WHERE trim(m.ACCTGRPCOD) = 'SALES' AND f.FSCSYR = '2024' AND "
           "f.FSCSDSG = 'A' AND f.FSCSCURN = 'USD' AND f.FSCSCURTYP = 'F'")) {
    const size_t a = r.find('|'), b = r.find('|', a + 1);
    ledger[r.substr(0, a)] = {std::stoll(r.substr(a + 1, b - a - 1)), std::stoll(r.substr(b + 1))};
  }
  ASSERT_GT(ledger.size(), 1u);
  int64_t sumA = 0, sumB = 0;
  for (const auto& [acct, ab] : ledger) {
    sumA += ab.first;
    sumB += ab.second;
  }
  ASSERT_NE(sumB, 0);
  ASSERT_NE(sumA + sumB, sumA - sumB);

  const Run r = Generate("GCSWCALC", {Text("FISCYR", "2024"), Num("FISCPER", 3)});
  ASSERT_EQ(r.status, 0) << ::testing::PrintToString(r.messages);
  const std::string run = std::to_string(r.seqno);
  // Under the switch (R2, K2): C = A + B, D = A % B; else C = A - B, D 0.
  const auto want = [](const std::string& row, int64_t a, int64_t b) {
    const bool switched = row == "R2" || row == "K2";
    return row + "|" + std::to_string(a) + "|" + std::to_string(b) + "|" +
           std::to_string(switched ? a + b : a - b) + "|" +
           std::to_string(switched ? Percent(a, b) : 0);
  };
  std::vector<std::string> expected;
  for (const char* row : {"R1", "R2"})
    for (const auto& [acct, ab] : ledger) expected.push_back(want(row, ab.first, ab.second));
  expected.push_back(want("K2", sumA, sumB));
  for (const auto& [acct, ab] : ledger) expected.push_back(want("R3", ab.first, ab.second));
  expected.push_back(want("K3", sumA, sumB));
  EXPECT_EQ(
      Sql("SELECT " + klvtest::CompactField("ROWID", "''") + ", " +
          klvtest::CompactField("COLA", "0") + ", " + klvtest::CompactField("COLB", "0") + ", " +
          klvtest::CompactField("COLC", "0") + ", " + klvtest::CompactField("COLD", "0") +
          " FROM klv_compact_QXLINE WHERE SEQNO = " + run + " AND " +
          klvtest::CompactField("RECTYPE", "0") + " IN (0, 1) ORDER BY ROWSEQ, ACCTID"),
      expected);
  // The group totals of the three account rows.
  const std::string rowseq = klvtest::CompactField("ROWSEQ", "0");
  EXPECT_EQ(
      Sql("SELECT " + rowseq + ", " + klvtest::CompactField("GRPTTLA", "0") + ", " +
          klvtest::CompactField("GRPTTLB", "0") + ", " + klvtest::CompactField("GRPTTLC", "0") +
          ", " + klvtest::CompactField("GRPTTLD", "0") + " FROM klv_compact_QXTTLS WHERE SEQNO = " +
          run + " AND " + rowseq + " IN (10, 30, 60) ORDER BY " + rowseq),
      (std::vector<std::string>{"10|" + std::to_string(sumA) + "|" + std::to_string(sumB) + "|" +
                                    std::to_string(sumA - sumB) + "|0",
                                "30|" + std::to_string(sumA) + "|" + std::to_string(sumB) + "|" +
                                    std::to_string(sumA + sumB) + "|" +
                                    std::to_string(Percent(sumA, sumB)),
                                "60|" + std::to_string(sumA) + "|" + std::to_string(sumB) + "|" +
                                    std::to_string(sumA - sumB) + "|0"}));
  // The cube: the columns of each row's set, C as that set works it out.
  const std::string acct = ledger.begin()->first;
  const int64_t a = ledger.begin()->second.first, b = ledger.begin()->second.second;
  EXPECT_EQ(
      Sql("SELECT ROWSEQ, trim(COLID), " + klvtest::CompactField("AMOUNT", "0") +
          " FROM klv_compact_QXCUBE WHERE SEQNO = " + run + " AND trim(ACCTID) = '" + acct +
          "' ORDER BY ROWSEQ, COLID"),
      (std::vector<std::string>{
          "10|A|" + std::to_string(a), "10|B|" + std::to_string(b), "10|C|" + std::to_string(a - b),
          "30|A|" + std::to_string(a), "30|B|" + std::to_string(b), "30|C|" + std::to_string(a + b),
          "30|D|" + std::to_string(Percent(a, b)), "60|A|" + std::to_string(a),
          "60|B|" + std::to_string(b), "60|C|" + std::to_string(a - b)}));
  EXPECT_EQ(Sql("SELECT ROWSEQ, trim(COLID), " + klvtest::CompactField("AMOUNT", "0") +
                " FROM klv_compact_QXCUBE WHERE SEQNO = " + run +
                " AND ROWSEQ IN (40, 70) AND trim(COLID) IN ('C', 'D') ORDER BY ROWSEQ, COLID"),
            (std::vector<std::string>{"40|C|" + std::to_string(sumA + sumB),
                                      "40|D|" + std::to_string(Percent(sumA, sumB)),
                                      "70|C|" + std::to_string(sumA - sumB)}));
}

TEST_F(GenCompanyTest, ASwitchToACircularColumnSetStopsTheRun) {
  const Run r = Generate("GCLOOP", {});
  EXPECT_EQ(r.status, 2);
  ASSERT_EQ(r.messages.size(), 1u) << ::testing::PrintToString(r.messages);
  EXPECT_NE(r.messages[0].find("ircular"), std::string::npos) << r.messages[0];
  // The walk stopped at the switch: nothing of the run reached the output.
  EXPECT_TRUE(Lines(r.seqno).empty());
}

TEST_F(GenCompanyTest, TextLinesCarryTheirRowsDescriptionAndSwitches) {
  const Run r = Generate("GCSUPP", {});
  ASSERT_EQ(r.status, 0) << ::testing::PrintToString(r.messages);
  const std::string run = std::to_string(r.seqno);
  EXPECT_EQ(
      Sql("SELECT " + klvtest::CompactField("ROWID", "''") + ", " +
          klvtest::CompactField("RECTYPE", "0") + ", " + klvtest::CompactField("TITLECEN", "''") +
          ", " + klvtest::CompactField("GROUPDESC", "''") + ", " +
          klvtest::CompactField("GROUPBY", "''") + ", " + klvtest::CompactField("NOZERO", "0") +
          " FROM klv_compact_QXLINE WHERE SEQNO = " + run + " ORDER BY ROWSEQ"),
      (std::vector<std::string>{"T1|2|Heading||00000000010000000010|0",
                                "K1|1||Total K1|00000000010000000030|0"}));
}

// --- nothing of the previous run leaks ------------------------------------------------------

TEST_F(GenCompanyTest, ADataDefinitionDoesNotOutliveItsRun) {
  const View v = Open(kViewId);
  const Run with = Generate("GCDATA", {}, v);
  ASSERT_EQ(with.status, 0) << ::testing::PrintToString(with.messages);
  EXPECT_EQ(Traced(with, "QX0900 definitions "),
            std::vector<std::string>{"rows RSUPP columns CYPYV data GCDD"});
  const Run without = Generate("GCSUPP", {}, v);
  ASSERT_EQ(without.status, 0) << ::testing::PrintToString(without.messages);
  EXPECT_EQ(Traced(without, "QX0900 definitions "),
            std::vector<std::string>{"rows RSUPP columns CYPYV data "});
}

}  // namespace
}  // namespace qxgen
