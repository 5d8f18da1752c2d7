// Column positions and the cube, driven directly on a QX0900 instance of
// the sample installation (SAMINC, SAMLTD) and a work database holding the
// column set, heading rows and report lines each test writes. Expected
// positions are worked out by hand from the layout rules in the comments
// beside them; cube amounts are the line amounts the test wrote.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "design/column_codes.h"
#include "design/field_value.h"
#include "design/view_fields.h"
#include "gen_state.h"
#include "gen_steps.h"
#include "gen_view.h"
#include "headers/headers.h"
#include "host/decimal.h"
#include "host/fiscal.h"
#include "host/message.h"
#include "host/meter.h"
#include "host/roto.h"
#include "layout/layout.h"
#include "template/descriptor.h"
#include "template/sample_install_testing.h"
#include "work/fault_testing.h"
#include "work/work_catalogue.h"
#include "work/work_db.h"

namespace qxgen {
namespace {

using qxdesign::FieldValue;
using qxdesign::Num;
using qxdesign::Text;
using work::WorkTableId;

constexpr int32_t kRunNumber = 4711;

// A definition record of design view `view` with every field at its empty
// value (blank text, zero numbers) and `values` put over it (decimals in
// thousandths).
DefinitionRecord Record(qxdesign::DesignView view, const std::vector<FieldValue>& values) {
  const qxdesign::DesignViewFields f = qxdesign::FieldsOf(view);
  DefinitionRecord r;
  for (const qxdesign::OutputColumn& c : f.fields)
    r.fields.emplace_back(c.size, c.type == host::kTypeText ? ' ' : 0);
  for (const FieldValue& v : values) {
    size_t i = 0;
    while (i < f.fields.size() && f.fields[i].name != v.field) ++i;
    EXPECT_LT(i, f.fields.size()) << v.field;
    if (i == f.fields.size()) continue;
    std::vector<unsigned char>& bytes = r.fields[i];
    if (v.isText) {
      std::string s = v.text;
      s.resize(bytes.size(), ' ');
      std::memcpy(bytes.data(), s.data(), bytes.size());
    } else if (f.fields[i].type == host::kTypeDecimal) {
      EXPECT_EQ(host::decFromScaled(bytes.data(), static_cast<int>(bytes.size()), v.number), 0);
    } else if (bytes.size() == 2) {
      const auto x = static_cast<int16_t>(v.number);
      std::memcpy(bytes.data(), &x, 2);
    } else {
      const auto x = static_cast<int32_t>(v.number);
      std::memcpy(bytes.data(), &x, 4);
    }
  }
  return r;
}

// One row of a work table: texts blank, numbers zero, then the given
// values by column name (decimals in thousandths).
class Row {
 public:
  explicit Row(const work::WorkTable& t) : table_(t), row_(t) {
    for (size_t i = 0; i < t.columns.size(); ++i) {
      if (t.columns[i].kind == work::ColumnKind::kText)
        std::memset(row_.at(i), ' ', t.columns[i].size);
      else if (t.columns[i].kind == work::ColumnKind::kPacked) work::PackedZero(row_.at(i));
    }
  }
  Row& Set(const FieldValue& v) {
    const int i = table_.Find(v.field);
    EXPECT_GE(i, 0) << table_.name << " " << v.field;
    if (i < 0) return *this;
    const work::WorkColumn& c = table_.columns[static_cast<size_t>(i)];
    unsigned char* at = row_.at(static_cast<size_t>(i));
    if (v.isText) {
      std::string s = v.text;
      s.resize(c.size, ' ');
      std::memcpy(at, s.data(), c.size);
    } else if (c.kind == work::ColumnKind::kPacked) {
      EXPECT_EQ(host::decFromScaled(at, 10, v.number), 0);
    } else if (c.kind == work::ColumnKind::kInt16) {
      const auto x = static_cast<int16_t>(v.number);
      std::memcpy(at, &x, 2);
    } else {
      const auto x = static_cast<int32_t>(v.number);
      std::memcpy(at, &x, 4);
    }
    return *this;
  }
  Row& Set(const std::vector<FieldValue>& values) {
    for (const FieldValue& v : values) Set(v);
    return *this;
  }
  void Insert(work::WorkDb& db) {
    work::Statement st;
    ASSERT_EQ(db.Prepare(table_.InsertSql(), &st), 0);
    ASSERT_EQ(row_.BindAll(db, st), 0);
    ASSERT_EQ(db.Step(st), SQLITE_DONE);
  }

