// The calculation steps of QX0900 on work tables the tests fill
// themselves: column calculations of every kind, formulas, row
// calculations in dependency order, percentages, group totals, the row
// sums. A QX0900 instance on the sample installation carries the run
// number and takes the messages.
//
// Every expected amount is the test's own arithmetic over the amounts it
// put into the lines.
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

#include "design/colh_fields.h"
#include "gen_line_calc.h"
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

namespace qxgen {
namespace {

using work::Statement;
using work::WorkTableId;

constexpr const char* kSet = "TEST";
constexpr const char* kOrg = "SAMINC";

// A value of a work table column: text, integer or packed thousandths.
struct Val {
  enum Kind { kText, kInt, kPacked } kind;
  std::string text;
  int64_t number = 0;
};
Val T(std::string s) { return {Val::kText, std::move(s), 0}; }
Val I(int64_t n) { return {Val::kInt, {}, n}; }
Val P(int64_t thousandths) { return {Val::kPacked, {}, thousandths}; }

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
  int64_t amount = -1;
  int32_t decimals = -1;
  int32_t type = -1;
};

// a × 100 / b in thousandths (a, b thousandths), rounded half away from
// zero; 0 for b = 0.
int64_t Pct(int64_t a, int64_t b) {
  if (b == 0) return 0;
  const __int128 num = static_cast<__int128>(a) * 100000;
  const __int128 an = num < 0 ? -num : num, bn = b < 0 ? -b : b;
  const auto q = static_cast<int64_t>((2 * an + bn) / (2 * bn));
  return (num < 0) != (b < 0) ? -q : q;
}
// A double in thousandths, rounded half away from zero.
int64_t Th(double x) { return std::llround(x * 1000); }

std::string QxText(int number) {
  std::ifstream in(std::string(KLV_SOURCE_DIR) + "/resources/qx.txt");
  std::string line;
  const std::string prefix = std::to_string(number) + " = ";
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
    void* p = nullptr;
    ASSERT_EQ(tmpl::OpenBody(kView, 0, session_, static_cast<uint16_t>(link_), 0, nullptr, 0, &p),
              0)
        << ::testing::PrintToString(TakeMessageTexts());
    v_ = static_cast<tmpl::ViewInstance*>(p);
    ASSERT_EQ(work::BuildCatalogue(&cat_), 0);
    ASSERT_EQ(db_.Open(), 0);
    ASSERT_EQ(db_.CreateTables(cat_), 0);
    host::decFromScaled(seq_, 10, 5);
    std::memcpy(tmpl::FieldData(v_, kSeqNo, v_->images), seq_, 10);
    State(v_)->run.meter = 0;
    State(v_)->run.fiscPeriod = 3;
    scope_.sectNo = 1;
    scope_.orgId = kOrg;
    scope_.colSetId = kSet;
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
        s.resize(t.columns[static_cast<size_t>(c)].size, ' ');
        ASSERT_EQ(db_.BindText(st, i++, s.data(), s.size()), 0);
      } else if (v.kind == Val::kInt) {
        ASSERT_EQ(db_.BindInt(st, i++, static_cast<int32_t>(v.number)), 0);
      } else {
        unsigned char b[10];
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
      v.push_back({"COL" + std::to_string(i + 1) + "OP", I(i < c.ops.size() ? c.ops[i] : 0)});
    }
    for (size_t i = 0; i < 4; ++i) {
      const std::string piece = c.formula.size() > i * 250 ? c.formula.substr(i * 250, 250) : "";
      v.push_back({"FORMULA" + std::to_string(i + 1), T(piece)});
    }
    Insert(WorkTableId::kCold, v);
  }
  // Ledger columns A.. as named.
  void Ledger(const std::vector<std::string>& ids) {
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
    if (groupBy.empty()) groupBy = GroupBy(sect, rowSeq);
    std::vector<std::pair<std::string, Val>> v = {
        {"SEQNO", P(5)},   {"SECTNO", I(sect)}, {"ROWSEQ", I(rowSeq)},   {"SORTBY", T("")},
        {"ORGID", T(org)}, {"ACCTID", T(acct)}, {"RECTYPE", I(recType)}, {"GROUPBY", T(groupBy)}};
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
    EXPECT_EQ(db_.Prepare("SELECT COL" + col + ", COLDEC" + col + ", COLTYPE" + col +
                              " FROM QXLINE WHERE SEQNO = ? AND SECTNO = 1 AND ROWSEQ = ? AND "
                              "ORGID = ? AND ACCTID = ?",
                          &st),
              0);
    std::string o = org, a = acct;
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
    return db_.Step(st) == SQLITE_ROW ? work::ColumnInt32(st.get(), 0) : -1;
  }
  // The messages of `severity` posted and not yet taken by this call.
  std::vector<std::string> Messages(int severity) {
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
    DefinitionRecord& h = State(v_)->run.colh;
    h.fields.assign(qxdesign::colh::kFieldCount, {});
    std::string id = kSet;
    id.resize(12, ' ');
    h.fields[qxdesign::colh::kColSetId - 1].assign(id.begin(), id.end());
    h.fields[qxdesign::colh::kTopoSort - 1].assign(topo.begin(), topo.end());
  }
  CalcScope RowScope(int32_t seq) {
    CalcScope s = scope_;
    s.rowSeq = seq;
    return s;
  }

  tmpl::ViewInstance* v_ = nullptr;
  work::WorkCatalogue cat_;
  work::WorkDb db_{session_};
  unsigned char seq_[10] = {};
  CalcScope scope_;
  std::vector<host::Message> pending_;
};

// --- column calculations -----------------------------------------------------------------

