// QX0900 runs on the sample installation (company_testing.h): section
// filters, page sections by segment values with their page breaks, zero
// suppression, the row walk with its column-set switches and text lines,
// and what one run leaves to the next.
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
#include "run/company_testing.h"
#include "run/run_steps.h"
#include "tests/support/compact_sql.h"

namespace qxgen {
namespace {

using qxdesign::FieldValue;
using qxdesign::Num;
using qxdesign::Text;
using testing::GenCompanyTest;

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

// The first line of the circle is named as a refused stored record, in
// the column view's words.
TEST_F(GenCompanyTest, ASwitchToACircularColumnSetStopsTheRun) {
  const Run r = Generate("GCLOOP", {});
  EXPECT_EQ(r.status, host::VIEW_CHECK_FAILED);
  EXPECT_EQ(r.messages,
            std::vector<std::string>{
                "Company SAMINC, view QX0121, record LOOP A: COL1 \"B\" is refused (Invalid Input. "
                "There are one or more circular references where a calculation refers to it's own "
                "column either directly or indirectly)"});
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
