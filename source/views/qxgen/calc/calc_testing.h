// The fixture of the calculation steps' tests (columns_test.cc,
// rows_test.cc, sums_test.cc): a QX0900 instance on the sample
// installation carrying the run number and taking the messages, and work
// tables the tests fill themselves (a column set, row set and lines).
//
// Every expected amount is the test's own arithmetic over the amounts it
// put into the lines.
#ifndef QXGEN_CALC_CALC_TESTING_H
#define QXGEN_CALC_CALC_TESTING_H

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <clocale>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "calc/calc.h"
#include "design/colh_fields.h"
#include "gen_state.h"
#include "gen_steps.h"
#include "gen_view.h"
#include "host/decimal.h"
#include "host/message.h"
#include "template/open.h"
#include "template/sample_install_testing.h"
#include "work/fault_testing.h"
#include "work/work_catalogue.h"
#include "work/work_db.h"

namespace qxgen::calc_testing {

using work::Statement;
using work::WorkTableId;

// The column set ID every test helper writes: `Column` stores it as COLSETID and `Header` puts it
// into the run's set header.
inline constexpr const char* kSet = "TEST";
inline constexpr const char* kOrg = "SAMINC";

// A value of a work table column: text, integer or packed thousandths.
struct Val {
  // `kind` picks how `Insert` binds the value: padded text, a 32-bit integer, or a 10-byte packed
  // amount built from `number` as thousandths.
  enum Kind { kText, kInt, kPacked } kind;
  std::string text;
  int64_t number = 0;
};
inline Val T(std::string s) { return {Val::kText, std::move(s), 0}; }
inline Val I(int64_t n) { return {Val::kInt, {}, n}; }
inline Val P(int64_t thousandths) { return {Val::kPacked, {}, thousandths}; }

// One column of the test's column set.
struct ColSpec {
  std::string id = {};
  int16_t function = 2;
  int16_t calcType = 0;
  std::vector<std::string> cols = {};  // COL1..
  std::vector<int> ops = {};           // COL1OP..
  std::string from = {}, to = {}, per1 = {}, per2 = {}, formula = {};
  int16_t swIncNonP = 1;
  int16_t printCtrl = 0;
  int16_t fieldName = 0;
  int16_t fieldHash = 0;
};

// One cell of a line as the test puts it.
struct CellSpec {
  std::string col;
  int64_t amount;
  int16_t decimals = 2;
  int16_t type = 0;
};

struct Cell {
  // The -1 defaults stay when `Read` finds no line, so a missing line never compares equal to a
  // written zero.
  int64_t amount = -1;
  int32_t decimals = -1;
  int32_t type = -1;
};

// a × 100 / b in thousandths (a, b thousandths), rounded half away from
// zero; 0 for b = 0.
inline int64_t Pct(int64_t a, int64_t b) {
  if (b == 0) return 0;
  // The product is taken in 128 bits because a × 100000 can pass the int64 range for large
  // amounts.
  const __int128 num = static_cast<__int128>(a) * 100000;
  const __int128 an = num < 0 ? -num : num, bn = b < 0 ? -b : b;
  // Rounds |a×100000| / |b| half up, and the sign is put back after. For example, a = 1000 and b =
  // 3000 give (2×10^8 + 3000) / 6000 = 33333, which is 33.333%.
  const auto q = static_cast<int64_t>((2 * an + bn) / (2 * bn));
  return (num < 0) != (b < 0) ? -q : q;
}
// A double in thousandths, rounded half away from zero.
inline int64_t Th(double x) { return std::llround(x * 1000); }

inline std::string QxText(int number) {
  std::ifstream in(std::string(KLV_SOURCE_DIR) + "/resources/qx.txt");
  std::string line;
  const std::string prefix = std::to_string(number) + " = ";
  // This is a starts-with test. The trailing " = " keeps a text number from matching one that has
  // more digits. The function answers an empty string when no line starts with the prefix.
  while (std::getline(in, line))
    if (line.rfind(prefix, 0) == 0) return line.substr(prefix.size());
  return "";
}

class CalcTest : public tmpl::testing::SampleInstallTest {
 protected:
  static void SetUpTestSuite() {
    SetUpInstallation("qxcalc", {{"QX0900", "libqxgen.so"}}, {}, {"SAMINC"});
  }

