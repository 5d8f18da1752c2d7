// Browse, fetch and filter operations through the browse test view QX9974
// (loaded with dlopen) on a company link of the template tests' data
// directory. Every walk is checked against the filter engine itself: the
// same filter evaluated on every record of the table, in key order.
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
using BrowseTest = TbrwTest;

// Filters on stored fields only, and on the calculated field (reduced for
// the table, every record tested).
const char* const kFilters[] = {
    "",
    "GRP = \"G2\"",
    "QTY > 5 AND GRP != \"G1\"",
    "CODE >= \"C05\" OR QTY < 2",
    "NAME LIKE \"B%\"",
    "AMOUNT > 12.5 AND AMOUNT <= 40",
    "CALCQTY >= 10",
    "CALCQTY < 8 OR GRP = \"G3\"",
    "NOT (CALCQTY > 6) AND QTY != 1",
    "GRP = \"G9\"",
};

TEST_F(BrowseTest, FetchAgreesWithTheFilterEngineInBothDirectionsAndKeys) {
  for (int32_t flags : {0, kOpenReadAhead | 3}) {
    ViewInstance* v = OpenView(flags);
    ASSERT_NE(v, nullptr);
    for (int32_t key : {0, 1}) {
      ASSERT_EQ(Order(v, key), 0);
      for (bool ascending : {true, false}) {
        for (const char* filter : kFilters) {
          SCOPED_TRACE(std::string(filter) + " key " + std::to_string(key) +
                       (ascending ? " asc" : " desc") + (flags ? " read-ahead" : ""));
          ASSERT_EQ(Browse(v, filter, ascending), 0);
          const std::vector<std::string> got = FetchAll(v);
          EXPECT_EQ(got, Expected(filter, static_cast<uint16_t>(key), ascending));
          // Past the end: the end again, and the record image as it was.
          const std::string last = GetText(v, qxtbrw::kCode, qxtbrw::kCodeSize);
          EXPECT_EQ(Op(host::OP_FETCH, v), host::VIEW_END);
          EXPECT_EQ(GetText(v, qxtbrw::kCode, qxtbrw::kCodeSize), last);
          if (!got.empty()) {
            EXPECT_EQ(last, got.back());
          }
        }
      }
    }
  }
  EXPECT_TRUE(Messages().empty());
}

TEST_F(BrowseTest, FetchWithoutBrowseIsRefusedWithTheRecordAsItWas) {
  ViewInstance* v = OpenView();
  const std::string before = GetText(v, qxtbrw::kCode, 6);
  // The browse the open starts with is no browse a client gave: no fetch
  // walks it, and nothing is located that a delete could remove.
  for (int32_t op : {host::OP_FETCH, host::OP_FETCH_LOCK, host::OP_FILTER_FETCH}) {
    host::msgClear(session_);
    EXPECT_EQ(Op(op, v), host::VIEW_REFUSED) << op;
    const auto messages = Messages();
    ASSERT_EQ(messages.size(), 1u) << op;
    EXPECT_EQ(messages[0].number, kMsgNoBrowse);
    EXPECT_EQ(GetText(v, qxtbrw::kCode, 6), before);
    EXPECT_EQ(v->located, 0);
  }
  // A count or a filter delete's walk is no browse either.
  host::msgClear(session_);
  uint32_t count = 0;
  ASSERT_EQ(genFilterCount(v, "", 0, &count), 0);
  EXPECT_EQ(Op(host::OP_FETCH, v), host::VIEW_REFUSED);
}

TEST_F(BrowseTest, EmptyBrowseWalksEveryRecordAscendingAndCalcFieldsAreFilled) {
  ViewInstance* v = OpenView();
  ASSERT_EQ(Browse(v, "", true), 0);
  ASSERT_EQ(Op(host::OP_FETCH_LOCK, v), 0);
  EXPECT_EQ(GetText(v, qxtbrw::kCode, 6), "C01");
  ASSERT_EQ(Op(host::OP_FETCH, v), 0);
  EXPECT_EQ(GetText(v, qxtbrw::kCode, 6), "C02");
  int32_t calc = 0;
  host::RotoRequest r = Request(host::OP_GET, v);
  r.lField = qxtbrw::kCalcQty;
  r.lpArg1 = &calc;
  r.lParam = 4;
  ASSERT_EQ(Roto(&r), 0);
  EXPECT_EQ(calc, rows_[1].qty * 2);
  EXPECT_EQ(v->located, 1);
  EXPECT_EQ(v->locked, 1);
}

