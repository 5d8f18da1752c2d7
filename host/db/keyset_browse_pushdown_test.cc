// Filters pushed down to SQL find what the same filters find record by
// record: values of every kind, long chains of AND and OR, repeated
// constants and wide OR lists, and nesting deeper than the SQL engine's
// parser takes, in browses, counts and deletes.
#include <algorithm>
#include <random>
#include <set>

#include "filter_sql.h"
#include "keyset_browse_testing.h"

namespace host::dbtest {
namespace {

// The records of the 300 that the chain and nesting tests put (record
// "R/i" holds I16 i - 150) which hold one of the I16 `values`, in order.
V RecordsHolding(const std::set<int>& values) {
  V out;
  for (int i = 0; i < 300; ++i)
    if (values.count(i - 150)) out.push_back("R/" + std::to_string(i));
  std::sort(out.begin(), out.end());
  return out;
}

TEST_F(BrowseTest, PushDownGivesTheSameRecordsAsEvaluation) {
  // A table of mixed values: texts with blanks, case, Latin-1 and LIKE
  // metacharacters; negative, zero and large numbers; empty fields.
  const char* descrs[] = {"",       "alpha",     "Alpha", "alpha beta", "al%pha",
                          "al_pha", "\xe9t\xe9", "zz",    "a",          "ALPHA   x"};
  std::mt19937 rng(42);
  for (int i = 0; i < 300; ++i) {
    std::vector<uint8_t> r =
        blank(i % 7 == 0 ? "" : std::string(1, static_cast<char>('A' + i % 5)).c_str(), i);
    setText(r, Mixed::GROUPID, i % 3 == 0 ? "" : (i % 3 == 1 ? "G1" : "G2"));
    setText(r, Mixed::DESCR, descrs[rng() % 10]);
    setInt(r, Mixed::I16, static_cast<int16_t>(static_cast<int>(rng() % 200) - 100));
    setInt(r, Mixed::I64, static_cast<int64_t>(rng()) * (i % 2 ? -1 : 1) * 100000);
    const FieldEntry& a = mixed_.f(Mixed::AMOUNT);
    ASSERT_EQ(decFromInt64(&r[a.offset], a.wLength, 2, static_cast<int64_t>(rng() % 2001) - 1000),
              0);
    const FieldEntry& d = mixed_.f(Mixed::DATE);
    ASSERT_EQ(decFromInt64(&d.offset[r.data()], d.wLength, 0, i % 4 ? 20240101 + i % 28 : 0), 0);
    double real = (static_cast<int>(rng() % 100) - 50) / 4.0;
    memcpy(&r[mixed_.f(Mixed::REAL).offset], &real, 8);
    ASSERT_EQ(tblInsert(link_, h_, r.data(), r.size()), 0);
  }
  const char* filters[] = {
      "GROUPID = \"\"",
      "GROUPID != \"\" AND I16 < 0",
      "(GROUPID = G1 OR GROUPID = G2) AND NOT (I16 >= 10)",
      "DESCR LIKE \"al%\"",
      "DESCR LIKE \"al\\%%\"",
      "DESCR LIKE \"al_pha\"",
      "DESCR LIKE \"%pha\"",
      "DESCR LIKE \"\xe9%\"",
      "DESCR >= \"alpha\" AND DESCR < \"b\"",
      "DESCR = \"alpha\"",
      "DESCR = alpha",
      "DESCR <> \"\"",
      "AMOUNT > -2.5 AND AMOUNT <= 3",
      "AMOUNT = 0",
      "DATEV = 0 OR DATEV >= 20240115",
      "REALV < -1.25 OR REALV > 10",
      "I64 < 0",
      "CODE = \"\" OR (CODE >= B AND CODE <= C)",
      "NOT (CODE = A) AND NOT (DESCR LIKE \"%a%\")",
  };
  for (const char* f : filters) {
    V pushed = walk(0, 0, f);
    V evaluated = walk(0, kBrowseNoPushDown, f);
    EXPECT_EQ(pushed, evaluated) << f;
    V down = walk(1, kBrowseDescending, f);
    V downEval = walk(1, kBrowseDescending | kBrowseNoPushDown, f);
    EXPECT_EQ(down, downEval) << f;
    uint32_t n = 0;
    ASSERT_EQ(tblFilterCount(link_, h_, f, &n), 0) << f;
    EXPECT_EQ(n, pushed.size()) << f;
  }
  // The non-trivial filters select something and leave something out.
  EXPECT_GT(walk(0, 0, "DESCR LIKE \"al%\"").size(), 0u);
  EXPECT_LT(walk(0, 0, "DESCR LIKE \"al%\"").size(), 300u);
}

// Long chains of OR and AND, alone and nested, find with push-down what
// they find record by record, in a browse and in a count: the engine
// never sees an expression deeper than it takes.
TEST_F(BrowseTest, LongChainsAndDeepNestingFindWhatEvaluationFinds) {
  for (int i = 0; i < 300; ++i) put("R", i, "G1", static_cast<int16_t>(i - 150));
  const auto chain = [](int from, int count, const char* op, const char* join) {
    std::string f;
    for (int k = from; k < from + count; ++k)
      f += (f.empty() ? "" : join) + std::string("I16 ") + op + " " + std::to_string(k);
    return f;
  };
  std::set<int> upTo999, upTo3899, none, nested;
  for (int k = 0; k <= 999; ++k) upTo999.insert(k);
  for (int k = -100; k < 3900; ++k) upTo3899.insert(k);
  // Six levels, each 400 conditions OR-ed with the parenthesised level
  // below it.
  std::string deep = "I16 = 7";
  nested.insert(7);
  for (int level = 0; level < 6; ++level) {
    std::string siblings;
    for (int j = 0; j < 400; ++j) {
      const int v = 2 * ((level * 400 + j) % 250) - 250;  // even values only
      nested.insert(v);
      siblings += "I16 = " + std::to_string(v) + " OR ";
    }
    deep = siblings + "(" + deep + ")";
  }
  std::set<int> all;
  for (int k = -150; k < 150; ++k) all.insert(k);
  struct Case {
    const char* what;
    std::string filter;
    const std::set<int>* values;
  } const cases[] = {
      {"1,000 ORs", chain(0, 1000, "=", " OR "), &upTo999},
      {"3,999 ORs", chain(-100, 4000, "=", " OR "), &upTo3899},
      {"1,000 ANDs that keep every record", chain(1000, 1001, "!=", " AND "), &all},
      {"1,000 ANDs that keep none", chain(1000, 1000, "!=", " AND ") + " AND I16 = 999", &none},
      {"six levels of 400 ORs", deep, &nested},
  };
  for (const Case& c : cases) ASSERT_LE(c.filter.size(), 65535u) << c.what;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    V pushed = walk(0, 0, c.filter.c_str());
    V evaluated = walk(0, kBrowseNoPushDown, c.filter.c_str());
    std::sort(pushed.begin(), pushed.end());
    std::sort(evaluated.begin(), evaluated.end());
    EXPECT_EQ(pushed, evaluated);
    if (c.values != nullptr) {
      EXPECT_EQ(pushed, RecordsHolding(*c.values));
    }
    uint32_t n = 0;
    EXPECT_EQ(tblFilterCount(link_, h_, c.filter.c_str(), &n), 0);
    EXPECT_EQ(n, evaluated.size());
  }
  EXPECT_EQ(RecordsHolding(upTo999).size(), 150u);
  EXPECT_GT(RecordsHolding(nested).size(), 0u);
  EXPECT_LT(RecordsHolding(nested).size(), 300u);
}

// A filter's repeated constant is bound once, whatever field it stands
// for, and an OR list of more than a thousand conditions that are not all
// equalities on one field is written behind a unary plus, where the
// engine's planner (which weighs each kid of such a list against the
// whole WHERE text) does not look; a list of one field's equalities is
// left to the planner, which makes an IN of it. The same records are
// found as record by record: from the start and under a pinned prefix,
// both ways, in a count and in a delete.
TEST_F(BrowseTest, RepeatedConstantsAndWideOrListsFindWhatEvaluationFinds) {
  for (int i = 0; i < 300; ++i) put("R", i, i % 2 ? "G2" : "G1", static_cast<int16_t>(i - 150));
  // `count` conditions "I16 = 1000", "I16 = 1001", ... that no record
  // meets, OR-ed.
  const auto misses = [](int count) {
    std::string f;
    for (int k = 0; k < count; ++k) f += "I16 = " + std::to_string(1000 + k) + " OR ";
    return f;
  };
  std::string repeated;
  while (repeated.size() < 64000) repeated += "GROUPID = G9 OR ";
  std::set<int> oddOver100, low, lowOrZero, notLow, oddLow, fromMinus100, five;
  for (int x = -150; x < 150; ++x) {
    // Record "R/i" holds I16 i - 150 and group G2 where i is odd.
    const bool g2 = (x + 150) % 2 != 0;
    if (x > 100 && g2) oddOver100.insert(x);
    if (x < -140) low.insert(x), lowOrZero.insert(x);
    if (x < -140 && g2) oddLow.insert(x);
    if (x >= -140) notLow.insert(x);
    if (x >= -100) fromMinus100.insert(x);
  }
  lowOrZero.insert(0);
  five.insert(5);
  std::string equalities;
  for (int k = -100; k <= 900; ++k)
    equalities += (k > -100 ? " OR I16 = " : "I16 = ") + std::to_string(k);
  const std::string mixed1000 = misses(999) + "I16 < -140";
  const std::string mixed1001 = misses(1000) + "I16 < -140";
  struct Case {
    std::string what, filter;
    const std::set<int>* values;
    size_t params;  // distinct constants
    size_t plusses;
  } const cases[] = {
      {"4,000 repeats of one condition and another", repeated + "(I16 > 100 AND GROUPID != G1)",
       &oddOver100, 3, 1},
      {"1,001 equalities on one field", equalities, &fromMinus100, 1001, 0},
      {"1,000 conditions of two kinds", mixed1000, &low, 1000, 0},
      {"1,001 conditions of two kinds", mixed1001, &low, 1001, 1},
      {"the same in an OR", "I16 = 0 OR (" + mixed1001 + ")", &lowOrZero, 1002, 1},
      {"the same under NOT", "NOT (" + mixed1001 + ")", &notLow, 1001, 1},
      {"the same under AND", "GROUPID = G2 AND (" + mixed1001 + ")", &oddLow, 1002, 1},
      {"one value for three fields", "I16 = 5 OR I32 = 5 OR AMOUNT = 0.05", &five, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_LE(c.filter.size(), 65535u);
    FilterHolder f;
    ASSERT_EQ(tblCompileFilter(link_, h_, c.filter.c_str(), f.out(), nullptr), 0);
    std::string where;
    std::vector<db::SqlValue> params(1);  // a pinned value before the filter's own
    bool complete = false;
    ASSERT_EQ(db::filterToSql(
                  f.get(), [](int32_t id) { return "\"C" + std::to_string(id) + "\""; }, &where,
                  &params, &complete, db::kPinnedHeld),
              0);
    EXPECT_TRUE(complete);
    EXPECT_EQ(params.size(), 1 + c.params);
    size_t plusses = 0;
    for (size_t at = where.find("+("); at != std::string::npos; at = where.find("+(", at + 1))
      ++plusses;
    EXPECT_EQ(plusses, c.plusses);
    const V want = RecordsHolding(*c.values);
    std::vector<uint8_t> start = blank("R", 0);
    for (int prefix : {0, 1}) {
      for (uint16_t options : {uint16_t{0}, kBrowseDescending, kBrowseNoPushDown}) {
        V got = walk(0, options, c.filter.c_str(), prefix, start);
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, want) << "prefix " << prefix << " options " << options << ": "
                             << lastError();
      }
    }
    V byGroup = walk(1, 0, c.filter.c_str());
    std::sort(byGroup.begin(), byGroup.end());
    EXPECT_EQ(byGroup, want);
    uint32_t n = 0;
    EXPECT_EQ(tblFilterCount(link_, h_, c.filter.c_str(), &n), 0) << lastError();
    EXPECT_EQ(n, want.size());
    V left = leftAfterDelete(c.filter.c_str(), false);
    EXPECT_EQ(left.size(), 300 - want.size());
  }
  EXPECT_GT(oddOver100.size(), 0u);
  EXPECT_GT(oddLow.size(), 0u);
}

// Filters nested deeper than the SQL engine's parser takes (it overflows
// its stack at some thirty levels of parentheses, or some forty-five
// NOTs, when a filter is pushed down as written) still find with push-down
// what they find record by record: in a browse from the start and under a
// pinned prefix, in a count and in a delete.
TEST_F(BrowseTest, FiltersNestedDeeperThanTheEngineParsesFindWhatEvaluationFinds) {
  for (int i = 0; i < 300; ++i) put("R", i, "G1", static_cast<int16_t>(i - 150));
  // The value a level of nesting names: spread over the stored range.
  const auto value = [](int level) { return (level * 37) % 300 - 150; };
  // "I16 = v0 OR (I16 = v1 OR (... (I16 = vN)))": N levels of
  // parentheses, the values v0..vN.
  const auto ors = [&](int levels, std::set<int>* values) {
    std::string f = "I16 = " + std::to_string(value(levels));
    values->insert(value(levels));
    for (int k = levels - 1; k >= 0; --k) {
      f = "I16 = " + std::to_string(value(k)) + " OR (" + f + ")";
      values->insert(value(k));
    }
    return f;
  };
  // "I16 = v0 OR (I16 <> v1 AND (I16 = v2 OR (...)))": AND and OR in
  // turn; the values are those a record must hold, found level by level
  // from the inside out.
  const auto mixed = [&](int levels, std::set<int>* values) {
    std::string f = "I16 < 0";
    std::set<int> in;
    for (int x = -150; x < 150; ++x)
      if (x < 0) in.insert(x);
    for (int k = levels - 1; k >= 0; --k) {
      const int v = value(k);
      if (k % 2 == 0) {
        f = "I16 = " + std::to_string(v) + " OR (" + f + ")";
        in.insert(v);
      } else {
        f = "I16 <> " + std::to_string(v) + " AND (" + f + ")";
        in.erase(v);
      }
    }
    *values = in;
    return f;
  };
  // N NOTs before "I16 < 10".
  const auto nots = [](int count, std::set<int>* values) {
    std::string f;
    for (int k = 0; k < count; ++k) f += "NOT ";
    for (int x = -150; x < 150; ++x)
      if ((x < 10) == (count % 2 == 0)) values->insert(x);
    return f + "I16 < 10";
  };
  // "NOT (I16 = v0 OR NOT (I16 = v1 OR NOT (... I16 >= 100)))": a NOT and
  // a pair of parentheses a level.
  const auto notOrs = [&](int levels, std::set<int>* values) {
    std::string f = "I16 >= 100";
    std::set<int> in;
    for (int x = -150; x < 150; ++x)
      if (x >= 100) in.insert(x);
    for (int k = levels - 1; k >= 0; --k) {
      f = "NOT (I16 = " + std::to_string(value(k)) + " OR " + f + ")";
      std::set<int> out;
      for (int x = -150; x < 150; ++x)
        if (!(x == value(k) || in.count(x))) out.insert(x);
      in = out;
    }
    *values = in;
    return f;
  };
  struct Case {
    std::string what;
    std::string filter;
    std::set<int> values;
  };
  std::vector<Case> cases;
  const auto add = [&](const std::string& what, auto make, int n) {
    Case c{what + " " + std::to_string(n), "", {}};
    c.filter = make(n, &c.values);
    cases.push_back(std::move(c));
  };
  for (int n : {22, 29, 30, 31, 100, 200}) add("parentheses", ors, n);
  for (int n : {22, 30, 100, 199}) add("AND and OR in turn", mixed, n);
  for (int n : {44, 45, 46, 60, 199}) add("NOTs", nots, n);
  for (int n : {17, 18, 30, 99}) add("NOT and parentheses", notOrs, n);
  // A chain long enough to be written in blocks, with deep nesting in its
  // last block: 300 values no record holds, then 100 levels of
  // parentheses.
  const auto blocked = [&](int levels, std::set<int>* values) {
    std::string f;
    for (int k = 0; k < 300; ++k) f += "I16 = " + std::to_string(1000 + k) + " OR ";
    return f + "(" + ors(levels, values) + ")";
  };
  add("a long chain around parentheses", blocked, 100);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const V want = RecordsHolding(c.values);
    // Every case keeps some records and leaves some out.
    EXPECT_GT(want.size(), 0u);
    EXPECT_LT(want.size(), 300u);
    std::vector<uint8_t> start = blank("R", 0);
    for (int prefix : {0, 1}) {
      for (uint16_t options : {uint16_t{0}, kBrowseDescending, kBrowseNoPushDown}) {
        V got = walk(0, options, c.filter.c_str(), prefix, start);
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, want) << "prefix " << prefix << " options " << options << ": "
                             << lastError();
      }
    }
    V blocked = blocks(nullptr, c.filter.c_str(), true);
    std::sort(blocked.begin(), blocked.end());
    EXPECT_EQ(blocked, want);
    V compiled = walkCompiled(0, 0, c.filter.c_str());
    std::sort(compiled.begin(), compiled.end());
    EXPECT_EQ(compiled, want);
    uint32_t n = 0;
    EXPECT_EQ(tblFilterCount(link_, h_, c.filter.c_str(), &n), 0) << lastError();
    EXPECT_EQ(n, want.size());
    V left = leftAfterDelete(c.filter.c_str(), false);
    V kept;
    for (int i = 0; i < 300; ++i)
      if (!c.values.count(i - 150)) kept.push_back("R/" + std::to_string(i));
    std::sort(left.begin(), left.end());
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(left, kept);
  }
}

