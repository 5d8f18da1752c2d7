// The cube, driven directly on a QX0900 instance of the sample installation
// (SAMINC, SAMLTD) and a work database holding the column set, heading rows
// and report lines each test writes (layout_testing.h). Cube amounts are the
// line amounts the test wrote.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "design/field_value.h"
#include "gen_steps.h"
#include "gen_view.h"
#include "headers/headers.h"
#include "host/decimal.h"
#include "host/fiscal.h"
#include "host/message.h"
#include "layout/layout.h"
#include "layout/layout_testing.h"
#include "template/descriptor.h"
#include "work/fault_testing.h"
#include "work/work_catalogue.h"
#include "work/work_db.h"

namespace qxgen {
namespace {

using qxdesign::FieldValue;
using qxdesign::Num;
using qxdesign::Text;
using testing::Col;
using testing::kRunNumber;
using testing::LayoutTest;
using testing::Row;
using testing::Var;
using work::WorkTableId;

// One cube row as read back.
struct CubeRow {
  int64_t amount;
  std::string accountType, coyName;
  std::array<std::string, 5> labels;
};

class CubeTest : public LayoutTest {
 protected:
  void SetUp() override {
    LayoutTest::SetUp();
    SetReport({Num("SWCUBE", 1)});
    SetColumnHeader({});
  }

  // A line of `org` in section `sect` of row `rowSeq`: amounts (thousandths)
  // and column types by column code, and further values.
  void AddLine(const std::string& org, int32_t sect, int32_t rowSeq, const std::string& acct,
               int recType, const std::map<std::string, std::pair<int64_t, int>>& amounts,
               const std::vector<FieldValue>& more = {}) {
    Row row(cat_[WorkTableId::kLine]);
    row.Set({Num("SEQNO", Seq()), Num("SECTNO", sect), Num("ROWSEQ", rowSeq), Text("ORGID", org),
             Text("ACCTID", acct), Num("RECTYPE", recType),
             Text("ROWID", "R" + std::to_string(rowSeq))});
    for (const auto& [code, value] : amounts)
      row.Set({Num("COL" + code, value.first), Num("COLTYPE" + code, value.second)});
    row.Set(more);
    row.Insert(*db_);
  }

  CompanyRun Company(const std::string& org, const std::string& name, int32_t sect = 1) {
    CompanyRun c;
    c.id.orgId = org;
    c.profile.orgId = org;
    c.profile.name = name;
    c.sectNo = sect;
    return c;
  }

  // The labels of c's cube rows, written by the headers step from the
  // column set's headings (company c on the session link, March 2024).
  void Label(CompanyRun& c) {
    c.link = link_;
    ASSERT_EQ(host::companyInfoRead(link_, &c.profile), 0);
    c.fiscYear = "2024";
    c.fiscPeriod = 3;
    c.colSetId = "LAYOUT";
    ASSERT_EQ(LabelCubeRows(*run_, c), 0) << Errors();
  }

  // The cube rows of the run by (ORGID, ACCTID, COLID).
  std::map<std::string, CubeRow> Cube() {
    std::map<std::string, CubeRow> out;
    sqlite3_stmt* st = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db_->handle(),
                                 "SELECT ORGID, ACCTID, COLID, AMOUNT, ACCTTYPE, COYNAME, LABEL1, "
                                 "LABEL2, LABEL3, LABEL4, LABEL5 FROM QXCUBE WHERE SEQNO = ?",
                                 -1, &st, nullptr),
              SQLITE_OK);
    sqlite3_bind_blob(st, 1, tmpl::FieldData(v_, kSeqNo, v_->images), 10, SQLITE_TRANSIENT);
    while (sqlite3_step(st) == SQLITE_ROW) {
      const auto text = [&](int i) {
        const unsigned char* t = sqlite3_column_text(st, i);
        return std::string(t == nullptr ? "" : reinterpret_cast<const char*>(t));
      };
      CubeRow r{};
      EXPECT_EQ(sqlite3_column_bytes(st, 3), 10);
      EXPECT_EQ(host::decToScaled64(sqlite3_column_blob(st, 3), 10, &r.amount), 0);
      r.accountType = text(4);
      r.coyName = Trim(text(5));
      for (int n = 0; n < 5; ++n) r.labels[static_cast<size_t>(n)] = Trim(text(6 + n));
      out[Trim(text(0)) + "/" + Trim(text(1)) + "/" + Trim(text(2))] = r;
    }
    sqlite3_finalize(st);
    return out;
  }
};