 private:
  const work::WorkTable& table_;
  work::RowBuffer row_;
};

// A column of the test's column set.
struct Col {
  std::string code;
  int function = 1;  // a ledger column
  int fieldName = 1, fieldHash = 0, printCtrl = 0;
  int64_t width = 0;  // COLWIDTH (fixed when not 0), page units x 1000
  int64_t extra = 0;  // COLEXTSPAC
  int64_t xpos = -1;  // COLXPOS (fixed when 0 or more)
  std::vector<FieldValue> more = {};
};

class LayoutTest : public tmpl::testing::SampleInstallTest {
 protected:
  // The views of QX0900's view table are registered (its open loads them).
  static void SetUpTestSuite() {
    SetUpInstallation(
        "qxlayout",
        {{"QX0110", "libqxrowh.so"}, {"QX0111", "libqxrowd.so"}, {"QX0120", "libqxcolh.so"},
         {"QX0121", "libqxcold.so"}, {"QX0010", "libqxcoyh.so"}, {"QX0011", "libqxcoyd.so"},
         {"QX0130", "libqxdata.so"}, {"QX0190", "libqxrept.so"}, {"QX0001", "libqxopt.so"},
         {"QX0020", "libqxrpgh.so"}, {"QX0021", "libqxrpgd.so"}, {"QX0030", "libqxmsg.so"},
         {"QX0035", "libqxrecp.so"}, {"QX0040", "libqxrech.so"}, {"QX0041", "libqxrecd.so"},
         {"QX0400", "libqxline.so"}, {"QX0401", "libqxhead.so"}, {"QX0405", "libqxttls.so"},
         {"QX0410", "libqxcube.so"}, {"QX0411", "libqxhdr1.so"}, {"QX0412", "libqxhdr2.so"},
         {"QX0413", "libqxhdr3.so"}, {"QX0414", "libqxhdr4.so"}, {"QX0415", "libqxhdr5.so"},
         {"QX0420", "libqxinfo.so"}},
        {}, {"SAMINC", "SAMLTD"});
  }

  void SetUp() override {
    SampleInstallTest::SetUp();
    host::RotoRequest r{};
    r.op = host::OP_INSTANCE_OPEN;
    r.lParam = session_;
    r.wParam = link_;
    ASSERT_EQ(tmpl::templateRoto(kView, &r, host::kRotoHeaderSize), 0) << Errors();
    v_ = static_cast<tmpl::ViewInstance*>(r.lpv);
    ASSERT_NE(v_, nullptr);
    ASSERT_EQ(work::BuildCatalogue(&cat_), 0);
    NewRun(kRunNumber);
  }
  void TearDown() override {
    run_.reset();
    db_.reset();
    if (v_ != nullptr) {
      host::RotoRequest r{};
      r.op = host::OP_CLOSE;
      r.lpv = v_;
      EXPECT_EQ(tmpl::templateRoto(kView, &r, host::kRotoHeaderSize), 0);
    }
    SampleInstallTest::TearDown();
  }

  GeneratorState* St() { return State(v_); }

  // A new run: run number `seqno`, a new work database with its tables,
  // the run's definitions at their start (inches, period 3).
  void NewRun(int32_t seqno) {
    run_.reset();
    period_ = 3;
    ASSERT_EQ(host::decFromScaled(tmpl::FieldData(v_, kSeqNo, v_->images), 10, seqno), 0);
    db_ = std::make_unique<work::WorkDb>(session_);
    run_ = std::make_unique<GenRun>(v_, *db_, cat_);
    run_->defs.pageUnits = 1;
    ASSERT_EQ(db_->Open(), 0);
    ASSERT_EQ(db_->CreateTables(cat_), 0);
  }
  // Section 1 in the report period period_.
  CompanyRun SectionOne() const {
    CompanyRun c;
    c.fiscPeriod = period_;
    return c;
  }

  void SetReport(const std::vector<FieldValue>& values) {
    std::vector<FieldValue> all = {Text("REPTDEFID", "LAYOUT"), Text("COLSETID", "LAYOUT")};
    all.insert(all.end(), values.begin(), values.end());
    run_->defs.rept = Record(qxdesign::DesignView::kRept, all);
  }
  void SetColumnHeader(const std::vector<FieldValue>& values) {
    std::vector<FieldValue> all = {Text("COLSETID", "LAYOUT")};
    all.insert(all.end(), values.begin(), values.end());
    run_->defs.colh = Record(qxdesign::DesignView::kColh, all);
  }