TEST_F(BrowseTest, OrderChangeNotifiesAndRefusesUnknownKeys) {
  ViewInstance* v = OpenView();
  Seen& seen = seen_;  // outlives the instance (closing notifies)
  ASSERT_EQ(Subscribe(v, &seen), 0);
  EXPECT_EQ(Order(v, 0), 0);  // the current key: nothing happens
  EXPECT_EQ(seen.Count(host::INSTANCE_ORDER), 0);
  EXPECT_EQ(Order(v, 1), 0);
  ASSERT_EQ(seen.Count(host::INSTANCE_ORDER), 1);
  EXPECT_NE(std::find(seen.events.begin(), seen.events.end(),
                      std::pair<int32_t, intptr_t>{host::INSTANCE_ORDER, 1}),
            seen.events.end());
  EXPECT_EQ(v->attribs[qxtbrw::kGrp] & kAttrOrderKey, kAttrOrderKey);
  EXPECT_EQ(v->attribs[qxtbrw::kName] & kAttrOrderKey, 0u);
  for (int32_t bad : {2, -1}) {
    host::msgClear(session_);
    EXPECT_EQ(Order(v, bad), host::VIEW_BAD_KEY);
    const auto messages = Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].number, kMsgKeyIndex);
  }
  EXPECT_EQ(seen.Count(host::INSTANCE_ORDER), 1);
  // Back to key 0: the group bit is gone again.
  EXPECT_EQ(Order(v, 0), 0);
  EXPECT_EQ(v->attribs[qxtbrw::kGrp] & kAttrOrderKey, 0u);
  EXPECT_EQ(v->attribs[qxtbrw::kCode] & kAttrOrderKey, kAttrOrderKey);
}

TEST_F(BrowseTest, BrowseReportsFilterAndDirectionToSubscribers) {
  ViewInstance* v = OpenView();
  Seen& seen = seen_;  // outlives the instance (closing notifies)
  ASSERT_EQ(Subscribe(v, &seen), 0);
  ASSERT_EQ(Browse(v, "QTY > 1", true), 0);
  ASSERT_EQ(FilterSelect(v, 0, "QTY > 1", 0), 0);  // descending, filter-select mode
  std::vector<intptr_t> infos;
  for (const auto& e : seen.events)
    if (e.first == host::INSTANCE_FILTER) infos.push_back(e.second);
  EXPECT_EQ(infos, (std::vector<intptr_t>{3, 0}));

  // A subscriber's refusal ends the browse: the filter in force stays.
  struct Refuse {
    static int16_t OnFilter(intptr_t, int32_t reason, uint32_t, intptr_t, intptr_t, intptr_t,
                            intptr_t) {
      return reason == host::INSTANCE_FILTER ? host::VIEW_REFUSED : 0;
    }
  };
  host::RotoRequest r = Request(host::OP_INSTANCE_NOTIFY, v);
  r.lpArg1 = reinterpret_cast<void*>(&Refuse::OnFilter);
  ASSERT_EQ(Roto(&r), 0);
  EXPECT_EQ(Browse(v, "QTY = 0", true), host::VIEW_REFUSED);
  std::vector<std::string> want = Expected("QTY > 1", 0, false);
  EXPECT_EQ(FetchAll(v), want);
}

TEST_F(BrowseTest, MalformedFilterPostsOneMessageWithThePhrase) {
  struct Case {
    const char* filter;
    host::Status status;
  } cases[] = {
      {"GRP = ", host::FILTER_BAD_CONSTANT},
      {"NOSUCH = 1", host::FILTER_NO_FIELD},
      {"(QTY > 1", host::FILTER_UNBALANCED},
      {"QTY > 1 AND", host::FILTER_BAD_BOOLEAN},
  };
  ViewInstance* v = OpenView();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.filter);
    host::msgClear(session_);
    EXPECT_EQ(Browse(v, c.filter, true), c.status);
    auto messages = Messages();
    ASSERT_EQ(messages.size(), 1u);
    ASSERT_GT(messages[0].text.size(), host::kDbErrorPrefixLength);
    EXPECT_EQ(messages[0].text.substr(host::kDbErrorPrefixLength,
                                      std::strlen(host::filterPhrase(c.status))),
              host::filterPhrase(c.status));
    // The failed browse has no filter: a fetch answers the failure again
    // and never walks unfiltered records; no second message.
    EXPECT_EQ(Op(host::OP_FETCH, v), c.status);
    EXPECT_EQ(Messages().size(), 1u);
    uint32_t count = 99;
    host::msgClear(session_);
    EXPECT_EQ(FilterCount(v, c.filter, &count), c.status);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(Messages().size(), 1u);
  }
  ASSERT_EQ(Browse(v, nullptr, true), 0);
  EXPECT_EQ(FetchAll(v).size(), rows_.size());
}