// Eight columns of which C and F are empty; SAMINC has five account lines,
// a calculated row's line and a title line in section 1, one more line in
// section 2, and SAMLTD one line in section 1: 6 lines x 6 columns.
TEST_F(CubeTest, OneRowPerAccountAndCalculatedLinePerColumn) {
  AddColumns(
      {Var("A"), Var("B"), Col{"C", 0}, Var("D"), Var("E"), Col{"F", 0}, Var("G"), Col{"H", 9}});
  const std::map<std::string, std::pair<int64_t, int>> amounts = {{"A", {1000, 0}}};
  for (int i = 1; i <= 5; ++i) AddLine("SAMINC", 1, 10 * i, "400" + std::to_string(i), 0, amounts);
  AddLine("SAMINC", 1, 60, "", 1, amounts);
  AddLine("SAMINC", 1, 5, "", 2, amounts);
  AddLine("SAMINC", 2, 10, "4001", 0, amounts);
  AddLine("SAMLTD", 1, 10, "4001", 0, amounts);
  CompanyRun c = Company("SAMINC", "Sample Inc.");
  ASSERT_EQ(GenerateCube(*run_, c), 0) << Errors();
  const std::map<std::string, CubeRow> cube = Cube();
  EXPECT_EQ(cube.size(), 36u);
  for (const auto& [key, row] : cube) {
    EXPECT_EQ(key.substr(0, 7), "SAMINC/") << key;
    EXPECT_EQ(key.find("/C"), std::string::npos) << key;
    EXPECT_EQ(key.find("/F"), std::string::npos) << key;
    EXPECT_EQ(row.coyName, "Sample Inc.");
  }
  EXPECT_EQ(Int("QXCUBE", "COUNT(*)", 1), 36);  // all in section 1
}

TEST_F(CubeTest, NothingWithoutTheCubeSwitch) {
  SetReport({Num("SWCUBE", 0)});
  AddColumns({Var("A")});
  AddLine("SAMINC", 1, 10, "4000", 0, {{"A", {1000, 0}}});
  CompanyRun c = Company("SAMINC", "Sample Inc.");
  ASSERT_EQ(GenerateCube(*run_, c), 0);
  EXPECT_TRUE(Cube().empty());
}