  void SetUp() override {
    SampleInstallTest::SetUp();
    // Each ASSERT returns from SetUp early, so a failed open leaves `v_` null and TearDown then
    // skips genClose.
    void* p = nullptr;
    ASSERT_EQ(tmpl::OpenBody(kView, 0, session_, static_cast<uint16_t>(link_), 0, nullptr, 0, &p),
              0)
        << ::testing::PrintToString(TakeMessageTexts());
    v_ = static_cast<tmpl::ViewInstance*>(p);
    run_.v = v_;
    ASSERT_EQ(work::BuildCatalogue(&cat_), 0);
    ASSERT_EQ(db_.Open(), 0);
    ASSERT_EQ(db_.CreateTables(cat_), 0);
    // Holds the run number. `Line` writes SEQNO with P(5) through the same decFromScaled, so the
    // lines written, the view's run number and the SEQNO that `Read`/`Total` bind all match.
    host::decFromScaled(seq_, 10, 5);
    std::memcpy(tmpl::FieldData(v_, kSeqNo, v_->images), seq_, 10);
    company_.sectNo = 1;
    company_.fiscPeriod = 3;
    company_.id.orgId = kOrg;
    company_.colSetId = kSet;
    // Drops the messages of opening the view, so `Messages` returns only those a test's own calls
    // post.
    TakeMessages();
  }
  void TearDown() override {
    EXPECT_EQ(db_.Close(), 0);
    if (v_ != nullptr) tmpl::genClose(v_);
    SampleInstallTest::TearDown();
  }

  // Inserts one row into a work table, texts padded to their columns.
  void Insert(WorkTableId id, const std::vector<std::pair<std::string, Val>>& values) {
    const work::WorkTable& t = cat_[id];
    std::string names, marks;
    for (const auto& [name, v] : values) {
      // Names and `?` marks are built in one order, and the second loop binds in that same order.
      names += (names.empty() ? "" : ", ") + name;
      marks += marks.empty() ? "?" : ",?";
    }
    Statement st;
    ASSERT_EQ(db_.Prepare("INSERT INTO " + t.name + " (" + names + ") VALUES (" + marks + ")", &st),
              0);
    int i = 1;
    for (const auto& [name, v] : values) {
      const int c = t.Find(name);
      ASSERT_GE(c, 0) << name;
      if (v.kind == Val::kText) {
        std::string s = v.text;
        // Work table text is fixed width: shorter text is padded with spaces, and resize cuts
        // longer text to the column size.
        s.resize(t.columns[static_cast<size_t>(c)].size, ' ');
        ASSERT_EQ(db_.BindText(st, i++, s.data(), s.size()), 0);
      } else if (v.kind == Val::kInt) {
        ASSERT_EQ(db_.BindInt(st, i++, static_cast<int32_t>(v.number)), 0);
      } else {
        unsigned char b[10];
        // Packed values are written as 10-byte blobs made from thousandths, so P(1500) stores
        // 1.500.
        ASSERT_EQ(host::decFromScaled(b, 10, v.number), 0);
        ASSERT_EQ(db_.BindBlob(st, i++, b, 10), 0);
      }
    }
    ASSERT_EQ(db_.Step(st), SQLITE_DONE);
  }