TEST_F(BrowseTest, FilterFetchSkipsTheRecordJustReadFetchDoesNot) {
  const char* filter = "GRP = \"G2\"";
  const std::vector<std::string> expected = Expected(filter, 0, true);
  ASSERT_GE(expected.size(), 3u);
  ViewInstance* v = OpenView();
  for (int32_t op : {host::OP_FILTER_FETCH, host::OP_FETCH}) {
    SCOPED_TRACE(op);
    ASSERT_EQ(FilterSelect(v, 0, filter, 1), 0);
    ASSERT_EQ(PutView(v, qxtbrw::kCode, expected[0]), 0);
    ASSERT_EQ(Op(host::OP_READ, v), 0);
    std::vector<std::string> got =
        op == host::OP_FILTER_FETCH ? FetchAll(v, host::OP_FILTER_FETCH) : FetchAll(v);
    std::vector<std::string> want = expected;
    if (op == host::OP_FILTER_FETCH) want.erase(want.begin());
    EXPECT_EQ(got, want);
  }
}

TEST_F(BrowseTest, FetchAfterDeleteKeepsItsPlace) {
  ViewInstance* v = OpenView();
  ASSERT_EQ(Browse(v, "QTY != 3", true), 0);
  const std::vector<std::string> all = Expected("QTY != 3", 0, true);
  ASSERT_EQ(Op(host::OP_FETCH, v), 0);
  ASSERT_EQ(Op(host::OP_FETCH, v), 0);
  ASSERT_EQ(GetText(v, qxtbrw::kCode, 6), all[1]);
  ASSERT_EQ(Op(host::OP_DELETE, v), 0);
  std::vector<std::string> rest = FetchAll(v);
  EXPECT_EQ(rest, std::vector<std::string>(all.begin() + 2, all.end()));
}

// A count is the number of records a browse with the filter fetches,
// calculated fields included (the table alone would count every record
// its reduced filter lets through), and leaves the record image alone.
TEST_F(BrowseTest, FilterCountIsExactlyWhatTheBrowseFetches) {
  ViewInstance* v = OpenView();
  const auto image = [v]() {
    return std::vector<unsigned char>(v->images[0], v->images[0] + v->imageLength[0]);
  };
  for (const char* filter : kFilters) {
    SCOPED_TRACE(filter);
    const std::vector<unsigned char> before = image();
    uint32_t count = 0;
    EXPECT_EQ(FilterCount(v, filter, &count), 0);
    EXPECT_EQ(count, Expected(filter, 0, true).size());
    EXPECT_EQ(image(), before);
    ASSERT_EQ(Browse(v, filter, true), 0);
    EXPECT_EQ(count, FetchAll(v).size());
  }
  // Without a text: the current browse filter; the browse starts over.
  ASSERT_EQ(Browse(v, "GRP = \"G1\"", true), 0);
  const std::vector<std::string> g1 = Expected("GRP = \"G1\"", 0, true);
  ASSERT_EQ(Op(host::OP_FETCH, v), 0);
  ASSERT_EQ(Op(host::OP_FETCH, v), 0);
  uint32_t count = 0;
  EXPECT_EQ(FilterCount(v, nullptr, &count), 0);
  EXPECT_EQ(count, g1.size());
  EXPECT_EQ(FetchAll(v), g1);
  EXPECT_TRUE(Messages().empty());
}