// Sign reversal by the column's type in the line (0 CURREVSIGN, 1
// PERREVSIGN, 2 NUMREVSIGN; no other type reverses), and the account type
// words.
TEST_F(CubeTest, SignReversalAndAccountTypeWords) {
  AddColumns({Var("A"), Var("B"), Var("C"), Var("D")});
  // Per line: amounts of A (type 0), B (type 1), C (type 2), D (type 3).
  const std::map<std::string, std::pair<int64_t, int>> amounts = {
      {"A", {1500, 0}}, {"B", {-2250, 1}}, {"C", {3000, 2}}, {"D", {4125, 3}}};
  struct LineCase {
    const char* acct;
    const char* type;
    int cur, per, num;
    const char* word;
  };
  const LineCase lines[] = {
      {"1000", "B", 1, 0, 0, "Balance Sheet"},
      {"4000", "I", 0, 1, 0, "Income Statement"},
      {"3100", "R", 0, 0, 1, "Retained Earnings"},
      {"9000", "X", 1, 1, 1, ""},
      {"9100", " ", 0, 0, 0, ""},
  };
  int32_t seq = 10;
  for (const LineCase& l : lines)
    AddLine("SAMINC", 1, seq += 10, l.acct, 0, amounts,
            {Text("ACCTTYPE", l.type), Num("CURREVSIGN", l.cur), Num("PERREVSIGN", l.per),
             Num("NUMREVSIGN", l.num)});
  CompanyRun c = Company("SAMINC", "Sample Inc.");
  ASSERT_EQ(GenerateCube(*run_, c), 0) << Errors();
  const std::map<std::string, CubeRow> cube = Cube();
  ASSERT_EQ(cube.size(), 20u);
  for (const LineCase& l : lines) {
    SCOPED_TRACE(l.acct);
    const std::string key = std::string("SAMINC/") + l.acct + "/";
    EXPECT_EQ(cube.at(key + "A").amount, l.cur ? -1500 : 1500);
    EXPECT_EQ(cube.at(key + "B").amount, l.per ? 2250 : -2250);
    EXPECT_EQ(cube.at(key + "C").amount, l.num ? -3000 : 3000);
    EXPECT_EQ(cube.at(key + "D").amount, 4125);
    std::string word = l.word;
    word.resize(20, ' ');
    EXPECT_EQ(cube.at(key + "A").accountType, word);
  }
}

// Labels of heading line 1: A's heading over its HDRTO1 span to D, where
// D's own heading takes over; E's span ends before E and labels nothing;
// G labels itself. Line 2 has no headings, and C, empty, has no rows.
TEST_F(CubeTest, LabelsOverHdrToSpans) {
  const auto heading = [](const char* code, std::vector<FieldValue> more) {
    return Col{code, 1, 1, 0, 0, 0, 0, -1, std::move(more)};
  };
  AddColumns({heading("A", {Text("HEADER1", "Actual"), Text("HDRTO1", "D")}), Var("B"), Col{"C", 0},
              heading("D", {Text("HEADER1", "Plan")}),
              heading("E", {Text("HEADER1", "Odd"), Text("HDRTO1", "B")}),
              heading("G", {Text("HEADER1", "Gee")}),
              heading("H", {Text("HEADER3", "Line three")})});
  AddLine("SAMINC", 1, 10, "4000", 0, {});
  CompanyRun c = Company("SAMINC", "Sample Inc.");
  ASSERT_EQ(GenerateCube(*run_, c), 0) << Errors();
  Label(c);
  const std::map<std::string, CubeRow> cube = Cube();
  ASSERT_EQ(cube.size(), 6u);
  const std::map<std::string, std::array<std::string, 5>> expected = {
      {"A", {"Actual", "", "", "", ""}}, {"B", {"Actual", "", "", "", ""}},
      {"D", {"Plan", "", "", "", ""}},   {"E", {"", "", "", "", ""}},
      {"G", {"Gee", "", "", "", ""}},    {"H", {"", "", "Line three", "", ""}}};
  for (const auto& [code, labels] : expected) {
    SCOPED_TRACE(code);
    EXPECT_EQ(cube.at("SAMINC/4000/" + code).labels, labels);
  }
}

// After the layout merged B's heading into A's cell (SPANLIKE), B's cube
// rows are still labelled with it.
TEST_F(CubeTest, LabelsOfMergedHeadingsSurviveTheLayout) {
  const auto heading = [](const char* code, const char* text) {
    return Col{code, 1, 1, 0, 0, 0, 0, -1, {Text("HEADER1", text)}};
  };
  AddColumns({heading("A", "2024"), heading("B", "2024"), heading("D", "2025")});
  AddHeaderRows(
      1,
      {{1,
        {Num("SPANLIKE", 1), Text("COLA", "2024"), Text("COLB", "2024"), Text("COLD", "2025")}}});
  ASSERT_EQ(PositionColumns(*run_, SectionOne()), 0) << Errors();
  ASSERT_EQ(Trim(Value("QXHDR1", "COLB")), "");
  AddLine("SAMINC", 1, 10, "4000", 0, {});
  CompanyRun c = Company("SAMINC", "Sample Inc.");
  ASSERT_EQ(GenerateCube(*run_, c), 0) << Errors();
  Label(c);
  const std::map<std::string, CubeRow> cube = Cube();
  EXPECT_EQ(cube.at("SAMINC/4000/A").labels[0], "2024");
  EXPECT_EQ(cube.at("SAMINC/4000/B").labels[0], "2024");
  EXPECT_EQ(cube.at("SAMINC/4000/D").labels[0], "2025");
}