// Every calculation type on two lines whose amounts end in currencies of
// two and of no decimals; the order from the header's TOPOSORT and, with
// no header, worked out from the set's lines.
TEST_F(CalcTest, ColumnCalculationsOfEveryType) {
  struct In {
    int64_t a, b, c;
    int16_t decimals;
  };
  const In lines[] = {{1500000, -200000, 30000, 2}, {1000000, 400000, 7000, 0}};
  for (const char* topo : {"", "A,B,C,I,J,K,L,M,E,F,G,H,N"}) {
    SCOPED_TRACE(topo);
    ASSERT_EQ(db_.EmptyTable("QXCOLD"), 0);
    ASSERT_EQ(db_.EmptyTable("QXLINE"), 0);
    State(v_)->run.colh = DefinitionRecord{};
    if (*topo != '\0') Header(topo);
    Ledger({"A", "B"});
    Column({.id = "C", .printCtrl = 1});  // a ledger column that never prints
    Column({.id = "E", .function = 9, .cols = {"A", "B", "C"}, .ops = {0, 0, 1}});
    Column({.id = "F", .function = 9, .cols = {"A", "B", "C"}, .ops = {0, 0, 1}, .swIncNonP = 0});
    Column({.id = "G", .function = 9, .calcType = 1, .from = "A", .to = "C"});
    Column({.id = "H", .function = 9, .calcType = 1, .from = "C", .to = "A"});
    Column({.id = "I", .function = 9, .calcType = 2, .per1 = "A", .per2 = "B"});
    Column({.id = "J", .function = 9, .cols = {"I", "A"}});  // uses the percentage
    Column({.id = "K", .function = 9, .calcType = 3, .per1 = "A"});
    Column(
        {.id = "L", .function = 9, .calcType = 4, .formula = "({COLA} - {COLB}) / {COLB} * 100"});
    Column({.id = "M", .function = 9, .calcType = 4, .formula = "{COLI} * 2"});
    Column(
        {.id = "N", .function = 9, .cols = {"A", "", "B"}, .ops = {0, 0, 1}});  // a blank operand
    for (size_t i = 0; i < std::size(lines); ++i) {
      const In& in = lines[i];
      Line(10, "ACCT" + std::to_string(i),
           {{"A", in.a, in.decimals, 0}, {"B", in.b, in.decimals, 0}, {"C", in.c, in.decimals, 2}});
    }
    ASSERT_EQ(CalcColumns(v_, db_, cat_, RowScope(10)), 0) << ::testing::PrintToString(Messages(3));
    for (size_t i = 0; i < std::size(lines); ++i) {
      const In& in = lines[i];
      SCOPED_TRACE(i);
      const int64_t pct = Pct(in.a, in.b);
      const struct {
        const char* col;
        int64_t amount;
        int type;
      } expect[] = {
          {"E", in.a + in.b - in.c, 0},
          {"F", in.a + in.b, 0},  // C does not print
          {"G", in.a + in.b + in.c, 0},
          {"H", 0, 2},
          {"I", pct, 1},
          {"J", pct + in.a, 0},
          {"K", 0, 1},
          {"L", Th((in.a / 1000.0 - in.b / 1000.0) / (in.b / 1000.0) * 100), 0},
          {"M", 2 * pct, 1},
          {"N", in.a - in.b, 0},
      };
      for (const auto& e : expect) {
        SCOPED_TRACE(e.col);
        const Cell c = Read(10, "ACCT" + std::to_string(i), e.col);
        EXPECT_EQ(c.amount, e.amount);
        EXPECT_EQ(c.type, e.type);
        EXPECT_EQ(c.decimals, in.decimals);
      }
    }
    EXPECT_TRUE(Messages(2).empty());
  }
}

// After a company's pass over an account row, a line is worked out again
// only when that can change it: the lines the pass inserted without their
// calculated cells, every line when the pass updated one that was there,
// and every line when the order lets a column read one worked out after
// it (a second working-out then gives another amount). The company's
// calculated-row lines are always worked out. Cells holding 7 show which
// lines were left alone.
TEST_F(CalcTest, AfterACompanysPassOnlyLinesThatCanChangeAreWorkedOutAgain) {
  struct Case {
    const char* name;
    const char* order;  // "E,D" reads only what is worked out before; "D,E" does not
    bool updated, newCalculated;
    int64_t earlierD, earlierE, newD, newE;
  };
  const int64_t before = 100000, added = 200000, calcRow = 300000, mark = 7;
  const Case cases[] = {
      {"new lines worked out", "E,D", false, true, mark, mark, mark, mark},
      {"new lines without cells", "E,D", false, false, mark, mark, added, added},
      {"a line there updated", "E,D", true, true, before, before, mark, mark},
      // D = E with E's amount from before the working-out, then E = A.
      {"an order reading later columns", "D,E", false, true, mark, before, mark, mark},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(db_.EmptyTable("QXCOLD"), 0);
    ASSERT_EQ(db_.EmptyTable("QXLINE"), 0);
    Header(c.order);
    Ledger({"A"});
    Column({.id = "E", .function = 9, .cols = {"A"}});
    Column({.id = "D", .function = 9, .cols = {"E"}});
    const std::vector<CellSpec> marks = {{"D", mark}, {"E", mark}};
    const auto with = [&](int64_t a) {
      std::vector<CellSpec> cells = marks;
      cells.push_back({"A", a});
      return cells;
    };
    Line(10, "1", with(before), 0, "SAMEUR");   // an earlier company's line
    Line(10, "K", with(calcRow), 1);            // the company's calculated-row line
    Line(10, "K", with(calcRow), 1, "SAMEUR");  // another company's calculated-row line
    Line(10, "2", with(added));                 // the line the pass inserted
    AccountRowPass pass;
    pass.updated = c.updated;
    pass.newCalculated = c.newCalculated;
    pass.firstNew = sqlite3_last_insert_rowid(db_.handle());
    ASSERT_EQ(CalcColumnsAfterPass(v_, db_, cat_, RowScope(10), pass), 0)
        << ::testing::PrintToString(Messages(3));
    EXPECT_EQ(Read(10, "1", "D", "SAMEUR").amount, c.earlierD);
    EXPECT_EQ(Read(10, "1", "E", "SAMEUR").amount, c.earlierE);
    EXPECT_EQ(Read(10, "2", "D").amount, c.newD);
    EXPECT_EQ(Read(10, "2", "E").amount, c.newE);
    const int64_t calcRowD = std::string(c.order) == "E,D" ? calcRow : mark;
    EXPECT_EQ(Read(10, "K", "D").amount, calcRowD);
    EXPECT_EQ(Read(10, "K", "E").amount, calcRow);
    EXPECT_EQ(Read(10, "K", "D", "SAMEUR").amount, mark);
    EXPECT_EQ(Read(10, "K", "E", "SAMEUR").amount, mark);
  }
  EXPECT_EQ(CalcColumnsAfterPass(v_, db_, cat_, scope_, AccountRowPass{}), host::HOST_BAD_ARGUMENT);
}

