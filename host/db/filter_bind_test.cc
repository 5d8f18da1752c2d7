// Carrying a compiled filter over to another field list (filterBind)
// gives exactly what compiling its rendered text against that list gives:
// the same tree, or the same error to the character; beyond what that text
// could hold (its length and nesting) it binds whole. The source list is a
// view's (exact-case names); the target a table's (names in any case,
// other numbers, other sizes and decimals, a field missing).
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "filter_tree.h"
#include "host/decimal.h"
#include "host/filter.h"
#include "host/table.h"

namespace host {
namespace {

struct Def {
  int32_t id;
  const char* name;
  uint16_t type, size, dec;
};

// The view: the names its filter texts use.
const Def kView[] = {
    {11, "ROWSETID", kTypeText, 12, 0},  {12, "SEQNO", kTypeInt32, 4, 0},
    {13, "AMOUNT", kTypeDecimal, 10, 2}, {14, "DATEV", kTypeDate, 5, 0},
    {15, "Descr", kTypeText, 30, 0},     {16, "RATE", kTypeReal, 8, 0},
    {17, "CODE", kTypeText, 6, 0},       {18, "GONE", kTypeInt16, 2, 0},
    {19, "KW", kTypeInt16, 2, 0},        {20, "SPACED", kTypeInt16, 2, 0},
    {21, "RUN", kTypeDecimal, 10, 2},
};

// The table: ROWSETID shorter, AMOUNT with three decimals, CODE a number,
// RUN without decimals, GONE absent; names matched in any case.
const Def kTable[] = {
    {1, "ROWSETID", kTypeText, 8, 0},   {2, "SEQNO", kTypeInt32, 4, 0},
    {3, "AMOUNT", kTypeDecimal, 10, 3}, {4, "DATEV", kTypeDate, 5, 0},
    {5, "DESCR", kTypeText, 30, 0},     {6, "RATE", kTypeReal, 8, 0},
    {7, "CODE", kTypeInt32, 4, 0},      {8, "AND", kTypeInt16, 2, 0},
    {9, "A B", kTypeInt16, 2, 0},       {10, "RUN", kTypeDecimal, 10, 0},
};

bool viewLookup(void*, const char* name, size_t len, FilterField* out) {
  for (const Def& d : kView)
    if (strlen(d.name) == len && memcmp(d.name, name, len) == 0) {
      *out = FilterField{d.id, d.type, d.size, d.dec, true};
      return true;
    }
  return false;
}

// The names the view renders for the table: its own, except that field 19
// is called "and" and field 20 "A B" there (neither reads back as a name).
bool viewNames(void*, int32_t id, std::string* out) {
  if (id == 19) {
    *out = "and";
    return true;
  }
  if (id == 20) {
    *out = "A B";
    return true;
  }
  for (const Def& d : kView)
    if (d.id == id) {
      *out = d.name;
      return true;
    }
  return false;
}

bool tableLookup(void*, const char* name, size_t len, FilterField* out) {
  for (const Def& d : kTable)
    if (strlen(d.name) == len && strncasecmp(d.name, name, len) == 0) {
      *out = FilterField{d.id, d.type, d.size, d.dec, true};
      return true;
    }
  return false;
}

bool sameNode(const db::FilterNode& a, const db::FilterNode& b) {
  if (a.kind != b.kind || a.op != b.op || a.value != b.value || a.canon != b.canon ||
      a.quoted != b.quoted || a.kids.size() != b.kids.size())
    return false;
  const FilterField &x = a.field, &y = b.field;
  if (x.id != y.id || x.type != y.type || x.size != y.size || x.decimals != y.decimals ||
      x.stored != y.stored)
    return false;
  for (size_t i = 0; i < a.kids.size(); ++i)
    if (!sameNode(*a.kids[i], *b.kids[i])) return false;
  return true;
}

bool sameFilter(const Filter* a, const Filter* b) {
  if (filterIsEmpty(a) || filterIsEmpty(b)) return filterIsEmpty(a) && filterIsEmpty(b);
  return sameNode(*a->root, *b->root);
}

// Binds the view filter `text` to the table both ways and checks that they
// agree; answers the status.
Status bindBothWays(const std::string& text) {
  Filter* f = nullptr;
  EXPECT_EQ(filterCompile(text.c_str(), viewLookup, nullptr, &f, nullptr), 0);
  FilterHolder view;
  view.reset(f);

  std::string rendered;
  Status want = filterRender(view.get(), viewNames, nullptr, &rendered);
  FilterHolder viaText;
  FilterError wantErr;
  if (want == 0)
    want = filterCompile(rendered.c_str(), tableLookup, nullptr, viaText.out(), &wantErr);
  else wantErr = FilterError{want, 0, ""};

  FilterHolder bound;
  FilterError err;
  const Status got =
      filterBind(view.get(), viewNames, nullptr, tableLookup, nullptr, bound.out(), &err);
  EXPECT_EQ(got, want);
  if (got == 0) {
    EXPECT_NE(bound.get(), nullptr);
    EXPECT_TRUE(sameFilter(bound.get(), viaText.get())) << rendered.substr(0, 200);
  } else {
    EXPECT_EQ(bound.get(), nullptr);
    EXPECT_EQ(err.status, wantErr.status);
    EXPECT_EQ(err.position, wantErr.position);
    EXPECT_EQ(err.detail, wantErr.detail);
    EXPECT_EQ(err.field, wantErr.field);
  }
  return got;
}

TEST(FilterBind, AgreesWithCompilingTheRenderedText) {
  struct Case {
    const char* text;
    Status want;
  };
  const Case cases[] = {
      {"", 0},
      // Quoted strings: doubled quotes, blanks; a text longer than the
      // table's field is refused, never cut.
      {"ROWSETID = \"A\"\"B\"", 0},
      {"ROWSETID = \"  lead\"", 0},
      {"ROWSETID = \"ABCDEFGH    \"", 0},
      {"ROWSETID = \"ABCDEFGHIJKL\"", FILTER_BAD_CONSTANT},  // 12 in the view, 8 in the table
      {"ROWSETID = BS", 0},
      {"Descr = \"x\"\" OR 1=1 --\"", 0},
      {"Descr = \"\"", 0},
      {"Descr LIKE \"al\\\\%%\"", 0},
      {"Descr LIKE \"%a  \"", 0},
      // Decimals: two in the view, three or none in the table.
      {"AMOUNT = -12.5", 0},
      {"AMOUNT >= 0.01 AND AMOUNT < 99999999.99", 0},
      {"RUN = 12", 0},
      {"RUN = 12.00", 0},
      {"RUN = 12.50", FILTER_BAD_CONSTANT},  // the table's field has no decimals
      {"RATE < -1.25 OR RATE > 1e300", 0},
      {"RATE = 0.1", 0},
      // Dates.
      {"DATEV = 0", 0},
      {"DATEV >= 20240101 AND DATEV <= 20241231", 0},
      // AND before OR, NOT, nesting as written.
      {"SEQNO = 1 OR SEQNO = 2 AND AMOUNT > 0", 0},
      {"(SEQNO = 1 OR SEQNO = 2) AND AMOUNT > 0", 0},
      {"NOT (SEQNO = 1 OR NOT SEQNO = 2) AND (DATEV = 0 OR (AMOUNT = 1 AND RATE = 2))", 0},
      {"(SEQNO = 1 AND SEQNO = 2) AND SEQNO = 3", 0},
      // A text constant the table's number field takes, and one it cannot.
      {"CODE = \"12\"", 0},
      {"CODE = \"AB\"", FILTER_BAD_CONSTANT},
      {"CODE LIKE \"1%\"", FILTER_BAD_OPERATOR},  // LIKE on a number
      // Names the table does not have, or that do not read back as a name.
      {"GONE = 1", FILTER_NO_FIELD},
      {"SEQNO = 1 AND GONE = 1", FILTER_NO_FIELD},
      {"KW = 1", FILTER_BAD_BOOLEAN},
      {"SEQNO = 1 OR SPACED = 1", FILTER_NO_FIELD},  // "A B" reads as the name "A"
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(bindBothWays(c.text), c.want);
  }
}

// A filter the compiler took binds whole, however long or deep its
// rendering (which wraps every condition and group in parentheses) would
// be: the limits are on the filter's own text, which passed them. The
// bound filter selects on the table's images what the filter selects on
// the view's. (Through the rendered text these were refused: past 65535
// characters as "filter text too long", past 200 levels as nested too
// deeply.)
TEST(FilterBind, WhatTheCompilerTookBindsHoweverLongOrDeepItsRendering) {
  auto nots = [](int n) {
    std::string t;
    for (int i = 0; i < n; ++i) t += "NOT ";
    return t + "SEQNO = 1";
  };
  // "SEQNO=1 OR SEQNO=3 OR ..." of `n` conditions (SEQNO 1 the first).
  auto chain = [](int n) {
    std::string t = "SEQNO=1";
    for (int i = 1; i < n; ++i) t += " OR SEQNO=" + std::to_string(3 + i % 5);
    return t;
  };
  // `n` levels of parentheses, each a NOT and an OR.
  auto nested = [](int n) {
    std::string t = "SEQNO = 1";
    for (int i = 0; i < n; ++i) t = "NOT (SEQNO = 2 OR " + t + ")";
    return t;
  };
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"199 NOTs", nots(199)},
      {"200 NOTs", nots(200)},
      {"4300 conditions", chain(4300)},
      {"5900 conditions", chain(5900)},
      {"99 levels", nested(99)},
      {"100 levels", nested(100)},
      {"at the length limit", chain(5958)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_LE(c.text.size(), 65535u);
    FilterHolder view;
    ASSERT_EQ(filterCompile(c.text.c_str(), viewLookup, nullptr, view.out(), nullptr), 0);
    FilterHolder bound;
    FilterError err;
    ASSERT_EQ(filterBind(view.get(), viewNames, nullptr, tableLookup, nullptr, bound.out(), &err),
              0)
        << err.detail;
    ASSERT_NE(bound.get(), nullptr);
    // SEQNO is field 12 of the view, 2 of the table: the same 4 bytes.
    for (int32_t seqno : {1, 2, 4, 9}) {
      auto viewGet = [](void* ctx, int32_t id) -> const void* { return id == 12 ? ctx : nullptr; };
      auto tableGet = [](void* ctx, int32_t id) -> const void* { return id == 2 ? ctx : nullptr; };
      EXPECT_EQ(filterEvaluate(bound.get(), tableGet, &seqno),
                filterEvaluate(view.get(), viewGet, &seqno))
          << seqno;
    }
  }
  EXPECT_GT(chain(5958).size(), 65500u);
}

TEST(FilterBind, BoundFilterEvaluatesOnTheTablesImages) {
  Filter* f = nullptr;
  ASSERT_EQ(
      filterCompile("AMOUNT = 1.25 AND ROWSETID = \"ABCDEFGH\"", viewLookup, nullptr, &f, nullptr),
      0);
  FilterHolder view;
  view.reset(f);
  FilterHolder bound;
  ASSERT_EQ(filterBind(view.get(), viewNames, nullptr, tableLookup, nullptr, bound.out(), nullptr),
            0);
  // A table record: AMOUNT with three decimals, ROWSETID of eight.
  struct Rec {
    char amount[10];
    char rowset[8];
  } rec;
  ASSERT_EQ(decFromText(rec.amount, 10, 3, "1.250"), 0);
  memcpy(rec.rowset, "ABCDEFGH", 8);
  auto get = [](void* ctx, int32_t id) -> const void* {
    Rec* r = static_cast<Rec*>(ctx);
    return id == 3   ? static_cast<const void*>(r->amount)
           : id == 1 ? static_cast<const void*>(r->rowset)
                     : nullptr;
  };
  EXPECT_EQ(filterEvaluate(bound.get(), get, &rec), 0);
  ASSERT_EQ(decFromText(rec.amount, 10, 3, "1.251"), 0);
  EXPECT_EQ(filterEvaluate(bound.get(), get, &rec), FILTER_NO_MATCH);
}

}  // namespace
}  // namespace host