  void Column(const ColSpec& c) {
    std::vector<std::pair<std::string, Val>> v = {
        {"COLSETID", T(kSet)},         {"COLID", T(c.id)},
        {"FUNCTION", I(c.function)},   {"CALCTYPE", I(c.calcType)},
        {"COLFROM", T(c.from)},        {"COLTO", T(c.to)},
        {"COLPER1", T(c.per1)},        {"COLPER2", T(c.per2)},
        {"SWINCNONP", I(c.swIncNonP)}, {"PRINTCTRL", I(c.printCtrl)},
        {"FIELDNAME", I(c.fieldName)}, {"FIELDHASH", I(c.fieldHash)}};
    for (size_t i = 0; i < c.cols.size(); ++i) {
      v.push_back({"COL" + std::to_string(i + 1), T(c.cols[i])});
      // An operand without a matching entry in `ops` gets COLnOP 0.
      v.push_back({"COL" + std::to_string(i + 1) + "OP", I(i < c.ops.size() ? c.ops[i] : 0)});
    }
    for (size_t i = 0; i < 4; ++i) {
      // The formula is split into FORMULA1..4 of 250 characters each. A missing piece is written
      // as blanks, and text past 1000 characters is not stored.
      const std::string piece = c.formula.size() > i * 250 ? c.formula.substr(i * 250, 250) : "";
      v.push_back({"FORMULA" + std::to_string(i + 1), T(piece)});
    }
    Insert(WorkTableId::kCold, v);
  }
  // Ledger columns A.. as named.
  void Ledger(const std::vector<std::string>& ids) {
    // Each ledger column takes ColSpec's defaults: FUNCTION 2, CALCTYPE 0, no operands and no
    // formula.
    for (const std::string& id : ids) Column({id});
  }

  struct RowSpec {
    int32_t seq = 0;
    std::string id = {};
    int16_t type = 0;
    int16_t calcType = 0;
    std::vector<std::string> rows = {};
    std::vector<int> ops = {};
    std::string from = {}, to = {}, base = {}, formula = {};
  };
  void Row(const RowSpec& r) {
    std::vector<std::pair<std::string, Val>> v = {
        {"ROWSETID", T("RS")}, {"SEQNO", I(r.seq)},         {"ROWID", T(r.id)},
        {"TYPE", I(r.type)},   {"CALCTYPE", I(r.calcType)}, {"ROWFROM", T(r.from)},
        {"ROWTO", T(r.to)},    {"BASEROW", T(r.base)}};
    for (size_t i = 0; i < r.rows.size(); ++i) {
      v.push_back({"ROW" + std::to_string(i + 1), T(r.rows[i])});
      v.push_back({"ROW" + std::to_string(i + 1) + "OP", I(i < r.ops.size() ? r.ops[i] : 0)});
    }
    for (size_t i = 0; i < 3; ++i) {
      const std::string piece = r.formula.size() > i * 250 ? r.formula.substr(i * 250, 250) : "";
      v.push_back({"FORMULA" + std::to_string(i + 1), T(piece)});
    }
    Insert(WorkTableId::kRowd, v);
  }

  // A line of row `rowSeq` (RECTYPE 0 account, 1 calculated row, 2 text).
  void Line(int32_t rowSeq, const std::string& acct, const std::vector<CellSpec>& cells,
            int16_t recType = 0, const std::string& org = kOrg, std::string groupBy = "",
            int32_t sect = 1) {
    // With no GROUPBY given, section 1 row 3 gets "00000000010000000003": two zero-padded 10-digit
    // numbers.
    if (groupBy.empty()) groupBy = GroupBy(sect, rowSeq);
    std::vector<std::pair<std::string, Val>> v = {
        {"SEQNO", P(5)},   {"SECTNO", I(sect)}, {"ROWSEQ", I(rowSeq)},   {"SORTBY", T("")},
        {"ORGID", T(org)}, {"ACCTID", T(acct)}, {"RECTYPE", I(recType)}, {"GROUPBY", T(groupBy)}};
    // Each cell writes its amount, COLDEC and COLTYPE together. Columns that are not named keep
    // whatever the table gives unwritten cells.
    for (const CellSpec& c : cells) {
      v.push_back({"COL" + c.col, P(c.amount)});
      v.push_back({"COLDEC" + c.col, I(c.decimals)});
      v.push_back({"COLTYPE" + c.col, I(c.type)});
    }
    Insert(WorkTableId::kLine, v);
  }
  static std::string GroupBy(int32_t sect, int32_t rowSeq) {
    char b[32];
    std::snprintf(b, sizeof b, "%010d%010d", sect, rowSeq);
    return b;
  }

