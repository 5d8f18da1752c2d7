// Test support for the column layout and the cube (included by *_test.cc
// only): a QX0900 instance of the sample installation (SAMINC, SAMLTD) and a
// work database holding the column set, heading rows and report lines each
// test writes, with the definition records and work rows written compactly.
#ifndef QXGEN_LAYOUT_LAYOUT_TESTING_H
#define QXGEN_LAYOUT_LAYOUT_TESTING_H

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "design/field_value.h"
#include "design/view_fields.h"
#include "gen_state.h"
#include "gen_steps.h"
#include "gen_view.h"
#include "host/decimal.h"
#include "host/message.h"
#include "host/roto.h"
#include "template/descriptor.h"
#include "template/sample_install_testing.h"
#include "work/work_catalogue.h"
#include "work/work_db.h"

namespace qxgen::testing {

using qxdesign::FieldValue;
using qxdesign::Num;
using qxdesign::Text;
using work::WorkTableId;

inline constexpr int32_t kRunNumber = 4711;

// A definition record of design view `view` with every field at its empty
// value (blank text, zero numbers) and `values` put over it (decimals in
// thousandths).
inline DefinitionRecord Record(qxdesign::DesignView view, const std::vector<FieldValue>& values) {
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

// A variable-width ledger column.
inline Col Var(const char* code) { return Col{code}; }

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

}  // namespace qxgen::testing

#endif  // QXGEN_LAYOUT_LAYOUT_TESTING_H