// Operands naming columns the set does not define (allowed by an order
// saved in the header) still take the amounts the line holds there (a
// sum, a range, a percentage, a formula), in the pass over one row, over
// every row and in the percentage pass; a line of another section with
// the same key is left as it is.
TEST_F(CalcTest, OperandsOutsideTheSetAndLinesOfOtherSections) {
  Header("E,F,G,I");
  Ledger({"A"});
  Column({.id = "E", .function = 9, .cols = {"A", "X"}});
  Column({.id = "F", .function = 9, .calcType = 1, .from = "A", .to = "D"});
  Column({.id = "G", .function = 9, .calcType = 4, .formula = "{COLY} * 2"});
  Column({.id = "I", .function = 9, .calcType = 2, .per1 = "A", .per2 = "Z"});
  Row({.seq = 10, .id = "R10"});
  const int64_t a = 1000000, x = 400000, b = 3000, d = 4000, y = 6000, z = 300000;
  Line(10, "1", {{"A", a}, {"X", x}, {"B", b}, {"D", d}, {"Y", y}, {"Z", z}});
  Line(10, "1", {{"A", 7000}}, 0, kOrg, "", 2);
  const std::string zero = "x'0000000000000000000c'";
  const auto untouched = [&] {
    return Count("SELECT COUNT(*) FROM QXLINE WHERE SECTNO = 2 AND COLE = " + zero +
                 " AND COLF = " + zero + " AND COLG = " + zero + " AND COLI = " + zero);
  };
  ASSERT_EQ(untouched(), 1);
  const struct {
    const char* col;
    int64_t amount;
    int type;
  } expect[] = {{"E", a + x, 0}, {"F", a + b + d, 0}, {"G", 2 * y, 0}, {"I", Pct(a, z), 1}};
  for (int pass = 0; pass < 3; ++pass) {
    SCOPED_TRACE(pass);
    const host::Status s = pass == 0   ? CalcColumns(v_, db_, cat_, RowScope(10))
                           : pass == 1 ? CalcColumns(v_, db_, cat_, scope_)
                                       : CalcPercentages(v_, db_, cat_, scope_);
    ASSERT_EQ(s, 0) << ::testing::PrintToString(Messages(3));
    for (const auto& e : expect) {
      SCOPED_TRACE(e.col);
      const Cell c = Read(10, "1", e.col);
      EXPECT_EQ(c.amount, e.amount);
      EXPECT_EQ(c.type, e.type);
      EXPECT_EQ(c.decimals, 2);
    }
    EXPECT_EQ(untouched(), 1);
  }
}

