// QX0900 runs on the sample installation (company_testing.h): the company
// checks, the calendar mapping, the trace of a failing step and column IDs
// that name no column.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstring>
#include <string>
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
#include "run/company_testing.h"
#include "run/run_steps.h"
#include "template/sample_install_testing.h"

namespace qxgen {
namespace {

using qxdesign::FieldValue;
using qxdesign::Num;
using qxdesign::Text;
using testing::GenCompanyTest;
using testing::kCompanyToday;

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
  // The date lies between two years of the member's calendar: the two are
  // named, as klvadmin check names them.
  EXPECT_EQ(r.messages, std::vector<std::string>{
                            "Incorrect procedure. Company SAMEUR: fiscal year 2023 ends on "
                            "2023-12-31, but fiscal year 2025 begins on 2025-01-01: the days "
                            "between belong to no fiscal year."});
  EXPECT_TRUE(Lines(r.seqno).empty());
  // A date past the calendar's last year is no date between years.
  Exec(
      "CREATE TABLE KEEP AS SELECT * FROM CSFSC WHERE FSCYEAR >= '2024'; "
      "DELETE FROM CSFSC WHERE FSCYEAR >= '2024'",
      "SAMEUR");
  const Run past = Generate("GCSUPP", {Num("SORTBY", 3), Num("SWCOYGRP", 0),
                                       Text("COYFROM", "SAMEUR"), Text("COYTO", "SAMINC")});
  Exec("INSERT INTO CSFSC SELECT * FROM KEEP; DROP TABLE KEEP", "SAMEUR");
  EXPECT_EQ(past.messages,
            std::vector<std::string>{"Incorrect procedure. The fiscal calendar of company SAMEUR "
                                     "has no period holding 2024-03-31."});
}

TEST_F(GenCompanyTest, ACompanyThatCannotBeReportedIsRefused) {
  ASSERT_EQ(testing::SetActivation(session_, "SAMLTD", "69A"), 0);
  const std::vector<FieldValue> saml = {Num("SORTBY", 3), Num("SWCOYGRP", 0),
                                        Text("COYFROM", "SAMLTD"), Text("COYTO", "SAMLTD")};
  struct Case {
    const char* name;
    const char* change;
    const char* undo;
    host::Status status;
    std::string message;
  };
  // A number of periods the profile's rule refuses is named in its view's
  // words, as typing it would be.
  const Case cases[] = {
      {"no profile", "CREATE TABLE KEEP AS SELECT * FROM CSCOM; DELETE FROM CSCOM",
       "INSERT INTO CSCOM SELECT * FROM KEEP; DROP TABLE KEEP", 1000,
       "Incorrect procedure. Company SAMLTD has no company profile."},
      {"four periods", "UPDATE CSCOM SET PERDFSC = 4", "UPDATE CSCOM SET PERDFSC = 12",
       host::VIEW_CHECK_FAILED,
       "Company SAMLTD, view CS0001, record SAMLTD: PERDFSC 4 is refused (Invalid Input. PERDFSC "
       "is 4; a company has 12 or 13 fiscal periods a year.)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Exec(c.change, "SAMLTD");
    const Run r = Generate("GCSUPP", saml);
    Exec(c.undo, "SAMLTD");
    EXPECT_EQ(r.status, c.status);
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

// A year only a switched-in column set reads: the report's own set (NETPER)
// reads the report year, 2024, and the headings see nothing else; the
// column set a row switches in reads 2023 (a year offset of -1, or the
// year named), so the check falls to the amounts of the rows under it. A
// report whose rows switch in nothing reads no 2023 amounts and goes
// through, and so does the switch once 2023's periods are in order.
TEST_F(GenCompanyTest, ABrokenYearOnlyASwitchedColumnSetReadsIsRefused) {
  ASSERT_EQ(testing::SetActivation(session_, "SAMLTD", "69A"), 0);
  struct Case {
    const char* cols;
    FieldValue year;
  };
  const Case cases[] = {{"GCPRIOR", Num("RPTYROFF", -1)}, {"GCNAMED", Text("RPTYR", "2023")}};
  for (const Case& c : cases) {
    // The net change of the report period, in the case's year.
    StoreSet("QX0120", "QX0121", {Text("COLSETID", c.cols), Text("DESC", "Year 2023")},
             {{Text("COLID", "A"), Num("FUNCTION", 2), Num("FIELDNAME", 18), Num("FIELDHASH", 0),
               Text("DESIGNATOR", "A"), Text("CURTYPE", "F"), c.year}});
    RowSet(std::string("R") + c.cols, {TitleRow(5, "T1", "Heading"), EmptyAccountRow(10, "R1"),
                                       SwitchRow(20, "S1", c.cols), EmptyAccountRow(30, "R2")});
    Spec(std::string("S") + c.cols, std::string("R") + c.cols, "NETPER");
  }
  RowSet("RNOSW",
         {TitleRow(5, "T1", "Heading"), EmptyAccountRow(10, "R1"), EmptyAccountRow(30, "R2")});
  Spec("SNOSW", "RNOSW", "NETPER");
  const std::vector<FieldValue> saml = {Num("SORTBY", 3), Num("SWCOYGRP", 0),
                                        Text("COYFROM", "SAMLTD"), Text("COYTO", "SAMLTD")};
  Exec("CREATE TABLE KEEP AS SELECT * FROM CSFSC WHERE FSCYEAR = '2023'", "SAMLTD");
  Exec(
      "UPDATE CSFSC SET BGNDATE1 = 20231201, ENDDATE1 = 20231231, BGNDATE12 = 20230101, "
      "ENDDATE12 = 20230131 WHERE FSCYEAR = '2023'",
      "SAMLTD");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cols);
    const Run r = Generate(std::string("S") + c.cols, saml);
    EXPECT_EQ(r.status, 1000);
    EXPECT_EQ(r.messages,
              std::vector<std::string>{
                  "Incorrect procedure. Company SAMLTD: fiscal year 2023, period 2 begins on "
                  "2023-02-01, before period 1 (2023-12-01 to 2023-12-31): the periods are out "
                  "of order."});
    EXPECT_TRUE(Lines(r.seqno).empty());
  }
  // Through to the end: every row walked, R2 under the switched-in set, and
  // the title written.
  const auto goesThrough = [&](const std::string& spec, const std::vector<std::string>& want) {
    SCOPED_TRACE(spec);
    const Run r = Generate(spec, saml);
    EXPECT_FALSE(host::isError(r.status)) << ::testing::PrintToString(r.messages);
    std::vector<std::string> rows;
    for (const std::string& t : Traced(r, "QX0900 section "))
      if (t.find(" row ") != std::string::npos) rows.push_back(t);
    EXPECT_EQ(rows, want);
    EXPECT_FALSE(Lines(r.seqno).empty());
  };
  goesThrough("SNOSW", {"1 row T1 type 4 column set NETPER", "1 row R1 type 0 column set NETPER",
                        "1 row R2 type 0 column set NETPER"});
  Exec("DELETE FROM CSFSC WHERE FSCYEAR = '2023'; INSERT INTO CSFSC SELECT * FROM KEEP", "SAMLTD");
  for (const Case& c : cases)
    goesThrough(
        std::string("S") + c.cols,
        {"1 row T1 type 4 column set NETPER", "1 row R1 type 0 column set NETPER",
         "1 row S1 type 8 column set NETPER", std::string("1 row R2 type 0 column set ") + c.cols});
  Exec("DROP TABLE KEEP", "SAMLTD");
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
  // The request takes the specification while its row set is there; the
  // run then finds it gone.
  const View taken = Open(kViewId);
  ASSERT_EQ(Put(taken, Text("REPTDEFID", "GCGONE2")), 0);
  Exec("DELETE FROM QXROWH WHERE ROWSETID = 'RGONE2'", "SAMINC");
  TakeMessages();
  struct Case {
    const char* what;
    const char* spec;  // "": the request `view` holds
    std::vector<FieldValue> puts;
    std::vector<std::string> calls;  // the steps traced, innermost first
    View view = {};
  };
  const Case cases[] = {
      {"the definitions", "", {}, {"OpenAndReadViews (lpv, lpGenMtr)"}, taken},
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
    const Run r = Generate(c.spec, c.puts, c.view);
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
  // The column set's calculation order refuses the code; the run names
  // the line as a refused stored record, in the column view's words for
  // the code typed (its mask; the field check does not judge it then).
  EXPECT_EQ(r.messages,
            std::vector<std::string>{
                "Company SAMINC, view QX0121, record BADID a;: COLID \"a;\" is refused "
                "(Column Detail: the value of field \"Column\" does not fit its format.)"});
  EXPECT_TRUE(Lines(r.seqno).empty());
}

// A specification whose row set was removed behind the views' backs: the
// request refuses to take it, and a run of a request that took it before
// stops, each with a message naming the row set in one line.
TEST_F(GenCompanyTest, AMissingRowSetIsNamed) {
  RowSet("RGONE",
         {{Num("SEQNO", 10), Text("ROWID", "ALL"), Text("DESC", "Accounts"), Num("TYPE", 0)}});
  Spec("GCGONE", "RGONE", "NETPER");
  const View taken = Open(kViewId);
  ASSERT_EQ(Put(taken, Text("REPTDEFID", "GCGONE")), 0);
  Exec("DELETE FROM QXROWH WHERE ROWSETID = 'RGONE'", "SAMINC");
  // The specification's own check refuses it, named in one line.
  const std::vector<std::string> line = {
      "Company SAMINC, view QX0190, record GCGONE: ROWSETID \"RGONE\" is refused (Invalid input. "
      "Row Set Code RGONE does not exist.)"};
  const Run r = Generate("", {}, taken);
  EXPECT_TRUE(host::isError(r.status)) << r.status;
  EXPECT_EQ(r.messages, line);
  EXPECT_TRUE(Lines(r.seqno).empty());
  const View fresh = Open(kViewId);
  TakeMessages();
  EXPECT_EQ(Put(fresh, Text("REPTDEFID", "GCGONE")), host::VIEW_CHECK_FAILED);
  EXPECT_EQ(TakeMessageTexts(), line);
}

}  // namespace
}  // namespace qxgen
