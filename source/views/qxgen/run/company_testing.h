// Test support for QX0900 runs on the sample installation (included by
// *_test.cc only): SAMINC USD with 12 periods, the session company; SAMEUR
// EUR with 13; SAMLTD CAD, not activated at first. The session date is
// 2024-03-15. The design records the tests share are made once per suite;
// a run is generated through the runtime and its lines read back by SQL.
#ifndef QXGEN_RUN_COMPANY_TESTING_H
#define QXGEN_RUN_COMPANY_TESTING_H

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "design/field_value.h"
#include "gen_testing.h"
#include "gen_view.h"
#include "host/decimal.h"
#include "host/runtime.h"
#include "host/trace.h"
#include "tests/support/compact_sql.h"

namespace qxgen::testing {

using qxdesign::FieldValue;
using qxdesign::Num;
using qxdesign::Text;

inline constexpr int32_t kCompanyToday = 20240315;

class GenCompanyTest : public GenFieldsTest {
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
    Compose(h, d);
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
    // A column set whose two calculated columns use each other, the circle
    // closed behind the view's back (it refuses one when typed, and a
    // column the set does not have yet).
    StoreSet("QX0120", "QX0121", {Text("COLSETID", "LOOP"), Text("DESC", "Circular")},
             {{Text("COLID", "C"), Num("FUNCTION", 2)},
              {Text("COLID", "A"), Num("FUNCTION", 9), Num("CALCTYPE", 0), Text("COL1", "C")},
              {Text("COLID", "B"), Num("FUNCTION", 9), Num("CALCTYPE", 0), Text("COL1", "A")}});
    Exec("UPDATE QXCOLD SET COL1 = 'B' WHERE COLSETID = 'LOOP' AND COLID = 'A'", "SAMINC");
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

}  // namespace qxgen::testing

#endif  // QXGEN_RUN_COMPANY_TESTING_H