// An operand that does not print adds nothing to a sum that leaves out
// non-printing columns (SWINCNONP 0): print control against the report
// period for net changes and balances of one period, else only "never".
TEST_F(CalcTest, OperandsThatDoNotPrint) {
  struct Case {
    int16_t function, fieldName, fieldHash, printCtrl, period;
    bool prints;
  };
  const Case cases[] = {
      {2, 0, 0, 0, 3, true},   {2, 0, 0, 1, 3, false}, {2, 20, 3, 2, 3, true},
      {2, 20, 3, 2, 4, false}, {2, 3, 3, 3, 2, false}, {2, 3, 3, 3, 3, true},
      {2, 20, 3, 4, 3, false}, {2, 20, 3, 5, 2, true}, {2, 20, 3, 6, 3, false},
      {2, 20, 3, 6, 4, true},  {2, 1, 3, 2, 4, true},  {0, 0, 0, 0, 3, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(::testing::Message() << "FUNCTION " << k.function << " FIELDNAME " << k.fieldName
                                      << " PRINTCTRL " << k.printCtrl << " period " << k.period);
    ASSERT_EQ(db_.EmptyTable("QXCOLD"), 0);
    ASSERT_EQ(db_.EmptyTable("QXLINE"), 0);
    State(v_)->run.fiscPeriod = k.period;
    Ledger({"A"});
    Column({.id = "B",
            .function = k.function,
            .printCtrl = k.printCtrl,
            .fieldName = k.fieldName,
            .fieldHash = k.fieldHash});
    Column({.id = "C", .function = 9, .cols = {"A", "B"}, .swIncNonP = 0});
    Column({.id = "D", .function = 9, .cols = {"A", "B"}});
    Line(10, "1", {{"A", 1000}, {"B", 200}});
    ASSERT_EQ(CalcColumns(v_, db_, cat_, RowScope(10)), 0) << ::testing::PrintToString(Messages(3));
    EXPECT_EQ(Read(10, "1", "C").amount, k.prints ? 1200 : 1000);
    EXPECT_EQ(Read(10, "1", "D").amount, 1200);
  }
}

// Formulas: each case one formula column over lines of A and B.
TEST_F(CalcTest, FormulaTable) {
  struct Case {
    const char* name;
    const char* formula;
    std::vector<std::pair<int64_t, int64_t>> lines;  // A, B
    std::vector<int64_t> expected;                   // C per line
    int64_t second;  // C of a second row's line with A = 1 and B = 0
    int warnings;
    bool stops;
    const char* locale = nullptr;
  };
  const Case cases[] = {
      {"square of a negative", "{COLA}^2", {{-5000, 0}}, {25000}, 1000, 0, false},
      {"negative after a minus",
       "{COLB} - {COLA}",
       {{-5000, 3000}, {-250, -1000}},
       {8000, -750},
       -1000,
       0,
       false},
      {"division by zero",
       "{COLA} / {COLB}",
       {{10000, 0}, {10000, 4000}, {1000, 0}},
       {0, 2500, 0},
       0,
       1,
       false},
      {"does not compile", "{COLA} +", {{10000, 4000}}, {7}, 7, 0, true},
      {"unknown name", "{COLA} * rate", {{10000, 4000}}, {7}, 7, 0, true},
      {"empty", "", {{10000, 4000}}, {0}, 0, 1, false},
      {"decimal comma locale",
       "{COLA} * 1.5 + {COLB}",
       {{-2500, 125}},
       {-3625},
       1500,
       0,
       false,
       "de_DE.UTF-8"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ASSERT_EQ(db_.EmptyTable("QXCOLD"), 0);
    ASSERT_EQ(db_.EmptyTable("QXLINE"), 0);
    State(v_)->run.calcWarned.clear();
    Ledger({"A", "B"});
    Column({.id = "C", .function = 9, .calcType = 4, .formula = k.formula});
    for (size_t i = 0; i < k.lines.size(); ++i)
      Line(10, "L" + std::to_string(i),
           {{"A", k.lines[i].first}, {"B", k.lines[i].second}, {"C", 7, 2, 0}});
    // A second row with a division by zero: still one warning in the run.
    Line(20, "L0", {{"A", 1000}, {"B", 0}, {"C", 7, 2, 0}});
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    if (k.locale != nullptr && std::setlocale(LC_ALL, k.locale) == nullptr) {
      ADD_FAILURE() << k.locale << " is not installed (scripts/setup.sh generates it)";
      continue;
    }
    const host::Status s = CalcColumns(v_, db_, cat_, RowScope(10));
    host::Status s2 = 0;
    if (!k.stops) s2 = CalcColumns(v_, db_, cat_, RowScope(20));
    std::setlocale(LC_ALL, saved.c_str());
    for (size_t i = 0; i < k.expected.size(); ++i)
      EXPECT_EQ(Read(10, "L" + std::to_string(i), "C").amount, k.expected[i]) << i;
    const std::vector<std::string> errors = Messages(3);
    if (k.stops) {
      EXPECT_EQ(s, host::VIEW_CHECK_FAILED);
      ASSERT_EQ(errors.size(), 1u);
      EXPECT_NE(errors[0].find("C of column set TEST"), std::string::npos) << errors[0];
      EXPECT_NE(errors[0].find(k.formula), std::string::npos) << errors[0];
      continue;
    }
    EXPECT_TRUE(errors.empty()) << ::testing::PrintToString(errors);
    EXPECT_FALSE(host::isError(s));
    EXPECT_FALSE(host::isError(s2));
    EXPECT_EQ(host::mergeStatus(s, s2), k.warnings > 0 ? host::VIEW_WARNING : 0);
    const std::vector<std::string> warnings = Messages(2);
    EXPECT_EQ(static_cast<int>(warnings.size()), k.warnings) << ::testing::PrintToString(warnings);
    for (const std::string& w : warnings)
      EXPECT_NE(w.find("C of column set TEST"), std::string::npos) << w;
    EXPECT_EQ(Read(20, "L0", "C").amount, k.second);
  }
}

// Codes that are no column are refused before any SQL is made of them.
TEST_F(CalcTest, MalformedColumnCodesStopTheRun) {
  struct Case {
    const char* name;
    std::vector<ColSpec> cols;
    const char* topo;
    const char* named;
  };
  const Case cases[] = {
      {"COLID", {{.id = "A"}, {.id = "a"}}, "", "\"a\" of column set TEST"},
      {"operand", {{.id = "A"}, {.id = "B", .function = 9, .cols = {"A", "1X"}}}, "A,B", "\"1X\""},
      {"range end",
       {{.id = "A"}, {.id = "B", .function = 9, .calcType = 1, .from = "A", .to = "Z9"}},
       "A,B",
       "\"Z9\""},
      {"percentage",
       {{.id = "A"}, {.id = "B", .function = 9, .calcType = 2, .per1 = "a", .per2 = "A"}},
       "A,B",
       "\"a\""},
      {"order entry", {{.id = "A"}, {.id = "B", .function = 9, .cols = {"A"}}}, "A,zz,B", "\"zz\""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ASSERT_EQ(db_.EmptyTable("QXCOLD"), 0);
    ASSERT_EQ(db_.EmptyTable("QXLINE"), 0);
    Header(k.topo);
    for (const ColSpec& c : k.cols) Column(c);
    Line(10, "L", {{"A", 1000}, {"B", 7}});
    EXPECT_EQ(CalcColumns(v_, db_, cat_, RowScope(10)), host::VIEW_CHECK_FAILED);
    const std::vector<std::string> errors = Messages(3);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(k.named), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("TEST"), std::string::npos) << errors[0];
    EXPECT_EQ(Read(10, "L", "B").amount, 7);
  }
}

// --- rows, percentages and totals ---------------------------------------------------------

// Sales and cost of sales by two accounts each, Gross Profit = Sales -
// Cost, a base row on Sales; columns A, B from the ledger, C the margin
// formula, D A as a percentage of the base row, E A as a percentage of B.
// Gross Profit's margin is the ratio of its own cells, and every group
// total of C is the ratio of the totals, never a sum of ratios.
TEST_F(CalcTest, RatioFormulaOnCalculatedRowAndGroupTotals) {
  Ledger({"A", "B"});
  Column({.id = "C", .function = 9, .calcType = 4, .formula = "{COLA} / {COLB} * 100"});
  Column({.id = "D", .function = 9, .calcType = 3, .per1 = "A"});
  Column({.id = "E", .function = 9, .calcType = 2, .per1 = "A", .per2 = "B"});
  Row({.seq = 5, .id = "R05", .type = 6, .base = "R10"});
  Row({.seq = 10, .id = "R10"});
  Row({.seq = 20, .id = "R20"});
  Row({.seq = 30, .id = "R30", .type = 1, .rows = {"R10", "R20"}, .ops = {0, 1}});
  const struct {
    int32_t row;
    const char* acct;
    int64_t a, b;
  } accounts[] = {{10, "4000-10", 600000, 1500000},
                  {10, "4000-20", 400000, 800000},
                  {20, "5000-10", 360000, 900000},
                  {20, "5000-20", 240000, 700000}};
  for (const auto& x : accounts) Line(x.row, x.acct, {{"A", x.a}, {"B", x.b}});
  Line(30, "", {}, 1);
  ASSERT_EQ(CalcColumns(v_, db_, cat_, RowScope(10)), 0);
  ASSERT_EQ(CalcColumns(v_, db_, cat_, RowScope(20)), 0);
  ASSERT_EQ(CalcRows(v_, db_, cat_, scope_), 0) << ::testing::PrintToString(Messages(3));
  ASSERT_EQ(CalcPercentages(v_, db_, cat_, scope_), 0);
  ASSERT_EQ(CalcTotals(v_, db_, cat_, scope_), 0);

  std::map<int32_t, std::pair<int64_t, int64_t>> rowSum;
  for (const auto& x : accounts) {
    rowSum[x.row].first += x.a;
    rowSum[x.row].second += x.b;
  }
  rowSum[30] = {rowSum[10].first - rowSum[20].first, rowSum[10].second - rowSum[20].second};
  const int64_t base = rowSum[10].first;
  auto ratio = [](int64_t a, int64_t b) { return Th(a / 1000.0 / (b / 1000.0) * 100); };
  for (const auto& x : accounts) {
    SCOPED_TRACE(x.acct);
    EXPECT_EQ(Read(x.row, x.acct, "C").amount, ratio(x.a, x.b));
    EXPECT_EQ(Read(x.row, x.acct, "D").amount, Pct(x.a, base));
    EXPECT_EQ(Read(x.row, x.acct, "E").amount, Pct(x.a, x.b));
    EXPECT_EQ(Read(x.row, x.acct, "E").type, 1);
  }
  const auto [gpA, gpB] = rowSum[30];
  EXPECT_EQ(Read(30, "", "A").amount, gpA);
  EXPECT_EQ(Read(30, "", "B").amount, gpB);
  EXPECT_EQ(Read(30, "", "C").amount, ratio(gpA, gpB));
  EXPECT_EQ(Read(30, "", "D").amount, Pct(gpA, base));
  EXPECT_EQ(Read(30, "", "E").amount, Pct(gpA, gpB));
  EXPECT_EQ(Read(30, "", "A").decimals, 2);
  for (int32_t row : {10, 20, 30}) {
    SCOPED_TRACE(row);
    const auto [a, b] = rowSum[row];
    const std::string g = GroupBy(1, row);
    EXPECT_EQ(Total(g, "A"), a);
    EXPECT_EQ(Total(g, "B"), b);
    EXPECT_EQ(Total(g, "C"), ratio(a, b));
    EXPECT_EQ(Total(g, "D"), Pct(a, base));
    EXPECT_EQ(Total(g, "E"), Pct(a, b));
  }
  EXPECT_EQ(Count("SELECT COUNT(*) FROM QXTTLS"), 3);
  // A second pass updates the totals instead of adding records.
  ASSERT_EQ(CalcTotals(v_, db_, cat_, scope_), 0);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM QXTTLS"), 3);
  EXPECT_EQ(Total(GroupBy(1, 30), "C"), ratio(gpA, gpB));
}

// Rows before the first base row get no percentage of it; a base row whose
// column sums to zero leaves the percentages at 0; a blank BASEROW ends
// them. Totals of two groups of one row.
TEST_F(CalcTest, PercentagesOfTheBaseRowAndGroups) {
  Ledger({"A"});
  Column({.id = "D", .function = 9, .calcType = 3, .per1 = "A"});
  Row({.seq = 10, .id = "R10"});
  Row({.seq = 20, .id = "R20"});
  Row({.seq = 25, .id = "B1", .type = 6, .base = "R20"});
  Row({.seq = 30, .id = "R30"});
  Row({.seq = 35, .id = "B2", .type = 6, .base = "R40"});
  Row({.seq = 40, .id = "R40"});
  Row({.seq = 45, .id = "B3", .type = 6, .base = ""});
  Row({.seq = 50, .id = "R50"});
  Line(10, "1", {{"A", 100000}});
  Line(20, "1", {{"A", 300000}}, 0, kOrg, "G20A");
  Line(20, "2", {{"A", 500000}}, 0, kOrg, "G20B");
  Line(20, "3", {{"A", 200000}}, 0, kOrg, "G20B");
  Line(30, "1", {{"A", 250000}});
  Line(40, "1", {{"A", 70000}});
  Line(40, "2", {{"A", -70000}});
  Line(50, "1", {{"A", 90000}});
  ASSERT_EQ(CalcPercentages(v_, db_, cat_, scope_), 0);
  ASSERT_EQ(CalcTotals(v_, db_, cat_, scope_), 0);
  const int64_t base = 300000 + 500000 + 200000;
  EXPECT_EQ(Read(10, "1", "D").amount, 0);
  EXPECT_EQ(Read(30, "1", "D").amount, Pct(250000, base));
  EXPECT_EQ(Read(30, "1", "D").type, 1);
  EXPECT_EQ(Read(40, "1", "D").amount, 0);  // R40 sums to zero
  EXPECT_EQ(Read(50, "1", "D").amount, 0);  // after a blank base row
  EXPECT_EQ(Total("G20A", "A"), 300000);
  EXPECT_EQ(Total("G20B", "A"), 700000);
  EXPECT_EQ(Total(GroupBy(1, 30), "D"), Pct(250000, base));
  EXPECT_EQ(Total(GroupBy(1, 10), "D"), 0);
}

// Calculated rows listed before the rows they use, a range over
// calculated rows and a formula row.
TEST_F(CalcTest, RowsOutOfDependencyOrder) {
  Ledger({"A", "B"});
  Column({.id = "C", .function = 9, .calcType = 4, .formula = "{COLA} / {COLB} * 100"});
  Row({.seq = 10, .id = "R10"});
  Row({.seq = 20, .id = "R20"});
  Row({.seq = 30, .id = "D", .type = 1, .rows = {"CC", "R20"}, .ops = {0, 1}});  // D = C - R20
  Row({.seq = 40, .id = "CC", .type = 1, .rows = {"R10", "R20", "R10"}});        // R10 + R20 + R10
  Row({.seq = 50, .id = "T", .type = 1, .calcType = 1, .from = "R10", .to = "CC"});
  Row({.seq = 5, .id = "F", .type = 1, .calcType = 2, .formula = "{ROWT} - 2*{ROWD}"});
  Line(10, "1", {{"A", 100000}, {"B", 400000}});
  Line(10, "2", {{"A", 50000}, {"B", 100000}});
  Line(20, "1", {{"A", -30000}, {"B", 200000}});
  for (int32_t r : {5, 30, 40, 50}) Line(r, "", {}, 1);
  ASSERT_EQ(CalcColumns(v_, db_, cat_, RowScope(10)), 0);
  ASSERT_EQ(CalcColumns(v_, db_, cat_, RowScope(20)), 0);
  ASSERT_EQ(CalcRows(v_, db_, cat_, scope_), 0) << ::testing::PrintToString(Messages(3));
  for (const char* col : {"A", "B"}) {
    SCOPED_TRACE(col);
    const bool a = *col == 'A';
    const int64_t r10 = a ? 150000 : 500000, r20 = a ? -30000 : 200000;
    const int64_t cc = 2 * r10 + r20, d = cc - r20;
    const int64_t t = r10 + r20 + d + cc;  // rows 10 to 40 in line order
    EXPECT_EQ(Read(40, "", col).amount, cc);
    EXPECT_EQ(Read(30, "", col).amount, d);
    EXPECT_EQ(Read(50, "", col).amount, t);
    EXPECT_EQ(Read(5, "", col).amount, t - 2 * d);
  }
  // Every calculated row's margin is its own ratio.
  const int64_t a40 = Read(40, "", "A").amount, b40 = Read(40, "", "B").amount;
  EXPECT_EQ(Read(40, "", "C").amount, Th(a40 / 1000.0 / (b40 / 1000.0) * 100));
  EXPECT_TRUE(Messages(2).empty());
}

TEST_F(CalcTest, CircularRowsStopWithTheMessage) {
  Ledger({"A"});
  Row({.seq = 10, .id = "R10"});
  Row({.seq = 20, .id = "X", .type = 1, .rows = {"R10", "Y"}});
  Row({.seq = 30, .id = "Y", .type = 1, .rows = {"X"}});
  Row({.seq = 40, .id = "Z", .type = 1, .rows = {"R10"}});
  Line(10, "1", {{"A", 1000}});
  for (int32_t r : {20, 30, 40}) Line(r, "", {{"A", 7}}, 1);
  EXPECT_EQ(CalcRows(v_, db_, cat_, scope_), 1);
  const std::vector<std::string> errors = Messages(3);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], QxText(2120));
  EXPECT_EQ(errors[0],
            "Invalid Input. There are one or more circular references where a calculation refers "
            "to it's own row either directly or indirectly.");
  for (int32_t r : {20, 30, 40}) EXPECT_EQ(Read(r, "", "A").amount, 7) << r;
}

