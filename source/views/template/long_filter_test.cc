// Long and deep filters through the browse test view QX9974: every
// operation (browse and fetch, filter selection and filter fetch, count by
// text and by the browse's filter, filter delete) takes every filter the
// browse takes, up to the compiler's limits on the filter's own text, and
// one past them is refused by all alike, in the filter's own words.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "host/filter.h"
#include "host/message.h"
#include "tbrw_testing.h"

namespace tmpl::testing {
namespace {

using LongFilterTest = tbrw::TbrwTest;

// "GRP = "G9" OR ... OR (QTY > 5 AND GRP != "G1")" of exactly `size`
// characters: as many alternatives no record matches as fit, then blanks.
std::string Chain(size_t size) {
  const std::string tail = "(QTY > 5 AND GRP != \"G1\")";
  const std::string link = "GRP = \"G9\" OR ";
  std::string f;
  while (f.size() + link.size() + tail.size() <= size) f += link;
  f += tail;
  f.resize(size, ' ');
  return f;
}

// `levels` levels of "NOT (GRP = "G9" OR NOT (...))" around the same
// condition, an even number of NOTs in all.
std::string Nested(int levels) {
  std::string f = "QTY > 5 AND GRP != \"G1\"";
  for (int i = 0; i < levels; ++i) f = "NOT (GRP = \"G9\" OR " + f + ")";
  return levels % 2 == 0 ? f : "NOT " + f;
}

TEST_F(LongFilterTest, EveryOperationTakesWhatTheBrowseTakes) {
  const std::vector<std::string> want = Expected("QTY > 5 AND GRP != \"G1\"", 0, true);
  ASSERT_FALSE(want.empty());
  ASSERT_LT(want.size(), rows_.size());
  std::vector<std::string> rest;
  for (const std::string& code : Expected("", 0, true))
    if (std::find(want.begin(), want.end(), code) == want.end()) rest.push_back(code);
  // Sizes around the length at which the filter's rendering (every
  // condition and group in parentheses) passes 65535 characters, up to
  // the limit itself; nestings around the depth at which it passes 200.
  const struct {
    std::string what;
    std::string filter;
  } cases[] = {
      {"50,000 characters", Chain(50000)},
      {"57,000 characters", Chain(57000)},
      {"58,252 characters", Chain(58252)},
      {"62,000 characters", Chain(62000)},
      {"65,535 characters", Chain(65535)},
      {"49 levels", Nested(49)},
      {"98 levels", Nested(98)},
      {"99 levels", Nested(99)},
      {"100 levels (200 deep)", Nested(100)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const char* f = c.filter.c_str();
    for (int32_t flags : {0, kOpenReadAhead | 3}) {
      ViewInstance* v = OpenView(flags);
      ASSERT_EQ(Browse(v, f, true), 0);
      EXPECT_EQ(FetchAll(v), want);
      ASSERT_EQ(FilterSelect(v, 0, f, 1), 0);
      EXPECT_EQ(FetchAll(v, host::OP_FILTER_FETCH), want);
      uint32_t count = 0;
      EXPECT_EQ(FilterCount(v, f, &count), 0);
      EXPECT_EQ(count, want.size());
      ASSERT_EQ(Browse(v, f, true), 0);
      count = 0;
      EXPECT_EQ(FilterCount(v, nullptr, &count), 0);
      EXPECT_EQ(count, want.size());
    }
    ViewInstance* v = OpenView();
    EXPECT_EQ(FilterDelete(v, f, 4), 0);
    EXPECT_EQ(Expected("", 0, true), rest);
    Drop();
    Seed();
    EXPECT_TRUE(Messages().empty());
  }
}

// One character or one level past the limit: the browse, the count and
// the delete refuse it alike, each with one message: the filter's own
// report with its phrase (too long, too deep, naming the limit), never a
// database error.
TEST_F(LongFilterTest, OnePastTheLimitIsRefusedByEveryOperationInTheFiltersWords) {
  const struct {
    std::string what;
    std::string filter;
    int16_t status;
    std::string phrase;
  } cases[] = {
      {"65,536 characters", Chain(65536), host::FILTER_TOO_LONG,
       "Too long (over 65,535 characters)"},
      {"201 levels", "NOT " + Nested(100), host::FILTER_TOO_DEEP,
       "Nested too deep (over 200 levels)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const char* f = c.filter.c_str();
    ViewInstance* v = OpenView();
    uint32_t count = 99;
    const auto refused = [&](int16_t status) {
      EXPECT_EQ(status, c.status);
      const auto messages = Messages();
      ASSERT_EQ(messages.size(), 1u);
      EXPECT_EQ(messages[0].text.substr(0, host::kDbErrorPrefixLength),
                "Filter text cannot be applied: ")
          << messages[0].text;
      EXPECT_EQ(messages[0].text.substr(host::kDbErrorPrefixLength, c.phrase.size()), c.phrase)
          << messages[0].text;
      host::msgClear(session_);
    };
    refused(Browse(v, f, true));
    refused(FilterCount(v, f, &count));
    EXPECT_EQ(count, 0u);
    refused(FilterDelete(v, f, 4));
    EXPECT_EQ(TableCount(), rows_.size());
  }
}

}  // namespace
}  // namespace tmpl::testing