// What the engine's parser takes is written whole, as ever, the boundary
// lying where it overflows: one level less under a pinned prefix, whose
// "x = ?1 AND " holds two entries of its stack. A chain in blocks is
// written only where its last block fits as well, even when every kid of
// that block is relaxed to a "0" (the engine refused the text as too
// deep).
TEST_F(BrowseTest, FiltersTheEngineParsesAreWrittenWhole) {
  const auto ors = [](int levels, const char* leaf) {
    std::string f = leaf;
    for (int k = 0; k < levels; ++k) f = std::string(leaf) + " OR (" + f + ")";
    return f;
  };
  const auto nots = [](int count, const char* leaf) {
    std::string f;
    for (int k = 0; k < count; ++k) f += "NOT ";
    return f + leaf;
  };
  const char* const cmp = "I16 = 1";
  const char* const like = "DESCR LIKE \"a%\"";
  // "(I16 = 1 OR I16 > 1 OR ...)" of `count` conditions.
  const auto list = [](int count) {
    std::string f = "(I16 = 1";
    for (int k = 1; k < count; ++k) f += " OR I16 > 1";
    return f + ")";
  };
  // A chain written in blocks, whose later blocks stand deeper than its
  // first kid; and an OR list too wide for the engine's planner, written
  // behind a unary plus besides.
  const std::string blockedText = list(300), wideText = list(1001);
  const char* const blocked = blockedText.c_str();
  const char* const wide = wideText.c_str();
  // The one record matches every leaf: it is found unless an odd number of
  // NOTs stands before it.
  struct Case {
    std::string filter;
    bool whole;        // written whole at the start of the WHERE text
    bool wholePinned;  // written whole after a pinned prefix
    bool found;
  } const cases[] = {
      {ors(29, cmp), true, true, true},
      {ors(30, cmp), true, false, true},
      {ors(31, cmp), false, false, true},
      {nots(44, cmp), true, true, true},
      {nots(45, cmp), true, false, false},
      {nots(46, cmp), false, false, true},
      {ors(27, like), true, true, true},
      {ors(28, like), true, false, true},
      {ors(29, like), false, false, true},
      {nots(41, like), true, true, false},
      {nots(42, like), true, false, true},
      {nots(43, like), false, false, false},
      {nots(41, blocked), true, true, false},
      {nots(42, blocked), true, false, true},
      {nots(43, blocked), false, false, false},
      {nots(44, blocked), false, false, true},
      {nots(40, wide), true, true, true},
      {nots(41, wide), true, false, false},
      {nots(42, wide), false, false, true},
      {nots(43, wide), false, false, false},
      {"I16 = 1 AND DESCR LIKE \"a%\" OR NOT (I16 > 3)", true, true, true},
  };
  put("R", 1, "G1", 1, "ab");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.filter.substr(0, 40) + " ... " + std::to_string(c.filter.size()));
    FilterHolder f;
    ASSERT_EQ(tblCompileFilter(link_, h_, c.filter.c_str(), f.out(), nullptr), 0);
    for (bool pinned : {false, true}) {
      std::string where;
      std::vector<db::SqlValue> params;
      bool complete = false;
      ASSERT_EQ(db::filterToSql(
                    f.get(), [](int32_t) { return std::string("\"C\""); }, &where, &params,
                    &complete, pinned ? db::kPinnedHeld : 0),
                0);
      EXPECT_EQ(complete, pinned ? c.wholePinned : c.whole) << (pinned ? "pinned" : "");
    }
    // Either way the record is found, from the start and under its prefix.
    std::vector<uint8_t> start = blank("R", 0);
    const size_t want = c.found ? 1 : 0;
    EXPECT_EQ(walk(0, 0, c.filter.c_str()).size(), want) << lastError();
    EXPECT_EQ(walk(0, 0, c.filter.c_str(), 1, start).size(), want) << lastError();
  }
}

}  // namespace
}  // namespace host::dbtest