// A consolidation builds the cube after its pass, one call per company:
// each company's lines as they stand then, the calculated row's line (kept
// on the last company) with its amount, each company's name.
TEST_F(CubeTest, ConsolidatedCubeFromEveryCompanysFinalLines) {
  AddColumns({Var("A")});
  AddLine("SAMINC", 1, 10, "4000", 0, {{"A", {600000, 0}}});
  AddLine("SAMLTD", 1, 10, "4000", 0, {{"A", {400000, 0}}});
  AddLine("SAMINC", 1, 30, "", 1, {});
  AddLine("SAMLTD", 1, 30, "", 1, {});
  // The consolidation pass fills the last company's calculated line.
  {
    unsigned char amount[10] = {};
    ASSERT_EQ(host::decFromScaled(amount, 10, 1000000), 0);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(
        sqlite3_prepare_v2(db_->handle(),
                           "UPDATE QXLINE SET COLA = ? WHERE ORGID = 'SAMLTD' AND RECTYPE = 1", -1,
                           &st, nullptr),
        SQLITE_OK);
    sqlite3_bind_blob(st, 1, amount, 10, SQLITE_TRANSIENT);
    EXPECT_EQ(sqlite3_step(st), SQLITE_DONE);
    sqlite3_finalize(st);
    ASSERT_EQ(sqlite3_changes(db_->handle()), 1);
  }
  CompanyRun inc = Company("SAMINC", "Sample Inc.");
  CompanyRun ltd = Company("SAMLTD", "");
  ltd.link = links_[1];
  ASSERT_EQ(GenerateCube(*run_, inc), 0) << Errors();
  ASSERT_EQ(GenerateCube(*run_, ltd), 0) << Errors();
  host::CompanyInfo samltd;
  ASSERT_EQ(host::companyInfoRead(links_[1], &samltd), 0);
  ASSERT_FALSE(samltd.name.empty());
  const std::map<std::string, CubeRow> cube = Cube();
  ASSERT_EQ(cube.size(), 4u);
  EXPECT_EQ(cube.at("SAMINC/4000/A").amount, 600000);
  EXPECT_EQ(cube.at("SAMLTD/4000/A").amount, 400000);
  EXPECT_EQ(cube.at("SAMINC//A").amount, 0);
  EXPECT_EQ(cube.at("SAMLTD//A").amount, 1000000);
  EXPECT_EQ(cube.at("SAMLTD//A").coyName, samltd.name);
  EXPECT_EQ(cube.at("SAMINC//A").coyName, "Sample Inc.");
}

// Rows after a column-set switch (type 8) take the columns of the set it
// names until a reset (type 9).
TEST_F(CubeTest, RowsUnderAColumnSetSwitchUseThatSet) {
  AddColumns({Var("A"), Var("B")});
  AddColumns({Var("A"), Var("B"), Var("C")}, "OTHER");
  const struct {
    int32_t seq;
    int type;
    const char* set;
  } rows[] = {{10, 0, ""}, {20, 8, "OTHER"}, {30, 0, ""}, {40, 9, ""}, {50, 0, ""}};
  for (const auto& r : rows)
    Row(cat_[WorkTableId::kRowd])
        .Set({Text("ROWSETID", "ROWS"), Num("SEQNO", r.seq), Num("TYPE", r.type),
              Text("COLSETID", r.set)})
        .Insert(*db_);
  for (int32_t seq : {10, 30, 50}) AddLine("SAMINC", 1, seq, "A" + std::to_string(seq), 0, {});
  CompanyRun c = Company("SAMINC", "Sample Inc.");
  ASSERT_EQ(GenerateCube(*run_, c), 0) << Errors();
  const std::map<std::string, CubeRow> cube = Cube();
  EXPECT_EQ(cube.size(), 2u + 3u + 2u);
  EXPECT_EQ(cube.count("SAMINC/A30/C"), 1u);
  EXPECT_EQ(cube.count("SAMINC/A10/C"), 0u);
  EXPECT_EQ(cube.count("SAMINC/A50/C"), 0u);
}

