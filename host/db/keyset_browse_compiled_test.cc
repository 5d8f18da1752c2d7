// Filters compiled for the table answer in browses, block reads, counts
// and deletes as their texts do; a filter compiled for other fields is
// refused, and one carried over by name fails as its text would.
#include <cstdio>
#include <cstdlib>
#include <iterator>

#include "keyset_browse_testing.h"

namespace host::dbtest {
namespace {

// The compiled forms of browse, block read, count and delete answer as the
// text forms do, for filters of every kind of constant and of AND/OR
// precedence.
TEST_F(BrowseTest, CompiledFiltersAnswerAsTheirTexts) {
  const char* descrs[] = {"", "alpha", "Al\"pha", "alpha beta", "al%pha", "zz"};
  for (int i = 0; i < 120; ++i) {
    std::vector<uint8_t> r = blank(std::string(1, static_cast<char>('A' + i % 4)).c_str(), i);
    setText(r, Mixed::GROUPID, i % 3 == 0 ? "" : (i % 3 == 1 ? "G1" : "G2"));
    setText(r, Mixed::DESCR, descrs[i % 6]);
    setInt(r, Mixed::I16, static_cast<int16_t>(i % 11 - 5));
    const FieldEntry& a = mixed_.f(Mixed::AMOUNT);
    const int cents = (i * 37) % 1001 - 500;  // -5.00 .. 5.00
    char amount[16];
    snprintf(amount, sizeof amount, "%s%d.%02d", cents < 0 ? "-" : "", std::abs(cents) / 100,
             std::abs(cents) % 100);
    ASSERT_EQ(decFromText(&r[a.offset], a.wLength, 2, amount), 0);
    const FieldEntry& d = mixed_.f(Mixed::DATE);
    ASSERT_EQ(decFromInt64(&r[d.offset], d.wLength, 0, i % 5 ? 20240101 + i % 28 : 0), 0);
    ASSERT_EQ(tblInsert(link_, h_, r.data(), r.size()), 0);
  }
  const char* filters[] = {
      "",
      "DESCR = \"Al\"\"pha\"",
      "DESCR = \"alpha beta   \" OR DESCR = \"\"",
      "DESCR LIKE \"al\\%%\"",
      "AMOUNT > -2.5 AND AMOUNT <= 3.10",
      "AMOUNT = -1.3",  // -1.30
      "DATEV = 0 OR DATEV >= 20240115",
      "DATEV > 20240110 AND DATEV < 20240120",
      "GROUPID = G1 OR GROUPID = G2 AND I16 > 0",
      "(GROUPID = G1 OR GROUPID = G2) AND I16 > 0",
      "NOT (CODE = A OR I16 < 0) AND DESCR != \"zz\"",
  };
  std::vector<uint8_t> fromB = blank("B", 0);
  for (const char* f : filters) {
    SCOPED_TRACE(f);
    const V all = walk(0, 0, f);
    EXPECT_EQ(walkCompiled(0, 0, f), all);
    EXPECT_EQ(walkCompiled(0, kBrowseNoPushDown, f), all);
    EXPECT_EQ(walkCompiled(1, kBrowseDescending, f), walk(1, kBrowseDescending, f));
    EXPECT_EQ(walkCompiled(0, kBrowseFromRecord, f, 1, fromB),
              walk(0, kBrowseFromRecord, f, 1, fromB));
    FilterHolder c;
    ASSERT_EQ(tblCompileFilter(link_, h_, f, c.out(), nullptr), 0);
    EXPECT_EQ(blocks(c.get(), nullptr, false), blocks(nullptr, f, false));
    uint32_t byText = 0, compiled = 0;
    ASSERT_EQ(tblFilterCount(link_, h_, f, &byText), 0);
    ASSERT_EQ(tblFilterCountCompiled(link_, h_, c.get(), &compiled), 0);
    EXPECT_EQ(compiled, byText);
    EXPECT_EQ(compiled, all.size());
    EXPECT_EQ(leftAfterDelete(f, true), leftAfterDelete(f, false));
  }
  // The non-trivial filters select something and leave something out.
  for (size_t i = 1; i < std::size(filters); ++i) {
    const char* f = filters[i];
    uint32_t n = 0;
    ASSERT_EQ(tblFilterCount(link_, h_, f, &n), 0);
    EXPECT_GT(n, 0u) << f;
    EXPECT_LT(n, 120u) << f;
  }
}

// A filter compiled for other fields is refused before anything starts;
// a filter carried over by name fails as its rendered text would.
TEST_F(BrowseTest, CompiledFiltersOfOtherFieldsAreRefused) {
  put("A", 1, "G1", 4);
  std::vector<uint8_t> r = blank("", 0);
  // I16 of MIXED is field 15; this filter takes field 15 for a text.
  struct Other {
    static bool lookup(void*, const char*, size_t, FilterField* out) {
      *out = FilterField{15, kTypeText, 2, 0, true};
      return true;
    }
    static bool name(void*, int32_t id, std::string* out) {
      *out = id == 15 ? "I16" : "NOSUCH";
      return true;
    }
  };
  FilterHolder other;
  ASSERT_EQ(filterCompile("X = 4", Other::lookup, nullptr, other.out(), nullptr), 0);
  uint32_t n = 7;
  EXPECT_EQ(tblBrowseCompiled(link_, h_, 0, r.data(), r.size(), 0, 0, other.get()),
            HOST_BAD_ARGUMENT);
  EXPECT_NE(lastError().find("filter was not compiled for table MIXED"), std::string::npos)
      << lastError();
  EXPECT_EQ(tblFetch(link_, h_, r.data(), r.size()), DB_NO_CURRENT);
  EXPECT_EQ(tblSelectBlockCompiled(link_, h_, other.get(), 0, true), HOST_BAD_ARGUMENT);
  EXPECT_EQ(tblFilterCountCompiled(link_, h_, other.get(), &n), HOST_BAD_ARGUMENT);
  EXPECT_EQ(n, 0u);
  EXPECT_EQ(tblFilterDeleteCompiled(link_, h_, other.get()), HOST_BAD_ARGUMENT);
  ASSERT_EQ(tblFilterCount(link_, h_, nullptr, &n), 0);
  EXPECT_EQ(n, 1u);

  // Carried over by name: "(I16 = \"4\")" compiles for the table (a
  // number from a quoted constant), "(NOSUCH = ...)" fails as its text.
  FilterHolder bound;
  ASSERT_EQ(tblBindFilter(link_, h_, other.get(), Other::name, nullptr, bound.out(), nullptr), 0);
  ASSERT_EQ(tblFilterCountCompiled(link_, h_, bound.get(), &n), 0);
  EXPECT_EQ(n, 1u);
  struct Missing {
    static bool name(void*, int32_t, std::string* out) {
      *out = "NOSUCH";
      return true;
    }
  };
  FilterError err;
  bound.reset(nullptr);
  EXPECT_EQ(tblBindFilter(link_, h_, other.get(), Missing::name, nullptr, bound.out(), &err),
            FILTER_NO_FIELD);
  EXPECT_EQ(bound.get(), nullptr);
  const std::string bindError = lastError();
  EXPECT_EQ(tblFilterCount(link_, h_, "(NOSUCH = \"4\")", &n), FILTER_NO_FIELD);
  EXPECT_EQ(bindError, lastError());
  EXPECT_EQ(err.position, 1);
  EXPECT_EQ(err.detail, "NOSUCH");
}

}  // namespace
}  // namespace host::dbtest
