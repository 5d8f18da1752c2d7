// Walks of several key ranges through the browse test view QX9974, and
// when a read-ahead walk reads its blocks: every matching record comes
// once, in key order, and a record changed after its block was read comes
// as the block held it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "host/alloc.h"
#include "host/table_setup.h"
#include "messages.h"
#include "tbrw_testing.h"
#include "view_browse.h"

namespace tmpl::testing {
namespace {

using namespace tbrw;
using tbrw::Seen;
using ReadAheadTest = TbrwTest;

// Filters whose matches lie in several key ranges of the order key: each
// walk, plain or read-ahead, by browse or by filter selection, delivers
// every matching record once, in key order, in both directions.
TEST_F(ReadAheadTest, RowsOfSeveralKeyRangesComeOnceInKeyOrder) {
  struct Case {
    int32_t key;
    const char* filter;
  };
  const Case cases[] = {
      {0, "CODE <= \"C03\" OR CODE >= \"C15\""},
      {0, "CODE = \"C09\" OR CODE = \"C02\" OR CODE >= \"C16\""},
      {0, "CODE < \"C05\" OR CODE < \"C03\" OR CODE > \"C16\""},  // overlapping ranges
      {0, "(CODE <= \"C04\" OR CODE >= \"C12\") AND QTY > 2"},
      {0, "CODE = \"C04\" OR CODE = \"C99\" OR CODE = \"C00\""},   // ranges without records
      {0, "(CODE < \"C03\" OR CODE > \"C15\") AND CALCQTY >= 6"},  // reduced for the table
      {1, "GRP = \"G3\" OR GRP = \"G1\""},
      {1, "GRP = \"G2\" AND (CODE < \"C05\" OR CODE > \"C12\")"},  // ranges after the fixed GRP
      {1, "GRP = \"G9\" OR CODE = \"C01\""},                       // one range: GRP is free
  };
  for (int32_t flags : {0, kOpenReadAhead | 2, kOpenReadAhead}) {
    ViewInstance* v = OpenView(flags);
    ASSERT_NE(v, nullptr);
    for (const Case& c : cases) {
      for (bool ascending : {true, false}) {
        for (bool select : {false, true}) {
          SCOPED_TRACE(std::string(c.filter) + " key " + std::to_string(c.key) +
                       (ascending ? " asc" : " desc") + (select ? " filter-select" : " browse") +
                       " flags " + std::to_string(flags));
          if (select) {
            ASSERT_EQ(FilterSelect(v, c.key, c.filter, ascending ? 1 : 0), 0);
          } else {
            ASSERT_EQ(Order(v, c.key), 0);
            ASSERT_EQ(Browse(v, c.filter, ascending), 0);
          }
          const bool reduced = std::strstr(c.filter, "CALCQTY") != nullptr;
          std::vector<std::string> want =
              Expected(c.filter, static_cast<uint16_t>(c.key), ascending);
          EXPECT_EQ(FetchAll(v), want);
          EXPECT_EQ(Op(host::OP_FETCH, v), host::VIEW_END);
          if (!reduced) {
            uint32_t count = 0;
            ASSERT_EQ(FilterCount(v, c.filter, &count), 0);
            EXPECT_EQ(count, want.size());
          }
        }
      }
    }
  }
  EXPECT_TRUE(Messages().empty());
}

// What a walk of several key ranges reads when: in read-ahead mode each
// range is read when its walk starts, so a record of a later range changed
// meanwhile is delivered as changed; the fetches of a filter selection
// (filter-select mode until the first record) read every range in one walk
// of blocks, so the block read at the start delivers the record as it was
// then. Without read-ahead both read pages again after a change through
// the link and deliver it changed.
TEST_F(ReadAheadTest, FilterSelectModeReadsEveryRangeInOneReadAheadWalk) {
  const char* filter = "CODE <= \"C02\" OR CODE >= \"C16\"";
  struct Case {
    int32_t flags;
    bool select;
    bool seesChange;
  };
  const Case cases[] = {
      {kOpenReadAhead, false, true},
      {kOpenReadAhead, true, false},
      {0, false, true},
      {0, true, true},
  };
  int round = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.flags) + (c.select ? " filter-select" : " browse"));
    ViewInstance* reader = OpenView(c.flags);
    ViewInstance* writer = OpenView();
    ASSERT_NE(reader, nullptr);
    ASSERT_NE(writer, nullptr);
    if (c.select) {
      ASSERT_EQ(FilterSelect(reader, 0, filter, 1), 0);
    } else {
      ASSERT_EQ(Browse(reader, filter, true), 0);
    }
    ASSERT_EQ(Op(host::OP_FETCH, reader), 0);
    ASSERT_EQ(GetText(reader, qxtbrw::kCode, qxtbrw::kCodeSize), "C01");
    ASSERT_EQ(PutView(writer, qxtbrw::kCode, "C16"), 0);
    ASSERT_EQ(Op(host::OP_READ, writer), 0);
    const std::string before = GetText(writer, qxtbrw::kName, qxtbrw::kNameSize);
    const std::string after = "Renamed" + std::to_string(++round);
    ASSERT_EQ(PutView(writer, qxtbrw::kName, after), 0);
    ASSERT_EQ(Op(host::OP_UPDATE, writer), 0);
    std::vector<std::string> names;
    for (const char* code : {"C02", "C16", "C17"}) {
      ASSERT_EQ(Op(host::OP_FETCH, reader), 0);
      ASSERT_EQ(GetText(reader, qxtbrw::kCode, qxtbrw::kCodeSize), code);
      names.push_back(GetText(reader, qxtbrw::kName, qxtbrw::kNameSize));
    }
    EXPECT_EQ(Op(host::OP_FETCH, reader), host::VIEW_END);
    EXPECT_EQ(names[1], c.seesChange ? after : before);
  }
}