// A failing prepare, step or bind of the work database, staged at every
// call of the column layout and of the cube in turn, stops the step with
// an error status and the database's message, never a warning or a silent
// success; past the step's last call it comes out right. The section has
// two column sets (a switch row names the other), like headings to merge
// and lines of both sets, so that every statement of the steps runs.
TEST_F(CubeTest, EveryFailingStepOrBindStopsTheLayoutAndTheCube) {
  const auto fill = [&] {
    NewRun(kRunNumber);
    SetReport({Num("SWCUBE", 1)});
    SetColumnHeader({});
    AddColumns({Var("A"), Var("B")});
    AddColumns({Var("A"), Var("B"), Var("C")}, "OTHER");
    const struct {
      int32_t seq;
      int type;
      const char* set;
    } rows[] = {{10, 0, ""}, {20, 8, "OTHER"}, {30, 0, ""}};
    for (const auto& r : rows)
      Row(cat_[WorkTableId::kRowd])
          .Set({Text("ROWSETID", "ROWS"), Num("SEQNO", r.seq), Num("TYPE", r.type),
                Text("COLSETID", r.set)})
          .Insert(*db_);
    AddHeaderRows(1, {{1, {Num("SPANLIKE", 1), Text("COLA", "2024"), Text("COLB", "2024")}}});
    AddLine("SAMINC", 1, 10, "A10", 0, {{"A", {1000, 0}}});
    AddLine("SAMINC", 1, 30, "A30", 0, {{"C", {2000, 0}}});
  };
  struct Case {
    const char* step;
    std::function<host::Status()> run;
    std::function<void()> check;  // the step's result once no fault fires
  };
  // Letter portrait in inches: 9660 twips for the columns, 4320 of them
  // the description's; two variable columns of 2160 each.
  const Case cases[] = {
      {"PositionColumns", [&] { return PositionColumns(*run_, SectionOne()); },
       [&] {
         EXPECT_EQ(Int("QXHEAD", "WDTHB"), 2160);
         EXPECT_EQ(Int("QXHDR1", "WDTHA"), 2 * 2160);
         EXPECT_EQ(Trim(Value("QXHDR1", "COLB")), "");
       }},
      {"GenerateCube",
       [&] {
         CompanyRun c = Company("SAMINC", "Sample Inc.");
         return GenerateCube(*run_, c);
       },
       [&] {
         const std::map<std::string, CubeRow> cube = Cube();
         EXPECT_EQ(cube.size(), 2u + 3u);
         ASSERT_EQ(cube.count("SAMINC/A30/C"), 1u);
         EXPECT_EQ(cube.at("SAMINC/A30/C").amount, 2000);
       }},
  };
  for (const Case& k : cases) {
    // The cube binds every column of each of its five rows: some 300
    // binds in all.
    work::testing::SweepFaults(
        k.step, 600,
        [&] {
          fill();
          TakeMessages();
        },
        k.run,
        [&](host::Status s) {
          const std::string errors = Errors();
          EXPECT_TRUE(host::isError(s)) << s;
          EXPECT_NE(errors.find("SQL"), std::string::npos) << errors;
        },
        [&](host::Status s) {
          const std::string errors = Errors();
          ASSERT_EQ(s, 0) << errors;
          EXPECT_EQ(errors, "");
          k.check();
        });
  }
}

}  // namespace
}  // namespace qxgen