TEST_F(BrowseTest, FilterDeleteRemovesExactlyTheMatchingRecords) {
  struct Case {
    const char* filter;
    int32_t flags;
    int16_t status;
    bool deletes;
  } cases[] = {
      {"GRP = \"G2\"", 0, 0, true},  // one host delete
      {"QTY > 7", 2, 0, true},
      // Calculated values: record by record, whatever the mode.
      {"CALCQTY >= 10", 0, 0, true},
      {"CALCQTY >= 10", 6, 0, true},
      {"CALCQTY >= 10", 4, 0, true},
      {"CALCQTY < 8 OR GRP = \"G3\"", 4, 0, true},
      {"CALCQTY < 8 OR GRP = \"G3\"", 0, 0, true},
  };
  for (int32_t openFlags : {0, kOpenReadAhead | 2}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.filter) + " flags " + std::to_string(c.flags) + " open " +
                   std::to_string(openFlags));
      Drop();
      Seed();
      const std::vector<std::string> all = Expected("", 0, true);
      const std::vector<std::string> matching = Expected(c.filter, 0, true);
      ASSERT_FALSE(matching.empty());
      ViewInstance* v = OpenView(openFlags);
      Seen& seen = seen_;  // outlives the instances (closing notifies)
      seen.events.clear();
      ASSERT_EQ(Subscribe(v, &seen), 0);
      // A browse in progress, positioned after the first matching record.
      ASSERT_EQ(Browse(v, nullptr, true), 0);
      for (int i = 0; i < 5; ++i) ASSERT_EQ(Op(host::OP_FETCH, v), 0);
      seen.events.clear();
      EXPECT_EQ(FilterDelete(v, c.filter, c.flags), c.status);
      std::vector<std::string> left = Expected("", 0, true);
      if (c.deletes) {
        std::vector<std::string> want;
        for (const std::string& code : all)
          if (std::find(matching.begin(), matching.end(), code) == matching.end())
            want.push_back(code);
        EXPECT_EQ(left, want);
        EXPECT_EQ(seen.Count(host::RECORD_DELETING), 1);
        EXPECT_EQ(seen.Count(host::RECORD_DELETED), 1);
        EXPECT_TRUE(Messages().empty());
        EXPECT_EQ(v->located, 0);
        EXPECT_EQ(v->fetchPositioned, 0);
      } else {
        EXPECT_EQ(left, all);
        EXPECT_EQ(seen.Count(host::RECORD_DELETING), 0);
        EXPECT_EQ(Messages().size(), 1u);
      }
    }
  }
}

TEST_F(BrowseTest, SubscriberRefusingTheDeleteRollsItBack) {
  ViewInstance* v = OpenView();
  struct Refuse {
    static int16_t OnDeleted(intptr_t, int32_t reason, uint32_t, intptr_t, intptr_t, intptr_t,
                             intptr_t) {
      return reason == host::RECORD_DELETED ? host::VIEW_REFUSED : 0;
    }
  };
  host::RotoRequest r = Request(host::OP_INSTANCE_NOTIFY, v);
  r.lpArg1 = reinterpret_cast<void*>(&Refuse::OnDeleted);
  ASSERT_EQ(Roto(&r), 0);
  const size_t before = TableCount();
  EXPECT_EQ(FilterDelete(v, "CALCQTY >= 10", 4), host::VIEW_REFUSED);
  EXPECT_EQ(FilterDelete(v, "QTY > 2", 0), host::VIEW_REFUSED);
  EXPECT_EQ(TableCount(), before);
}

TEST_F(BrowseTest, ReadAheadBlocksOfEverySizeDeliverTheSameRecords) {
  const std::vector<std::string> expected = Expected("QTY != 4", 1, false);
  for (int32_t capacity : {1, 2, 5, 16, 17, 63}) {
    SCOPED_TRACE(capacity);
    ViewInstance* v = OpenView(kOpenReadAhead | capacity);
    ASSERT_EQ(Order(v, 1), 0);
    ASSERT_EQ(Browse(v, "QTY != 4", false), 0);
    EXPECT_EQ(FetchAll(v), expected);
    EXPECT_EQ(v->locked, 0);  // a block's record is re-positioned before a write
  }
}