  void AddColumns(const std::vector<Col>& cols, const std::string& set = "LAYOUT") {
    for (const Col& c : cols) {
      Row row(cat_[WorkTableId::kCold]);
      row.Set({Text("COLSETID", set), Text("COLID", c.code), Num("FUNCTION", c.function),
               Num("FIELDNAME", c.fieldName), Num("FIELDHASH", c.fieldHash),
               Num("PRINTCTRL", c.printCtrl), Num("COLWCTRL", c.width != 0 ? 1 : 0),
               Num("COLWIDTH", c.width), Num("COLEXTSPAC", c.extra),
               Num("SWXPOS", c.xpos >= 0 ? 1 : 0), Num("COLXPOS", c.xpos >= 0 ? c.xpos : 0)});
      row.Set(c.more);
      row.Insert(*db_);
    }
  }

  // The section's QXHEAD row and its five heading rows (`headings` puts
  // values into them by line).
  void AddHeaderRows(int32_t sect, const std::map<int, std::vector<FieldValue>>& headings = {}) {
    Row head(cat_[WorkTableId::kHead]);
    head.Set({Num("SEQNO", Seq()), Num("SECTNO", sect)}).Insert(*db_);
    for (int n = 1; n <= 5; ++n) {
      Row row(cat_[static_cast<WorkTableId>(static_cast<int>(WorkTableId::kHdr1) + n - 1)]);
      row.Set({Num("SEQNO", Seq()), Num("SECTNO", sect)});
      const auto it = headings.find(n);
      if (it != headings.end()) row.Set(it->second);
      row.Insert(*db_);
    }
  }

  // The run number as stored (a packed value read as its unscaled number).
  int64_t Seq() {
    int64_t x = 0;
    EXPECT_EQ(host::decToScaled64(tmpl::FieldData(v_, kSeqNo, v_->images), 10, &x), 0);
    return x;
  }

  // One value of the current run's row of `table` in section `sect`.
  int64_t Int(const std::string& table, const std::string& column, int32_t sect = 1) {
    const std::string v = Value(table, column, sect);
    if (v.empty() || v == "<no row>") {
      ADD_FAILURE() << table << "." << column << ": " << v;
      return INT64_MIN;
    }
    return std::stoll(v);
  }
  std::string Value(const std::string& table, const std::string& column, int32_t sect = 1) {
    sqlite3_stmt* st = nullptr;
    const std::string sql =
        "SELECT " + column + " FROM " + table + " WHERE SEQNO = ? AND SECTNO = ?";
    EXPECT_EQ(sqlite3_prepare_v2(db_->handle(), sql.c_str(), -1, &st, nullptr), SQLITE_OK) << sql;
    sqlite3_bind_blob(st, 1, tmpl::FieldData(v_, kSeqNo, v_->images), 10, SQLITE_TRANSIENT);
    sqlite3_bind_int(st, 2, sect);
    std::string out = "<no row>";
    if (sqlite3_step(st) == SQLITE_ROW) {
      const unsigned char* t = sqlite3_column_text(st, 0);
      out = t == nullptr ? "" : reinterpret_cast<const char*>(t);
    }
    sqlite3_finalize(st);
    return out;
  }
  std::string Trim(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }

  std::string Errors() {
    std::string out;
    for (const host::Message& m : TakeMessages()) out += m.text + "\n";
    return out;
  }