// A range whose end names no row is not calculated and said so once a
// run; the other rows are calculated and nothing is taken for a circle.
TEST_F(CalcTest, RangeEndNamingNoRowIsLeftOut) {
  Ledger({"A"});
  Row({.seq = 10, .id = "R10"});
  Row({.seq = 20, .id = "R20"});
  Row({.seq = 30, .id = "BAD", .type = 1, .calcType = 1, .from = "R10", .to = "R99"});
  Row({.seq = 40, .id = "OK", .type = 1, .calcType = 1, .from = "R10", .to = "R20"});
  Row({.seq = 50, .id = "USES", .type = 1, .rows = {"BAD", "OK"}});
  Line(10, "1", {{"A", 1000}});
  Line(20, "1", {{"A", 2500}});
  for (int32_t r : {30, 40, 50}) Line(r, "", {}, 1);
  EXPECT_EQ(CalcRows(v_, db_, cat_, scope_), host::VIEW_WARNING);
  EXPECT_EQ(CalcRows(v_, db_, cat_, scope_), 0);  // said once a run
  EXPECT_TRUE(Messages(3).empty());
  const std::vector<std::string> warnings = Messages(2);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("row BAD is not calculated"), std::string::npos) << warnings[0];
  EXPECT_NE(warnings[0].find("R99"), std::string::npos) << warnings[0];
  EXPECT_EQ(Read(30, "", "A").amount, 0);
  EXPECT_EQ(Read(40, "", "A").amount, 3500);
  EXPECT_EQ(Read(50, "", "A").amount, 3500);
}