TEST_F(BrowseTest, OutOfMemoryForTheBrowseStateIsReportedAndNothingLeaks) {
  // The browse state is taken when the instance opens (the open starts an
  // unfiltered browse): every allocation of the open fails once in turn,
  // and each failure is reported once and leaves nothing behind.
  const int64_t before = host::memLiveCount();
  int failures = 0;
  for (int64_t k = 1; k < 100; ++k) {
    SCOPED_TRACE(k);
    host::msgClear(session_);
    host::RotoRequest r = Request(host::OP_INSTANCE_OPEN);
    r.lParam = session_;
    r.wParam = link_;
    host::memFailAt(k);
    const int16_t s = Roto(&r);
    host::memFailAt(0);
    if (s == 0) {
      auto* v = static_cast<ViewInstance*>(r.lpv);
      ASSERT_EQ(Browse(v, "QTY > 1", true), 0);
      EXPECT_EQ(FetchAll(v), Expected("QTY > 1", 0, true));
      CloseView(v);
      break;
    }
    ++failures;
    EXPECT_EQ(s, host::VIEW_NO_MEMORY);
    EXPECT_EQ(host::memLiveCount(), before);
    auto messages = Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].number, kMsgNoMemory);
  }
  EXPECT_GT(failures, 0);
  EXPECT_EQ(host::memLiveCount(), before);
}

TEST_F(BrowseTest, FilterDeleteOffersEveryRecordToTheBeforeDeleteHook) {
  // C05 becomes protected: its NAME starts with "Protected".
  host::TableHandle h = 0;
  ASSERT_EQ(host::tblOpen(link_, kView.tables[0].spec, 0, &h), 0);
  unsigned char rec[kRecordSize] = {};
  host::textToField(reinterpret_cast<char*>(rec), 6, "C05");
  ASSERT_EQ(host::tblRead(link_, h, 0, rec, sizeof rec), 0);
  host::textToField(reinterpret_cast<char*>(rec) + 6, 20, "Protected five");
  ASSERT_EQ(host::tblUpdate(link_, h, rec, sizeof rec), 0);
  ASSERT_EQ(host::tblClose(link_, h), 0);

  ViewInstance* v = OpenView();
  for (int32_t flags : {0, 4}) {
    SCOPED_TRACE(flags);
    host::msgClear(session_);
    EXPECT_EQ(FilterDelete(v, "QTY >= 0", flags), host::VIEW_REFUSED);
    EXPECT_EQ(TableCount(), rows_.size());  // the veto rolled back the whole delete
    EXPECT_EQ(Messages().size(), 1u);
  }
  EXPECT_EQ(FilterDelete(v, "CODE != \"C05\"", 0), 0);
  EXPECT_EQ(Expected("", 0, true), std::vector<std::string>{"C05"});
}

// One filter, every call that takes one: browse and fetch (plain and
// read-ahead), filter select and filter fetch, filter count with the text
// and with the browse's own filter, filter delete with the text and with
// the browse's own filter. The browse compiles its filter for the table
// once and each of these reuses it; all of them answer as the filter
// engine does on every record.
TEST_F(BrowseTest, EveryCallAnswersOneFilterAlike) {
  const char* const filters[] = {
      "NAME = \"Beta1\" OR NAME = \"Be\"\"ta\"",  // quotes inside a quoted string
      "NAME >= \"Bravo   \" AND NAME < \"D\"",    // trailing blanks ignored
      "AMOUNT = 6.5",                             // 6.50
      "AMOUNT >= 3.250 AND AMOUNT < 15.25",
      "GRP = G1 OR GRP = G2 AND QTY > 5",  // AND binds first
      "(GRP = G1 OR GRP = G2) AND QTY > 5",
      "NOT (GRP = G3 OR QTY < 4) AND NAME LIKE \"%a%\"",
      "CALCQTY < 8 OR GRP = \"G3\"",  // reduced for the table
  };
  for (const char* filter : filters) {
    SCOPED_TRACE(filter);
    const std::vector<std::string> all = Expected("", 0, true);
    const std::vector<std::string> matching = Expected(filter, 0, true);
    ASSERT_FALSE(matching.empty());
    ASSERT_LT(matching.size(), all.size());
    std::vector<std::string> rest;
    for (const std::string& code : all)
      if (std::find(matching.begin(), matching.end(), code) == matching.end()) rest.push_back(code);

    for (int32_t flags : {0, kOpenReadAhead | 3}) {
      ViewInstance* v = OpenView(flags);
      ASSERT_EQ(Browse(v, filter, true), 0);
      EXPECT_EQ(FetchAll(v), matching);
      ASSERT_EQ(FilterSelect(v, 0, filter, 1), 0);
      EXPECT_EQ(FetchAll(v, host::OP_FILTER_FETCH), matching);
      // Counted with the text, and with the browse's filter (twice: the
      // second count reuses what the first used): what the browse fetched.
      uint32_t count = 0;
      EXPECT_EQ(FilterCount(v, filter, &count), 0);
      EXPECT_EQ(count, matching.size());
      for (int i = 0; i < 2; ++i) {
        count = 0;
        EXPECT_EQ(FilterCount(v, nullptr, &count), 0);
        EXPECT_EQ(count, matching.size());
      }
      EXPECT_EQ(FetchAll(v), matching);  // the count started the browse over
    }
    // Deleted by the text, and by the browse's filter.
    for (bool byText : {true, false}) {
      SCOPED_TRACE(byText ? "delete by text" : "delete by the browse's filter");
      Drop();
      Seed();
      ViewInstance* v = OpenView();
      ASSERT_EQ(Browse(v, filter, true), 0);
      ASSERT_EQ(Op(host::OP_FETCH, v), 0);
      EXPECT_EQ(FilterDelete(v, byText ? filter : nullptr, 4), 0);
      EXPECT_EQ(Expected("", 0, true), rest);
    }
    Drop();
    Seed();
  }
  EXPECT_TRUE(Messages().empty());
}