// The link's table set-up: with its read-ahead bit every instance opened
// on the link reads in blocks although its opener asked for none, so a
// record of the block changed through another instance after the block was
// read comes as it was; without it the change is seen.
TEST_F(ReadAheadTest, LinkSetupMakesEveryOpenerReadAhead) {
  int round = 0;
  for (bool setup : {false, true, false}) {
    SCOPED_TRACE(setup ? "read-ahead set up" : "plain link");
    ASSERT_EQ(host::tblSetSetup(link_, setup ? host::kSetupReadAhead : 0), 0);
    ViewInstance* reader = OpenView(0);
    ViewInstance* writer = OpenView(0);
    ASSERT_NE(reader, nullptr);
    ASSERT_NE(writer, nullptr);
    ASSERT_EQ(Browse(reader, nullptr, true), 0);
    ASSERT_EQ(Op(host::OP_FETCH, reader), 0);
    ASSERT_EQ(GetText(reader, qxtbrw::kCode, qxtbrw::kCodeSize), "C01");
    ASSERT_EQ(PutView(writer, qxtbrw::kCode, "C02"), 0);
    ASSERT_EQ(Op(host::OP_READ, writer), 0);
    const std::string before = GetText(writer, qxtbrw::kName, qxtbrw::kNameSize);
    const std::string after = "Renamed" + std::to_string(++round);
    ASSERT_EQ(PutView(writer, qxtbrw::kName, after), 0);
    ASSERT_EQ(Op(host::OP_UPDATE, writer), 0);
    ASSERT_EQ(Op(host::OP_FETCH, reader), 0);
    ASSERT_EQ(GetText(reader, qxtbrw::kCode, qxtbrw::kCodeSize), "C02");
    EXPECT_EQ(GetText(reader, qxtbrw::kName, qxtbrw::kNameSize), setup ? before : after);
    // The writer, opened read-ahead too, still reads and writes by key.
    ASSERT_EQ(Op(host::OP_READ, writer), 0);
    EXPECT_EQ(GetText(writer, qxtbrw::kName, qxtbrw::kNameSize), after);
  }
  EXPECT_TRUE(Messages().empty());
}

}  // namespace
}  // namespace tmpl::testing