// 250 fiscal rows and calculated rows before and after them: no limit.
TEST_F(CalcTest, MoreThanTwoHundredRows) {
  Ledger({"A"});
  int64_t all = 0;
  for (int i = 1; i <= 250; ++i) {
    Row({.seq = 10 * i, .id = "R" + std::to_string(i)});
    Line(10 * i, "1", {{"A", 1000 * i}});
    all += 1000 * i;
  }
  Row({.seq = 5, .id = "FIRST", .type = 1, .rows = {"R240", "LAST"}, .ops = {0, 1}});
  Row({.seq = 2510, .id = "LAST", .type = 1, .calcType = 1, .from = "R1", .to = "R250"});
  Row({.seq = 2520, .id = "F", .type = 1, .calcType = 2, .formula = "{ROWR250} * 2"});
  for (int32_t r : {5, 2510, 2520}) Line(r, "", {}, 1);
  ASSERT_EQ(CalcRows(v_, db_, cat_, scope_), 0) << ::testing::PrintToString(Messages(3));
  EXPECT_EQ(Read(2510, "", "A").amount, all);
  EXPECT_EQ(Read(5, "", "A").amount, 240000 - all);
  EXPECT_EQ(Read(2520, "", "A").amount, 500000);
}

// In a consolidation only the last company's calculated-row line is
// written, with the sum over every company; the group total carries it.
TEST_F(CalcTest, ConsolidatedRowWritesOneCompanysLine) {
  Ledger({"A"});
  Column({.id = "B", .function = 9, .calcType = 4, .formula = "{COLA} / {COLA} * 100"});
  Row({.seq = 10, .id = "R10"});
  Row({.seq = 20, .id = "GP", .type = 1, .rows = {"R10"}});
  Row({.seq = 30, .id = "T", .type = 2});
  Line(10, "1", {{"A", 1000}}, 0, "SAMINC");
  Line(10, "1", {{"A", 2500}}, 0, "SAMLTD");
  Line(20, "", {{"B", 7}}, 1, "SAMINC");
  Line(20, "", {{"B", 7}}, 1, "SAMLTD");
  Line(30, "", {{"B", 7}}, 2, "SAMINC");
  CalcScope s = scope_;
  s.orgId = "SAMLTD";
  ASSERT_EQ(CalcRows(v_, db_, cat_, s), 0);
  ASSERT_EQ(CalcTotals(v_, db_, cat_, s), 0);
  EXPECT_EQ(Read(20, "", "A", "SAMLTD").amount, 3500);
  EXPECT_EQ(Read(20, "", "A", "SAMINC").amount, 0);
  EXPECT_EQ(Total(GroupBy(1, 20), "A"), 3500);
  EXPECT_EQ(Read(20, "", "B", "SAMLTD").amount, 100000);
  EXPECT_EQ(Read(20, "", "B", "SAMINC").amount, 7);
  EXPECT_EQ(Total(GroupBy(1, 20), "B"), 100000);  // the formula on the totals
  // The columns of the whole section after the pass: every account line,
  // the written calculated-row line; never the other company's empty one
  // (0 / 0 there would be no number) nor a text line.
  s.rowSeq = 0;
  EXPECT_EQ(CalcColumns(v_, db_, cat_, s), 0);
  EXPECT_TRUE(Messages(2).empty());
  EXPECT_EQ(Read(10, "1", "B", "SAMINC").amount, 100000);
  EXPECT_EQ(Read(10, "1", "B", "SAMLTD").amount, 100000);
  EXPECT_EQ(Read(20, "", "B", "SAMLTD").amount, 100000);
  EXPECT_EQ(Read(20, "", "B", "SAMINC").amount, 7);
  EXPECT_EQ(Read(30, "", "B", "SAMINC").amount, 7);
}