// Filters nested deeper than the SQL engine parses in one statement (sixty
// NOTs, a hundred levels of parentheses) browse, fetch and count through
// the view as the same filter written flat does.
TEST_F(BrowseTest, DeeplyNestedFiltersAnswerAsTheirFlatForms) {
  const char* const flat[] = {"QTY > 5 AND GRP != \"G1\"", "NAME LIKE \"B%\""};
  for (const char* f : flat) {
    // An even number of NOTs, and alternatives no record matches, leave
    // the meaning as it is.
    std::string nots;
    for (int i = 0; i < 60; ++i) nots += "NOT ";
    nots += std::string("(") + f + ")";
    std::string parens = f;
    for (int i = 0; i < 100; ++i) parens = "GRP = \"G9\" OR (" + parens + ")";
    const std::vector<std::string> want = Expected(f, 0, true);
    ASSERT_FALSE(want.empty()) << f;
    ASSERT_LT(want.size(), rows_.size()) << f;
    for (const std::string& deep : {nots, parens}) {
      SCOPED_TRACE(deep.substr(0, 60));
      for (int32_t flags : {0, kOpenReadAhead | 3}) {
        ViewInstance* v = OpenView(flags);
        ASSERT_NE(v, nullptr);
        ASSERT_EQ(Browse(v, deep.c_str(), true), 0);
        EXPECT_EQ(FetchAll(v), want);
        uint32_t count = 0;
        EXPECT_EQ(FilterCount(v, deep.c_str(), &count), 0);
        EXPECT_EQ(count, want.size());
        count = 0;
        EXPECT_EQ(FilterCount(v, nullptr, &count), 0);
        EXPECT_EQ(count, want.size());
      }
    }
  }
  EXPECT_TRUE(Messages().empty());
}

TEST_F(BrowseTest, FetchThatFindsNothingKeepsTheRecordAndItsChanges) {
  ViewInstance* v = OpenView();
  ASSERT_EQ(PutView(v, qxtbrw::kCode, "C03"), 0);
  ASSERT_EQ(Op(host::OP_READ, v), 0);
  ASSERT_EQ(PutView(v, qxtbrw::kName, "Edited"), 0);
  ASSERT_EQ(Browse(v, "GRP = \"G9\"", true), 0);
  EXPECT_EQ(Op(host::OP_FETCH, v), host::VIEW_END);
  EXPECT_EQ(GetText(v, qxtbrw::kCode, qxtbrw::kCodeSize), "C03");
  EXPECT_EQ(GetText(v, qxtbrw::kName, qxtbrw::kNameSize), "Edited");
  EXPECT_EQ(v->attribs[qxtbrw::kName] & kAttrChanged, kAttrChanged);
  EXPECT_EQ(v->recordChanged, 1);
  EXPECT_EQ(v->firstFetch, 1);
}

}  // namespace
}  // namespace tmpl::testing