  Cell Read(int32_t rowSeq, const std::string& acct, const std::string& col,
            const std::string& org = kOrg) {
    Statement st;
    // The query is limited to section 1 and this run's SEQNO. A line written with another `sect`
    // cannot be read back here.
    EXPECT_EQ(db_.Prepare("SELECT COL" + col + ", COLDEC" + col + ", COLTYPE" + col +
                              " FROM QXLINE WHERE SEQNO = ? AND SECTNO = 1 AND ROWSEQ = ? AND "
                              "ORGID = ? AND ACCTID = ?",
                          &st),
              0);
    std::string o = org, a = acct;
    // ORGID and ACCTID are stored padded to 6 and 45 characters, so the keys must be padded the
    // same way to compare equal.
    o.resize(6, ' ');
    a.resize(45, ' ');
    db_.BindBlob(st, 1, seq_, 10);
    db_.BindInt(st, 2, rowSeq);
    db_.BindText(st, 3, o.data(), o.size());
    db_.BindText(st, 4, a.data(), a.size());
    Cell c;
    if (db_.Step(st) != SQLITE_ROW) {
      ADD_FAILURE() << "no line " << rowSeq << " " << acct;
      return c;
    }
    unsigned char b[10];
    work::ColumnPacked(st.get(), 0, b);
    EXPECT_EQ(host::decToScaled64(b, 10, &c.amount), 0);
    c.decimals = work::ColumnInt16(st.get(), 1);
    c.type = work::ColumnInt16(st.get(), 2);
    return c;
  }
  int64_t Total(const std::string& groupBy, const std::string& col) {
    Statement st;
    EXPECT_EQ(
        db_.Prepare("SELECT GRPTTL" + col + " FROM QXTTLS WHERE SEQNO = ? AND GROUPBY = ?", &st),
        0);
    std::string g = groupBy;
    // GROUPBY in QXTTLS is 125 characters wide. A missing total gives -1 and a test failure.
    g.resize(125, ' ');
    db_.BindBlob(st, 1, seq_, 10);
    db_.BindText(st, 2, g.data(), g.size());
    if (db_.Step(st) != SQLITE_ROW) {
      ADD_FAILURE() << "no total " << groupBy;
      return -1;
    }
    unsigned char b[10];
    work::ColumnPacked(st.get(), 0, b);
    int64_t x = -1;
    EXPECT_EQ(host::decToScaled64(b, 10, &x), 0);
    return x;
  }
  int Count(const std::string& sql) {
    Statement st;
    EXPECT_EQ(db_.Prepare(sql, &st), 0);
    // Reads the first column of the first result row as int32; -1 when the query returns no row.
    return db_.Step(st) == SQLITE_ROW ? work::ColumnInt32(st.get(), 0) : -1;
  }
  // The messages of `severity` posted and not yet taken by this call.
  std::vector<std::string> Messages(int severity) {
    // Messages of other severities stay in `pending_` for later calls, so asking for warnings
    // first does not lose the errors.
    for (host::Message& m : TakeMessages()) pending_.push_back(std::move(m));
    std::vector<std::string> out;
    std::vector<host::Message> rest;
    for (host::Message& m : pending_) {
      if (m.severity == severity) out.push_back(m.text);
      else rest.push_back(std::move(m));
    }
    pending_ = std::move(rest);
    return out;
  }
  // The column set header of the run: the set's ID and its TOPOSORT.
  void Header(const std::string& topo) {
    DefinitionRecord& h = run_.defs.colh;
    // Every header field starts empty. Field numbers start at 1, hence the -1 when indexing.
    h.fields.assign(qxdesign::colh::kFieldCount, {});
    std::string id = kSet;
    // The set ID is padded to its 12-character field, as it is stored.
    id.resize(12, ' ');
    h.fields[qxdesign::colh::kColSetId - 1].assign(id.begin(), id.end());
    h.fields[qxdesign::colh::kTopoSort - 1].assign(topo.begin(), topo.end());
  }

  tmpl::ViewInstance* v_ = nullptr;
  work::WorkCatalogue cat_;
  // Members are built in declaration order, so `db_` and `cat_` must stay above `run_`, which
  // holds references to both.
  work::WorkDb db_{session_};
  // The run (no meter) and the company whose section the calculations
  // work on.
  GenRun run_{nullptr, db_, cat_};
  CompanyRun company_;
  unsigned char seq_[10] = {};
  std::vector<host::Message> pending_;
};

}  // namespace qxgen::calc_testing

#endif  // QXGEN_CALC_CALC_TESTING_H