// --- row sums -------------------------------------------------------------------------------

// A description row, two account rows of three accounts, a calculated row
// holding an amount already; column A, and B with its own types.
TEST_F(CalcTest, TotalRowsTable) {
  Line(10, "", {}, 2);
  Line(20, "3", {{"A", 3000, 2, 0}, {"B", 30000, 2, 1}});
  Line(20, "1", {{"A", 1000, 2, 0}, {"B", 10000, 2, 2}});
  Line(20, "2", {{"A", 2000, 2, 0}, {"B", 20000, 2, 2}});
  Line(30, "4", {{"A", 4000, 0, 2}});
  Line(30, "5", {{"A", 5000, 0, 2}});
  Line(30, "6", {{"A", 6000, 0, 1}});
  Line(40, "", {{"A", 100000, 3, 0}}, 1);
  struct Case {
    const char* name;
    int32_t from, to;
    int column;
    int64_t amount;
    int16_t type;
    int16_t decimals;
    bool read;
  };
  const Case cases[] = {
      {"first after last", 30, 20, 1, 0, 7, 9, false},
      {"description and two account rows", 10, 30, 1, 21000, 1, 2, true},
      {"range holding a calculated row", 10, 40, 1, 121000, 0, 3, true},
      {"column B", 20, 20, 2, 60000, 1, 2, true},
      {"no line in the range", 50, 90, 1, 0, 7, 9, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    std::vector<ColumnSum> sums(1);
    sums[0].column = k.column;
    sums[0].type = 7;
    sums[0].decimals = 9;
    ASSERT_EQ(TotalRows(v_, db_, cat_, 1, k.from, k.to, &sums), 0);
    int64_t x = -1;
    ASSERT_EQ(host::decToScaled64(sums[0].amount, 10, &x), 0);
    EXPECT_EQ(x, k.amount);
    EXPECT_EQ(sums[0].type, k.type);
    EXPECT_EQ(sums[0].read, k.read);
    if (k.read) {
      EXPECT_EQ(sums[0].decimals, k.decimals);
    } else {
      EXPECT_EQ(sums[0].decimals, 9);
    }
  }
  // AddRow: one row, subtracting; row 0 adds nothing; a column outside A..CU.
  std::vector<ColumnSum> sums(2);
  sums[0].column = 1;
  sums[1].column = 2;
  ASSERT_EQ(AddRow(v_, db_, cat_, 1, 20, true, &sums), 0);
  ASSERT_EQ(AddRow(v_, db_, cat_, 1, 0, false, &sums), 0);
  int64_t a = 0, b = 0;
  ASSERT_EQ(host::decToScaled64(sums[0].amount, 10, &a), 0);
  ASSERT_EQ(host::decToScaled64(sums[1].amount, 10, &b), 0);
  EXPECT_EQ(a, -6000);
  EXPECT_EQ(b, -60000);
  sums[0].column = 100;
  EXPECT_EQ(AddRow(v_, db_, cat_, 1, 20, false, &sums), host::HOST_BAD_ARGUMENT);
}

TEST_F(CalcTest, SumsThatOverflowStopTheRun) {
  const int64_t big = 6000000000000000000;  // 6e15 with three decimals: 19 digits
  Line(10, "1", {{"A", big}});
  Line(10, "2", {{"A", big}});
  Line(20, "1", {{"A", -big}});
  for (bool range : {false, true}) {
    SCOPED_TRACE(range);
    std::vector<ColumnSum> sums(1);
    sums[0].column = 1;
    const host::Status s = range ? TotalRows(v_, db_, cat_, 1, 10, 10, &sums)
                                 : AddRow(v_, db_, cat_, 1, 10, false, &sums);
    EXPECT_EQ(s, host::HOST_OVERFLOW);
    const std::vector<std::string> errors = Messages(3);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("column A"), std::string::npos) << errors[0];
  }
  // Subtracting the negative row overflows the same way.
  std::vector<ColumnSum> sums(1);
  sums[0].column = 1;
  ASSERT_EQ(host::decFromScaled(sums[0].amount, 10, big), 0);
  EXPECT_EQ(AddRow(v_, db_, cat_, 1, 20, true, &sums), host::HOST_OVERFLOW);
  // And a calculated row over them stops the row pass.
  Ledger({"A"});
  Row({.seq = 10, .id = "R10"});
  Row({.seq = 30, .id = "T", .type = 1, .rows = {"R10"}});
  Line(30, "", {}, 1);
  TakeMessages();
  EXPECT_EQ(CalcRows(v_, db_, cat_, scope_), host::HOST_OVERFLOW);
  EXPECT_EQ(Messages(3).size(), 1u);
}