  tmpl::ViewInstance* v_ = nullptr;
  work::WorkCatalogue cat_;
  std::unique_ptr<work::WorkDb> db_;
  std::unique_ptr<GenRun> run_;  // the run on db_
  int16_t period_ = 3;           // the report period the columns are positioned in
};

// --- column positions ----------------------------------------------------------------

struct Placement {
  std::string code;
  int64_t xpos, width;  // 0, 0 for a column that does not print
};

struct LayoutCase {
  const char* name;
  int32_t units;  // 1 inches, 2 centimetres
  int period;
  std::vector<FieldValue> report;  // paper and margins
  std::vector<FieldValue> header;  // the description column
  std::vector<Col> columns;
  int64_t pageWidth, descXPos, descWidth;
  std::vector<Placement> expected;
};

Col Var(const char* code) { return Col{code}; }

const std::vector<LayoutCase>& LayoutCases() {
  static const std::vector<LayoutCase> cases = {
      // Letter portrait without margins: 12240 - 2160 - 345 - 75 = 9660.
      // Description 4320 at 0; 5340 left, 1335 per column, no slack.
      {"letter portrait, four variable columns",
       1,
       3,
       {},
       {},
       {Var("A"), Var("B"), Var("C"), Var("D")},
       9660,
       0,
       4320,
       {{"A", 4320, 1335}, {"B", 5655, 1335}, {"C", 6990, 1335}, {"D", 8325, 1335}}},
      // The one column's share of 5340 is capped at 2160; slack
      // (5340 - 2160) / 3 = 1060 moves the description right and widens it.
      {"letter portrait, one variable column",
       1,
       3,
       {},
       {},
       {Var("A")},
       9660,
       1060,
       5380,
       {{"A", 6440, 2160}}},
      // B is the balance at period 3. PRINTCTRL 2 ("period number on or
      // after report period") prints it at periods 2 and 3 and leaves it out
      // at 4; PRINTCTRL 3 ("up to report period") leaves it out at 2 and
      // prints it at 3. Left out: 5340 / 3 = 1780 each, C and D move left.
      {"PRINTCTRL 2 at period 2",
       1,
       2,
       {},
       {},
       {Var("A"), Col{"B", 1, 20, 3, 2}, Var("C"), Var("D")},
       9660,
       0,
       4320,
       {{"A", 4320, 1335}, {"B", 5655, 1335}, {"C", 6990, 1335}, {"D", 8325, 1335}}},
      {"PRINTCTRL 2 at period 3",
       1,
       3,
       {},
       {},
       {Var("A"), Col{"B", 1, 20, 3, 2}, Var("C"), Var("D")},
       9660,
       0,
       4320,
       {{"A", 4320, 1335}, {"B", 5655, 1335}, {"C", 6990, 1335}, {"D", 8325, 1335}}},
      {"PRINTCTRL 2 at period 4",
       1,
       4,
       {},
       {},
       {Var("A"), Col{"B", 1, 20, 3, 2}, Var("C"), Var("D")},
       9660,
       0,
       4320,
       {{"A", 4320, 1780}, {"B", 0, 0}, {"C", 6100, 1780}, {"D", 7880, 1780}}},
      {"PRINTCTRL 3 at period 2",
       1,
       2,
       {},
       {},
       {Var("A"), Col{"B", 1, 20, 3, 3}, Var("C"), Var("D")},
       9660,
       0,
       4320,
       {{"A", 4320, 1780}, {"B", 0, 0}, {"C", 6100, 1780}, {"D", 7880, 1780}}},
      {"PRINTCTRL 3 at period 3",
       1,
       3,
       {},
       {},
       {Var("A"), Col{"B", 1, 20, 3, 3}, Var("C"), Var("D")},
       9660,
       0,
       4320,
       {{"A", 4320, 1335}, {"B", 5655, 1335}, {"C", 6990, 1335}, {"D", 8325, 1335}}},
      // A calculated column prints whatever its PRINTCTRL 4 says; PRINTCTRL
      // 1 never prints; an empty column is no column: one column as above.
      {"calculated column with PRINTCTRL 4, a column never printed, an empty column",
       1,
       3,
       {},
       {},
       {Col{"A", 9, 20, 3, 4}, Col{"B", 1, 1, 0, 1}, Col{"C", 0}},
       9660,
       1060,
       5380,
       {{"A", 6440, 2160}, {"B", 0, 0}, {"C", 0, 0}}},
      // Legal landscape, margins 0.5 and 0.75 inch: 20160 - 720 - 1080 - 420
      // = 17940. B is 1 inch wide after 0.1 inch of extra space: used 4320
      // + 1440 + 144 = 5904, 12036 left; three shares of 4012 capped at
      // 2160; slack (12036 - 6480) / 3 = 1852.
      {"legal landscape with margins, a fixed width with extra space",
       1,
       3,
       {Num("PAGESIZE", 1), Num("ORIENTATN", 1), Num("SWMARGINS", 1), Num("MGNLEFT", 500),
        Num("MGNRIGHT", 750)},
       {},
       {Var("A"), Col{"B", 1, 1, 0, 0, 1000, 100}, Var("C"), Var("D")},
       17940,
       1852,
       6172,
       {{"A", 8024, 2160}, {"B", 10328, 1440}, {"C", 11768, 2160}, {"D", 13928, 2160}}},
      // A4 portrait in centimetres (x 566.929, rounded to thousandths):
      // margins 2 cm = 1133.858 and 1.5 cm = 850.394: 11907.360 - 1984.252
      // - 420 = 9503.108. Description fixed at 6 cm = 3401.574; A 2.5 cm =
      // 1417.323 after 0.25 cm = 141.732 of extra space: 4542.479 left, two
      // shares of 2271.240 capped at 2160, slack 222.479 / 3 = 74.160 moves
      // the description (its width is fixed): 74 and 3402; A at 3476 + 142.
      {"A4 portrait in centimetres, margins, fixed description width",
       2,
       3,
       {Num("PAGESIZE", 2), Num("SWMARGINS", 1), Num("MGNLEFT", 2000), Num("MGNRIGHT", 1500)},
       {Num("COLWCTRL", 1), Num("COLWIDTH", 6000)},
       {Col{"A", 1, 1, 0, 0, 2500, 250}, Var("B"), Var("C")},
       9503,
       74,
       3402,
       {{"A", 3618, 1417}, {"B", 5035, 2160}, {"C", 7195, 2160}}},
      // A user-defined paper 10 inches wide, landscape makes no difference:
      // 14400 - 2160 - 420 = 11820. Description at a fixed 0.25 inch: used
      // 4320 + 360, 7140 left, slack (7140 - 4320) / 3 = 940 widens it only.
      // B sits at its own 7 inches; the cursor moves on past it.
      {"user-defined paper, fixed positions",
       1,
       3,
       {Num("PAGESIZE", 5), Num("ORIENTATN", 1), Num("UDHORIZ", 10000), Num("UDVERT", 8500)},
       {Num("SWXPOS", 1), Num("COLXPOS", 250)},
       {Var("A"), Col{"B", 1, 1, 0, 0, 0, 0, 7000}},
       11820,
       360,
       5260,
       {{"A", 5620, 2160}, {"B", 10080, 2160}}},
      // A description column wider than the page: nothing is left for the
      // variable column, whose width stays 0 rather than going negative.
      {"fixed parts wider than the page",
       1,
       3,
       {},
       {Num("COLWCTRL", 1), Num("COLWIDTH", 8000)},
       {Var("A")},
       9660,
       0,
       11520,
       {{"A", 11520, 0}}},
  };
  return cases;
}

TEST_F(LayoutTest, ColumnPositionsInTwips) {
  for (const LayoutCase& c : LayoutCases()) {
    SCOPED_TRACE(c.name);
    NewRun(kRunNumber);
    run_->defs.pageUnits = c.units;
    period_ = static_cast<int16_t>(c.period);
    SetReport(c.report);
    SetColumnHeader(c.header);
    AddColumns(c.columns);
    AddHeaderRows(1);
    ASSERT_EQ(PositionColumns(*run_, SectionOne()), 0) << Errors();
    EXPECT_TRUE(St()->colsPositioned);
    EXPECT_EQ(Int("QXHEAD", "PAGEWIDTH"), c.pageWidth);
    EXPECT_EQ(Int("QXHEAD", "XPOSDESC"), c.descXPos);
    EXPECT_EQ(Int("QXHEAD", "WDTHDESC"), c.descWidth);
    for (const Placement& p : c.expected) {
      SCOPED_TRACE(p.code);
      EXPECT_EQ(Int("QXHEAD", "XPOS" + p.code), p.xpos);
      EXPECT_EQ(Int("QXHEAD", "WDTH" + p.code), p.width);
      // Every heading cell of a column spanning nothing is the column's width.
      for (int n = 1; n <= 5; ++n)
        EXPECT_EQ(Int("QXHDR" + std::to_string(n), "WDTH" + p.code), p.width);
    }
    EXPECT_EQ(Errors(), "");
  }
}

// Letter portrait, inches; B carries 0.1 inch of extra space: used 4320 +
// 144, 5196 left, four columns of 1299: A 4320, B 5763, C 7062, D 8361.
TEST_F(LayoutTest, HeadingCellsMergeLikeHeadingsAndSpanToHdrTo) {
  SetReport({});
  SetColumnHeader({});
  AddColumns(
      {Col{"A",
           1,
           1,
           0,
           0,
           0,
           0,
           -1,
           {Text("HDRTO2", "C"), Num("BDRBGCOL1", 17), Num("BDRBGRED1", 1)}},
       Col{"B",
           1,
           1,
           0,
           0,
           0,
           100,
           -1,
           {Num("BDRBGCOL1", 3), Num("BDRBGRED1", 10), Num("BDRBGGRN1", 20), Num("BDRBGBLU1", 30)}},
       Var("C"), Var("D")});
  AddHeaderRows(1, {{1,
                     {Num("SPANLIKE", 1), Text("COLA", "2024"), Text("COLB", "2024"),
                      Text("COLC", "2025"), Text("COLD", "2025")}},
                    {2,
                     {Text("COLA", "Actual"), Text("COLB", "Budget"), Text("COLC", "Variance"),
                      Text("COLD", "2025")}}});
  ASSERT_EQ(PositionColumns(*run_, SectionOne()), 0) << Errors();
  EXPECT_EQ(Int("QXHEAD", "XPOSB"), 5763);
  EXPECT_EQ(Int("QXHEAD", "WDTHB"), 1299);

  // Line 1: A covers B (its extra space and width), C covers D; the covered
  // headings are blanked, the covered cells keep their own widths.
  EXPECT_EQ(Trim(Value("QXHDR1", "COLA")), "2024");
  EXPECT_EQ(Trim(Value("QXHDR1", "COLB")), "");
  EXPECT_EQ(Trim(Value("QXHDR1", "COLC")), "2025");
  EXPECT_EQ(Trim(Value("QXHDR1", "COLD")), "");
  EXPECT_EQ(Int("QXHDR1", "WDTHA"), 1299 + 144 + 1299);
  EXPECT_EQ(Int("QXHDR1", "WDTHB"), 1299);
  EXPECT_EQ(Int("QXHDR1", "WDTHC"), 1299 + 1299);
  EXPECT_EQ(Int("QXHDR1", "WDTHD"), 1299);
  // Line 2 (SPANLIKE off): A spans to its HDRTO2 C; equal headings stay.
  EXPECT_EQ(Int("QXHDR2", "WDTHA"), 1299 + 144 + 1299 + 1299);
  EXPECT_EQ(Int("QXHDR2", "WDTHB"), 1299);
  EXPECT_EQ(Int("QXHDR2", "WDTHD"), 1299);
  EXPECT_EQ(Trim(Value("QXHDR2", "COLB")), "Budget");
  EXPECT_EQ(Trim(Value("QXHDR2", "COLD")), "2025");
  // Border backgrounds of line 1: 17 is none; others carry their colour.
  EXPECT_EQ(Int("QXHDR1", "SWBDRBGA"), 0);
  EXPECT_EQ(Int("QXHDR1", "SWBDRBGB"), 1);
  EXPECT_EQ(Int("QXHDR1", "BDRBGREDB"), 10);
  EXPECT_EQ(Int("QXHDR1", "BDRBGGRNB"), 20);
  EXPECT_EQ(Int("QXHDR1", "BDRBGBLUB"), 30);
  EXPECT_EQ(Int("QXHDR2", "SWBDRBGB"), 1);
}

// SPANLIKE passes over a column that does not print: A's cell covers C,
// B keeps its heading and the width it was created with.
TEST_F(LayoutTest, LikeHeadingsMergeOverColumnsThatDoNotPrint) {
  SetReport({});
  SetColumnHeader({});
  AddColumns({Var("A"), Col{"B", 1, 1, 0, 1}, Var("C"), Var("D")});
  AddHeaderRows(1, {{3,
                     {Num("SPANLIKE", 1), Text("COLA", "Q1"), Text("COLB", "Q1"),
                      Text("COLC", "Q1"), Text("COLD", "Q2")}}});
  ASSERT_EQ(PositionColumns(*run_, SectionOne()), 0) << Errors();
  // Three printing columns of 5340 / 3 = 1780.
  EXPECT_EQ(Int("QXHDR3", "WDTHA"), 1780 + 1780);
  EXPECT_EQ(Int("QXHDR3", "WDTHB"), 0);
  EXPECT_EQ(Trim(Value("QXHDR3", "COLB")), "Q1");
  EXPECT_EQ(Trim(Value("QXHDR3", "COLC")), "");
  EXPECT_EQ(Trim(Value("QXHDR3", "COLD")), "Q2");
  EXPECT_EQ(Int("QXHDR3", "WDTHD"), 1780);
}

// A second run in the same instance lays out its columns as the first did.
TEST_F(LayoutTest, SecondRunInTheSameInstanceLaysOutLikeTheFirst) {
  std::vector<int64_t> first;
  for (int32_t run : {kRunNumber, kRunNumber + 1}) {
    SCOPED_TRACE(run);
    NewRun(run);
    SetReport({});
    SetColumnHeader({});
    AddColumns({Var("A"), Var("B")});
    AddHeaderRows(1, {{1, {Num("SPANLIKE", 1), Text("COLA", "X"), Text("COLB", "X")}}});
    ASSERT_EQ(PositionColumns(*run_, SectionOne()), 0) << Errors();
    const std::vector<int64_t> got = {Int("QXHEAD", "PAGEWIDTH"), Int("QXHEAD", "XPOSDESC"),
                                      Int("QXHEAD", "WDTHDESC"),  Int("QXHEAD", "XPOSA"),
                                      Int("QXHEAD", "XPOSB"),     Int("QXHDR1", "WDTHA")};
    // 5340 / 2 = 2670 capped at 2160; slack (5340 - 4320) / 3 = 340.
    EXPECT_EQ(got, (std::vector<int64_t>{9660, 340, 4660, 5000, 7160, 4320}));
    if (first.empty()) first = got;
    else EXPECT_EQ(got, first);
  }
}

TEST_F(LayoutTest, RefusesWhatCannotBeLaidOut) {
  struct Case {
    const char* name;
    std::vector<FieldValue> report;
    std::vector<Col> columns;
    bool headerRows;
    std::string message;
    std::vector<FieldValue> header = {};
  };
  // The end of a column measure's rule, as its views say it.
  const std::string bound =
      "; a column's width, extra space and position lie between 0 and 5000 (in the options' "
      "measuring unit, inches or centimetres).\n";
  const std::vector<Case> cases = {
      {"a column ID that is no column code",
       {},
       {Var("A"), Var("a")},
       true,
       "Invalid Input. Column set LAYOUT has a column \"a\" whose ID is not a column code (A to "
       "CU).\n"},
      {"a heading span to no column",
       {},
       {Col{"A", 1, 1, 0, 0, 0, 0, -1, {Text("HDRTO4", "ZZ")}}},
       true,
       "Invalid Input. Column A of column set LAYOUT spans heading line 4 to \"ZZ\", which is not "
       "a column code (A to CU).\n"},
      {"a paper size outside the table",
       {Num("PAGESIZE", 6)},
       {Var("A")},
       true,
       "Invalid Input. Report specification LAYOUT asks for paper size 6 in orientation 0, which "
       "is not a paper the report can be laid out on.\n"},
      // Stored behind the report specification's back (the view refuses
      // them when typed): the run laid out no amount column at all.
      {"a margin below 0",
       {Num("SWMARGINS", 1), Num("MGNLEFT", -5000)},
       {Var("A")},
       true,
       "Invalid Input. Report specification LAYOUT: The left margin (MGNLEFT) is -5 inches: a "
       "margin cannot be below 0.\n"},
      {"a user paper 0 wide",
       {Num("PAGESIZE", 5), Num("UDHORIZ", 0), Num("UDVERT", 11000)},
       {Var("A")},
       true,
       "Invalid Input. Report specification LAYOUT: The page is too narrow: the paper (UDHORIZ) "
       "is 0 inches wide and the page prints -1.5 inches between its margins (default), where it "
       "needs at least 1.291 inches (1860 twips).\n"},
      {"margins past 32 bits of twips",
       {Num("SWMARGINS", 1), Num("MGNRIGHT", 9000000000000)},
       {Var("A")},
       true,
       "Invalid Input. Report specification LAYOUT: The page is too narrow: the paper (letter, "
       "portrait) is 8.5 inches wide and the page prints -8999999991.5 inches between its "
       "margins (MGNLEFT, MGNRIGHT), where it needs at least 1.291 inches (1860 twips).\n"},
      {"no page header",
       {},
       {Var("A")},
       false,
       "The page header of section 1 of this run is missing: its columns cannot be positioned.\n"},
      // Column measures stored behind the column set views' backs: named
      // with their set, column, value and bound, whether or not the value
      // would still fit 32 bits of twips.
      {"a column width past 32 bits of twips",
       {},
       {Var("A"), Col{"B", 1, 1, 0, 0, 9000000000000}},
       true,
       "Invalid input. Column B of column set LAYOUT: COLWIDTH is 9000000000.000" + bound},
      {"a column position past the bound",
       {},
       {Col{"A", 1, 1, 0, 0, 0, 0, 5000001}},
       true,
       "Invalid input. Column A of column set LAYOUT: COLXPOS is 5000.001" + bound},
      {"extra space below 0",
       {},
       {Var("A"), Col{"B", 1, 1, 0, 0, 0, -250}},
       true,
       "Invalid input. Column B of column set LAYOUT: COLEXTSPAC is -0.250" + bound},
      {"a description column wider than any paper",
       {},
       {Var("A")},
       true,
       "Invalid input. The description column of column set LAYOUT: COLWIDTH is 99999999.000" +
           bound,
       {Num("COLWCTRL", 1), Num("COLWIDTH", 99999999000)}},
      {"a description column placed past any paper",
       {},
       {Var("A")},
       true,
       "Invalid input. The description column of column set LAYOUT: COLXPOS is 6000.000" + bound,
       {Num("SWXPOS", 1), Num("COLXPOS", 6000000)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NewRun(kRunNumber);
    SetReport(c.report);
    SetColumnHeader(c.header);
    AddColumns(c.columns);
    if (c.headerRows) AddHeaderRows(1);
    TakeMessages();
    EXPECT_TRUE(host::isError(PositionColumns(*run_, SectionOne())));
    EXPECT_EQ(Errors(), c.message);
  }
}

TEST_F(LayoutTest, MissingHeadingRowIsNamed) {
  SetReport({});
  SetColumnHeader({});
  AddColumns({Var("A")});
  AddHeaderRows(1);
  ASSERT_EQ(db_->Exec("DELETE FROM QXHDR3;"), 0);
  TakeMessages();
  EXPECT_TRUE(host::isError(PositionColumns(*run_, SectionOne())));
  EXPECT_EQ(Errors(),
            "The column headings (QXHDR3) of section 1 of this run are missing: its columns "
            "cannot be positioned.\n");
}

// Rows of a column-set switch keep their own set in QXCOLD: the section is
// laid out with the report's set only.
TEST_F(LayoutTest, SectionIsLaidOutWithTheReportsColumnSet) {
  SetReport({});
  SetColumnHeader({});
  AddColumns({Var("A")});
  AddColumns({Var("A"), Var("B"), Var("C"), Var("D")}, "OTHER");
  AddHeaderRows(1);
  ASSERT_EQ(PositionColumns(*run_, SectionOne()), 0) << Errors();
  EXPECT_EQ(Int("QXHEAD", "XPOSA"), 6440);  // one column, as above
  EXPECT_EQ(Int("QXHEAD", "XPOSB"), 0);
}

// A cancel seen as either step starts: 1234 after the cancel message, and
// nothing positioned or written.
TEST_F(LayoutTest, CancelBeforeTheStepDoesNothing) {
  SetReport({Num("SWCUBE", 1)});
  SetColumnHeader({});
  AddColumns({Var("A")});
  AddHeaderRows(1);
  Row(cat_[WorkTableId::kLine])
      .Set({Num("SEQNO", Seq()), Num("SECTNO", 1), Num("ROWSEQ", 10), Text("ORGID", "SAMINC")})
      .Insert(*db_);
  run_->meter = host::meterOpen(session_, "Layout");
  ASSERT_NE(run_->meter, 0u);
  CompanyRun c;
  c.id.orgId = "SAMINC";
  for (int step = 0; step < 2; ++step) {
    SCOPED_TRACE(step);
    TakeMessages();
    host::meterScriptCancel(1);
    EXPECT_EQ(step == 0 ? PositionColumns(*run_, SectionOne()) : GenerateCube(*run_, c),
              host::VIEW_CANCELLED);
    host::meterScriptCancel(0);
    EXPECT_EQ(Errors(), "Print run cancelled by user.\n");
  }
  host::meterClose(run_->meter);
  run_->meter = 0;
  EXPECT_EQ(Int("QXHEAD", "PAGEWIDTH"), 0);
  EXPECT_EQ(Int("QXCUBE", "COUNT(*)"), 0);
}

// --- the cube ---------------------------------------------------------------------------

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
