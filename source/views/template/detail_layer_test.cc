// Tests of the detail-view layer through the detail test view QX9981
// (detail_testing.h): the line cache (pending lines read, fetched, posted
// and cancelled), the same operations without it, pending lines dropped
// by a change of header or order, the delete of a header's lines, rights,
// and the open under memory failures.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "detail_layer.h"
#include "detail_testing.h"
#include "field_info.h"
#include "host/alloc.h"
#include "host/link.h"
#include "host/message.h"
#include "host/roto.h"
#include "host/security.h"
#include "instance.h"
#include "rights.h"
#include "tests/plugins/qxtdtl/qxtdtl_view.h"

namespace tmpl::testing {
namespace {

// --- the line cache -------------------------------------------------------------------------

TEST_F(DetailTest, LinesWaitInTheCacheUntilPostWritesThemTogether) {
  ViewInstance* v = Open();
  for (int32_t seq : {1000, 2000, 3000}) ASSERT_EQ(InsertLine(v, "H1", seq, seq / 10), 0);
  EXPECT_EQ(Unposted(v), 3);
  EXPECT_TRUE(Stored().empty());

  // A pending line reads back with its values.
  SetLine(v, "H1", 2000);
  ASSERT_EQ(PutInt(v, qxtdtl::kAmount, 0), 0);
  ASSERT_EQ(Op(host::OP_READ, v), 0);
  EXPECT_EQ(GetInt(v, qxtdtl::kAmount), 200);

  ASSERT_EQ(Post(v), 0);
  EXPECT_EQ(Unposted(v), 0);
  EXPECT_EQ(Stored(), (std::vector<Line>{{"H1", 1000}, {"H1", 2000}, {"H1", 3000}}));
  EXPECT_EQ(Close(v), 0);
  EXPECT_EQ(host::memLiveCount(), baseline_);
}

TEST_F(DetailTest, CancelDropsPendingChangesAndLeavesTheTable) {
  StoreDirect("H1", 1000);
  ViewInstance* v = Open();
  ASSERT_EQ(InsertLine(v, "H1", 2000), 0);
  SetLine(v, "H1", 1000);
  ASSERT_EQ(Op(host::OP_DELETE, v), 0);
  EXPECT_EQ(Fetched(v), (std::vector<Line>{{"H1", 2000}}));

  ASSERT_EQ(Op(host::OP_CANCEL, v), 0);
  EXPECT_EQ(Unposted(v), 0);
  EXPECT_EQ(Fetched(v), (std::vector<Line>{{"H1", 1000}}));
  ASSERT_EQ(Post(v), 0);
  EXPECT_EQ(Stored(), (std::vector<Line>{{"H1", 1000}}));
  Close(v);
}

TEST_F(DetailTest, FetchMergesPendingLinesWithStoredOnesOfTheCurrentHeaderOnly) {
  for (int32_t seq : {1000, 3000}) StoreDirect("H1", seq);
  StoreDirect("H0", 2000);
  StoreDirect("H2", 2000);
  ViewInstance* v = Open();
  ASSERT_EQ(InsertLine(v, "H1", 2000), 0);
  ASSERT_EQ(InsertLine(v, "H1", 4000), 0);
  // Update of a stored line and delete of a pending one.
  SetLine(v, "H1", 3000, 77);
  ASSERT_EQ(Op(host::OP_UPDATE, v), 0);
  SetLine(v, "H1", 4000);
  ASSERT_EQ(Op(host::OP_DELETE, v), 0);

  EXPECT_EQ(Fetched(v), (std::vector<Line>{{"H1", 1000}, {"H1", 2000}, {"H1", 3000}}));
  EXPECT_EQ(Fetched(v, "AMOUNT = 77"), (std::vector<Line>{{"H1", 3000}}));
  // Descending, and a bad filter that keeps failing the fetch.
  std::vector<Line> down;
  host::RotoRequest b{};
  b.op = host::OP_BROWSE;
  b.lpv = v;
  b.wParam = 0;
  ASSERT_EQ(Roto(&b), 0);
  while (Op(host::OP_FETCH, v) == 0) down.emplace_back(GetHdr(v), GetInt(v, qxtdtl::kSeqno));
  EXPECT_EQ(down, (std::vector<Line>{{"H1", 3000}, {"H1", 2000}, {"H1", 1000}}));
  b.lpArg1 = const_cast<char*>("NOSUCHFIELD = 1");
  b.wParam = 1;
  const int16_t bad = Roto(&b);
  EXPECT_TRUE(host::isError(bad));
  EXPECT_EQ(Op(host::OP_FETCH, v), bad);
  // The insert and its delete cancel out; the update and one insert wait.
  EXPECT_EQ(Unposted(v), 2);
  ASSERT_EQ(Post(v), 0);
  EXPECT_EQ(Stored(), (std::vector<Line>{
                          {"H0", 2000}, {"H1", 1000}, {"H1", 2000}, {"H1", 3000}, {"H2", 2000}}));
  Close(v);
}

TEST_F(DetailTest, DuplicateLineIsRefusedQuietlyAndPseudoFieldCountsEveryPendingChange) {
  ViewInstance* v = Open();
  ASSERT_EQ(InsertLine(v, "H1", 1000), 0);
  host::msgClear(session_);
  EXPECT_EQ(InsertLine(v, "H1", 1000), host::DB_KEY_EXISTS);
  EXPECT_TRUE(host::msgAll(session_).empty());
  ASSERT_EQ(InsertLine(v, "H1", 2000), 0);
  // Two pending changes: the flag is 1 (not the count's low bit).
  uint16_t flag = 9;
  host::RotoRequest r{};
  r.op = host::OP_GET;
  r.lpv = v;
  r.lField = kPseudoUnposted;
  r.lpArg1 = &flag;
  r.lParam = sizeof flag;
  ASSERT_EQ(Roto(&r), 0);
  EXPECT_EQ(flag, 1);
  ASSERT_EQ(Post(v), 0);
  ASSERT_EQ(Roto(&r), 0);
  EXPECT_EQ(flag, 0);
  Close(v);
}

TEST_F(DetailTest, FetchWithoutBrowseIsRefusedAndABrowseWalksTheHeadersLinesAscending) {
  StoreDirect("H1", 2000);
  StoreDirect("H2", 1000);
  ViewInstance* v = Open();
  ASSERT_EQ(InsertLine(v, "H1", 1000), 0);
  // No browse says which lines to walk: every fetch is refused, the line
  // just inserted stays the record.
  for (int32_t op : {host::OP_FETCH, host::OP_FETCH_LOCK, host::OP_FILTER_FETCH}) {
    host::msgClear(session_);
    EXPECT_EQ(Op(op, v), host::VIEW_REFUSED) << op;
    const std::vector<host::Message> messages = host::msgAll(session_);
    ASSERT_EQ(messages.size(), 1u) << op;
    EXPECT_EQ(messages[0].number, kMsgNoBrowse);
    EXPECT_EQ(GetInt(v, qxtdtl::kSeqno), 1000);
  }
  host::msgClear(session_);
  host::RotoRequest b{};
  b.op = host::OP_BROWSE;
  b.lpv = v;
  b.wParam = 1;
  ASSERT_EQ(Roto(&b), 0);
  ASSERT_EQ(Op(host::OP_FETCH, v), 0);
  EXPECT_EQ(GetInt(v, qxtdtl::kSeqno), 1000);
  ASSERT_EQ(Op(host::OP_FETCH, v), 0);
  EXPECT_EQ(GetInt(v, qxtdtl::kSeqno), 2000);
  EXPECT_EQ(Op(host::OP_FETCH, v), host::VIEW_END);
  EXPECT_EQ(GetInt(v, qxtdtl::kSeqno), 2000);
  // A filter fetch from a line just read passes over that line.
  SetLine(v, "H1", 1000);
  ASSERT_EQ(Op(host::OP_READ, v), 0);
  ASSERT_EQ(Op(host::OP_FILTER_FETCH, v), 0);
  EXPECT_EQ(GetInt(v, qxtdtl::kSeqno), 2000);
  Close(v);
}

TEST_F(DetailTest, DirtyAnswersTheRecordChangedFlag) {
  ViewInstance* v = Open();
  int32_t dirty = -1;
  ASSERT_EQ(Op(host::OP_DIRTY, v, 0, 0, &dirty), 0);
  EXPECT_EQ(dirty, 0);
  ASSERT_EQ(PutInt(v, qxtdtl::kAmount, 5), 0);
  ASSERT_EQ(Op(host::OP_DIRTY, v, 0, 0, &dirty), 0);
  EXPECT_EQ(dirty, 1);
  Close(v);
}

// --- without the line cache ------------------------------------------------------------------

TEST_F(DetailTest, OpenFlag0x80WritesTheTableAtOnce) {
  StoreDirect("H0", 1000);
  StoreDirect("H2", 1000);
  ViewInstance* v = Open(kOpenNoLineCache);
  ASSERT_EQ(InsertLine(v, "H1", 1000), 0);
  ASSERT_EQ(InsertLine(v, "H1", 2000), 0);
  EXPECT_EQ(Unposted(v), 0);
  EXPECT_EQ(Stored(), (std::vector<Line>{{"H0", 1000}, {"H1", 1000}, {"H1", 2000}, {"H2", 1000}}));
  SetLine(v, "H1", 1000);
  EXPECT_EQ(Fetched(v), (std::vector<Line>{{"H1", 1000}, {"H1", 2000}}));
  SetLine(v, "H1", 2000);
  ASSERT_EQ(Op(host::OP_DELETE, v), 0);
  ASSERT_EQ(Op(host::OP_CANCEL, v), 0);
  EXPECT_EQ(Stored(), (std::vector<Line>{{"H0", 1000}, {"H1", 1000}, {"H2", 1000}}));
  Close(v);
}

// A line whose stored value does not fit its field (AMOUNT beyond 32 bits,
// written behind the view's back): the walk of its own header names it in
// one line at its turn and goes on past it; without the line cache a walk
// of another header never reads it.
TEST_F(DetailTest, ALineThatCannotBeReadNamesItselfAndStopsOnlyItsHeadersWalk) {
  for (const char* hdr : {"H0", "H1", "H2"})
    for (int32_t seq : {1000, 2000, 3000}) StoreDirect(hdr, seq);
  ASSERT_EQ(host::sqlExecute(link_,
                             "UPDATE QXTDTL SET AMOUNT = 5000000000 WHERE HDRID = 'H1'"
                             " AND SEQNO = 2000"),
            0);
  const std::string line =
      "Company SAMLTD, view QX9981, record H1 2000: AMOUNT 5000000000 is refused (the value does"
      " not fit its field in table QXTDTL)";
  // Each fetch: "H1 1000", or the error lines it posted, or "end".
  const auto walk = [&](ViewInstance* v, const std::string& hdr) {
    EXPECT_EQ(PutText(v, qxtdtl::kHdrId, hdr), 0);
    host::RotoRequest b{};
    b.op = host::OP_BROWSE;
    b.lpv = v;
    b.wParam = 1;
    EXPECT_EQ(Roto(&b), 0);
    std::vector<std::string> got;
    for (int guard = 0; guard < 8; ++guard) {
      host::msgClear(session_);
      const int16_t s = Op(host::OP_FETCH, v);
      if (s == host::VIEW_END) {
        got.push_back("end");
        break;
      }
      if (s == 0) {
        got.push_back(GetHdr(v) + " " + std::to_string(GetInt(v, qxtdtl::kSeqno)));
        continue;
      }
      for (const host::Message& m : host::msgAll(session_))
        if (m.severity == 3) got.push_back(m.text);
    }
    return got;
  };
  struct Case {
    const char* name;
    int32_t flags;
  };
  const Case cases[] = {{"no line cache", kOpenNoLineCache}, {"read-ahead", kOpenReadAhead | 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ViewInstance* v = Open(c.flags);
    EXPECT_EQ(walk(v, "H1"), (std::vector<std::string>{"H1 1000", line, "H1 3000", "end"}));
    for (const char* other : {"H0", "H2"}) {
      const std::string h(other);
      EXPECT_EQ(walk(v, h),
                (std::vector<std::string>{h + " 1000", h + " 2000", h + " 3000", "end"}));
    }
    Close(v);
  }
  // With the line cache the line names itself too.
  ViewInstance* v = Open();
  const std::vector<std::string> cached = walk(v, "H1");
  ASSERT_GE(cached.size(), 2u);
  EXPECT_EQ(cached[0], "H1 1000");
  EXPECT_EQ(cached[1], line);
  Close(v);
  host::msgClear(session_);
}

// --- dropping pending lines ------------------------------------------------------------------

TEST_F(DetailTest, HeaderKeyChangeAndOrderChangeDropPendingLines) {
  ViewInstance* v = Open();
  ASSERT_EQ(InsertLine(v, "H1", 1000), 0);
  ASSERT_EQ(Unposted(v), 1);
  ASSERT_EQ(PutText(v, qxtdtl::kHdrId, "H1"), 0);  // same value: nothing happens
  EXPECT_EQ(Unposted(v), 1);
  ASSERT_EQ(PutText(v, qxtdtl::kHdrId, "H9"), 0);
  EXPECT_EQ(Unposted(v), 0);
  EXPECT_EQ(GetHdr(v), "H9");

  ASSERT_EQ(InsertLine(v, "H9", 1000), 0);
  ASSERT_EQ(Op(host::OP_ORDER, v, 0, 1), 0);
  EXPECT_EQ(Unposted(v), 0);
  ASSERT_EQ(Post(v), 0);
  EXPECT_TRUE(Stored().empty());
  Close(v);
}

// --- deletes ---------------------------------------------------------------------------------

TEST_F(DetailTest, FilterDeleteWithoutFilterTakesOnlyTheCurrentHeadersLines) {
  for (const char* h : {"H0", "H1", "H2"})
    for (int32_t seq : {1000, 2000}) StoreDirect(h, seq);
  ViewInstance* v = Open();
  SetLine(v, "H1", 1000);
  // A restricting browse does not narrow the header's delete.
  EXPECT_EQ(Fetched(v, "SEQNO > 1500"), (std::vector<Line>{{"H1", 2000}}));
  ASSERT_EQ(InsertLine(v, "H1", 3000), 0);
  ASSERT_EQ(Op(host::OP_FILTER_DELETE, v), 0);
  EXPECT_EQ(Unposted(v), 0);
  EXPECT_EQ(Stored(), (std::vector<Line>{{"H0", 1000}, {"H0", 2000}, {"H2", 1000}, {"H2", 2000}}));

  // With a filter: the lines a browse with it fetches, those of the
  // current header (H1 has none left) or of the header the filter names.
  host::RotoRequest r{};
  r.op = host::OP_FILTER_DELETE;
  r.lpv = v;
  r.lpArg1 = const_cast<char*>("SEQNO = 2000");
  EXPECT_EQ(Fetched(v, "SEQNO = 2000"), (std::vector<Line>{}));
  ASSERT_EQ(Roto(&r), 0);
  EXPECT_EQ(Stored(), (std::vector<Line>{{"H0", 1000}, {"H0", 2000}, {"H2", 1000}, {"H2", 2000}}));
  r.lpArg1 = const_cast<char*>("HDRID = \"H2\" AND SEQNO = 2000");
  EXPECT_EQ(Fetched(v, "HDRID = \"H2\" AND SEQNO = 2000"), (std::vector<Line>{{"H2", 2000}}));
  ASSERT_EQ(Roto(&r), 0);
  EXPECT_EQ(Stored(), (std::vector<Line>{{"H0", 1000}, {"H0", 2000}, {"H2", 1000}}));
  Close(v);
}

// --- rights ----------------------------------------------------------------------------------

TEST_F(DetailTest, ReadOnlyUserReadsLinesButCannotChangeThem) {
  StoreDirect("H1", 1000);
  const host::SessionId reader = NewSession("READER");
  host::LinkId link = 0;
  ASSERT_EQ(host::lnkOpen(reader, "SAMLTD", false, &link), 0);
  ASSERT_EQ(host::secSetLinkSecurity(reader, link, true), 0);
  ASSERT_EQ(host::secGrant(reader, link, kResourceInquiry), 0);
  int16_t s = -1;
  ViewInstance* v = OpenOn(reader, link, 0, &s);
  ASSERT_EQ(s, 0);

  uint32_t rights = 0;
  ASSERT_EQ(Op(host::OP_INSTANCE_SECURITY, v, 0, 0, &rights), 0);
  EXPECT_EQ(rights, kRightRead);
  SetLine(v, "H1", 1000);
  EXPECT_EQ(Op(host::OP_READ, v), 0);
  EXPECT_EQ(Op(host::OP_UPDATE, v), host::VIEW_NO_RIGHTS);
  EXPECT_EQ(Op(host::OP_DELETE, v), host::VIEW_NO_RIGHTS);
  SetLine(v, "H1", 2000);
  EXPECT_EQ(Op(host::OP_INSERT, v), host::VIEW_NO_RIGHTS);
  EXPECT_EQ(Op(host::OP_RECORD_GENERATE, v, 1), host::VIEW_NO_RIGHTS);  // generate and insert
  EXPECT_EQ(Op(host::OP_FILTER_DELETE, v), host::VIEW_NO_RIGHTS);
  EXPECT_EQ(Unposted(v), 0);
  EXPECT_EQ(Post(v), 0);
  EXPECT_EQ(Stored(), (std::vector<Line>{{"H1", 1000}}));
  Close(v);
}

// --- open and memory -------------------------------------------------------------------------

TEST_F(DetailTest, OpenFailingForMemoryLeavesNothingBehind) {
  // Fail each host allocation of the open in turn: either the open works or
  // it fails cleanly, and nothing stays allocated.
  for (int n = 1; n < 40; ++n) {
    SCOPED_TRACE(n);
    host::memFailAt(n);
    int16_t s = -1;
    ViewInstance* v = OpenOn(session_, link_, 0, &s);
    host::memFailAt(0);
    if (s == 0) {
      ASSERT_NE(v, nullptr);
      ASSERT_EQ(InsertLine(v, "H1", 1000), 0);
      EXPECT_EQ(Unposted(v), 1);
      Close(v);
      break;
    }
    EXPECT_EQ(v, nullptr);
    EXPECT_EQ(host::memLiveCount(), baseline_);
  }
  EXPECT_EQ(host::memLiveCount(), baseline_);
}

}  // namespace
}  // namespace tmpl::testing