TEST_F(CalcTest, GetRowSeq) {
  Row({.seq = 10, .id = "R10"});
  Row({.seq = 20, .id = "R 20"});
  struct Case {
    const char* id;
    int32_t seq;
  } cases[] = {{"R10", 10}, {"R10   ", 10}, {"R 20", 20}, {"", 0},
               {"NOPE", 0}, {"R1", 0},      {"r10", 0},   {"R10R10R10R10R10", 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.id);
    int32_t seq = 99;  // a previous answer never stays
    ASSERT_EQ(GetRowSeq(db_, k.id, &seq), 0);
    EXPECT_EQ(seq, k.seq);
  }
}

// A failing prepare, step or bind of the work database, staged at every
// call a calculation step makes in turn, stops the step with an error
// status and the database's message: never a crash, never a warning or a
// silent success. The sweep ends at the first position past the step's
// last call, where the step must come out right. One table row per step;
// together they reach every statement of the line cells, the totals and
// the row and column sets the calculations read and write.
TEST_F(CalcTest, EveryFailingStepOrBindStopsTheCalculation) {
  // Ledger columns A and B; E = A + B; P = A as a percentage of B; D = A
  // as a percentage of the base row R10. R20 is the calculated row R10.
  const auto fill = [&] {
    for (const char* t : {"QXCOLD", "QXLINE", "QXROWD", "QXTTLS"}) ASSERT_EQ(db_.EmptyTable(t), 0);
    Ledger({"A", "B"});
    Column({.id = "E", .function = 9, .cols = {"A", "B"}});
    Column({.id = "P", .function = 9, .calcType = 2, .per1 = "A", .per2 = "B"});
    Column({.id = "D", .function = 9, .calcType = 3, .per1 = "A"});
    Row({.seq = 5, .id = "B", .type = 6, .base = "R10"});
    Row({.seq = 10, .id = "R10"});
    Row({.seq = 20, .id = "R20", .type = 1, .rows = {"R10"}});
    Line(10, "ACCT1", {{"A", 1500, 2, 0}, {"B", 250, 2, 0}});
    Line(10, "ACCT2", {{"A", 700, 2, 0}, {"B", 300, 2, 0}});
    Line(20, "", {}, 1);
  };
  int32_t seq = 0;
  struct Case {
    const char* step;
    std::function<host::Status()> run;
    std::function<void()> check;  // the step's result once no fault fires
  };
  const Case cases[] = {
      {"CalcColumns of one row", [&] { return CalcColumns(v_, db_, cat_, RowScope(10)); },
       [&] {
         EXPECT_EQ(Read(10, "ACCT1", "E").amount, 1750);
         EXPECT_EQ(Read(10, "ACCT2", "E").amount, 1000);
       }},
      {"CalcColumns of every row", [&] { return CalcColumns(v_, db_, cat_, scope_); },
       [&] { EXPECT_EQ(Read(10, "ACCT2", "E").amount, 1000); }},
      {"CalcRows", [&] { return CalcRows(v_, db_, cat_, scope_); },
       [&] {
         EXPECT_EQ(Read(20, "", "A").amount, 2200);
         EXPECT_EQ(Read(20, "", "E").amount, 2750);
       }},
      {"CalcPercentages", [&] { return CalcPercentages(v_, db_, cat_, scope_); },
       [&] {
         EXPECT_EQ(Read(10, "ACCT1", "P").amount, Pct(1500, 250));
         EXPECT_EQ(Read(10, "ACCT2", "D").amount, Pct(700, 2200));
       }},
      {"CalcTotals", [&] { return CalcTotals(v_, db_, cat_, scope_); },
       [&] {
         EXPECT_EQ(Total(GroupBy(1, 10), "B"), 550);
         EXPECT_EQ(Total(GroupBy(1, 10), "P"), Pct(2200, 550));
       }},
      {"GetRowSeq", [&] { return GetRowSeq(db_, "R20", &seq); }, [&] { EXPECT_EQ(seq, 20); }},
  };
  for (const Case& k : cases) {
    work::testing::SweepFaults(
        k.step, 200,
        [&] {
          fill();
          seq = 0;
          Messages(3);
        },
        k.run,
        [&](host::Status s) {
          const std::vector<std::string> errors = Messages(3);
          EXPECT_TRUE(host::isError(s)) << s;
          ASSERT_FALSE(errors.empty());
          EXPECT_NE(errors.back().find("SQL"), std::string::npos) << errors.back();
        },
        [&](host::Status s) {
          const std::vector<std::string> errors = Messages(3);
          ASSERT_EQ(s, 0) << ::testing::PrintToString(errors);
          EXPECT_TRUE(errors.empty()) << ::testing::PrintToString(errors);
          k.check();
        });
  }
}

}  // namespace
}  // namespace qxgen
