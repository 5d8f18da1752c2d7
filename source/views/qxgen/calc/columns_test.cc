// The column calculations of QX0900 (CalcColumns) on work tables the
// tests fill themselves: every kind of calculation, formulas, operands
// outside the set or not printing, malformed column codes.
#include <gtest/gtest.h>

#include "calc/calc_testing.h"

namespace qxgen {
namespace {

using namespace calc_testing;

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
    run_.defs.colh = DefinitionRecord{};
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
    ASSERT_EQ(CalcColumns(run_, company_, 10), 0) << ::testing::PrintToString(Messages(3));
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
    ASSERT_EQ(CalcColumnsAfterPass(run_, company_, 10, pass), 0)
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
  EXPECT_EQ(CalcColumnsAfterPass(run_, company_, 0, AccountRowPass{}), host::HOST_BAD_ARGUMENT);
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
    const host::Status s = pass == 0   ? CalcColumns(run_, company_, 10)
                           : pass == 1 ? CalcColumns(run_, company_)
                                       : CalcPercentages(run_, company_);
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
    company_.fiscPeriod = static_cast<int16_t>(k.period);
    Ledger({"A"});
    Column({.id = "B",
            .function = k.function,
            .printCtrl = k.printCtrl,
            .fieldName = k.fieldName,
            .fieldHash = k.fieldHash});
    Column({.id = "C", .function = 9, .cols = {"A", "B"}, .swIncNonP = 0});
    Column({.id = "D", .function = 9, .cols = {"A", "B"}});
    Line(10, "1", {{"A", 1000}, {"B", 200}});
    ASSERT_EQ(CalcColumns(run_, company_, 10), 0) << ::testing::PrintToString(Messages(3));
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
    const char* reason = nullptr;  // in the message of a formula that stops the run
  };
  // A formula that fills FORMULA1 to its last character and does not
  // compile (its brackets do not match): a broken formula, refused in the
  // compiler's words, not a cut one (a longer text stored there is refused
  // when its record is read).
  std::string full = "({COLA}";
  while (full.size() < 250) full += " + {COLB}";
  full.resize(250);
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
      {"filling FORMULA1, broken",
       full.c_str(),
       {{10000, 4000}},
       {7},
       7,
       0,
       true,
       nullptr,
       "(ERR005 - Mismatched brackets: ')'): "},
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
    run_.defs.calcWarned.clear();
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
    const host::Status s = CalcColumns(run_, company_, 10);
    host::Status s2 = 0;
    if (!k.stops) s2 = CalcColumns(run_, company_, 20);
    std::setlocale(LC_ALL, saved.c_str());
    for (size_t i = 0; i < k.expected.size(); ++i)
      EXPECT_EQ(Read(10, "L" + std::to_string(i), "C").amount, k.expected[i]) << i;
    const std::vector<std::string> errors = Messages(3);
    if (k.stops) {
      EXPECT_EQ(s, host::VIEW_CHECK_FAILED);
      ASSERT_EQ(errors.size(), 1u);
      EXPECT_NE(errors[0].find("C of column set TEST"), std::string::npos) << errors[0];
      EXPECT_NE(errors[0].find(k.formula), std::string::npos) << errors[0];
      if (k.reason != nullptr) {
        EXPECT_NE(errors[0].find(k.reason), std::string::npos) << errors[0];
      }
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
    EXPECT_EQ(CalcColumns(run_, company_, 10), host::VIEW_CHECK_FAILED);
    const std::vector<std::string> errors = Messages(3);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(k.named), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("TEST"), std::string::npos) << errors[0];
    EXPECT_EQ(Read(10, "L", "B").amount, 7);
  }
}

}  // namespace
}  // namespace qxgen
