// The header-view layer through the runtime: the header test view QX9980
// composed with its detail test view QX9981 (qxthdr_view.h, qxtdtl_view.h),
// both loaded by view ID from a registry in a temporary data directory.
// What reached the database is read back with the host's own table calls.
#include "header_layer.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "host/browse.h"
#include "host/link.h"
#include "host/message.h"
#include "host/record.h"
#include "host/runtime.h"
#include "host/security.h"
#include "host/session.h"
#include "host/table.h"
#include "instance.h"
#include "messages.h"
#include "rights.h"
#include "runtime_db_testing.h"
#include "tests/plugins/qxtdtl/qxtdtl_view.h"
#include "tests/plugins/qxthdr/qxthdr_view.h"

namespace tmpl {
namespace {

using host::RvHandle;
using host::ViewHandle;

constexpr uint32_t kHeaderViewId = host::viewIdFromText("QX9980");
constexpr uint32_t kLayerDetailViewId = host::viewIdFromText("QX9981");
constexpr uint32_t kPlainViewId = host::viewIdFromText("QX9990");

// The subscriber of the tests: answers gRefuseStatus for gRefuseReason.
int32_t gRefuseReason = -1;
int16_t gRefuseStatus = 0;
int16_t Refuser(intptr_t, int32_t reason, uint32_t, intptr_t, intptr_t, intptr_t, intptr_t) {
  return reason == gRefuseReason ? gRefuseStatus : 0;
}

std::string TrimRight(std::string s) {
  s.erase(s.find_last_not_of(std::string(" \0", 2)) + 1);
  return s;
}

class HeaderTest : public testing::RuntimeDbTest {
 protected:
  HeaderTest() : RuntimeDbTest("SAMLTD") {}

  void SetUp() override {
    RuntimeDbTest::SetUp();
    Register({{"QX9980", "libqxthdr.so"}, {"QX9981", "libqxtdtl.so"}, {"QX9990", "libqxtest.so"}});
    for (uint32_t id : {kHeaderViewId, kLayerDetailViewId, kPlainViewId}) CreateTables(id);
    host::msgClear(session_);
    gRefuseReason = -1;
    gRefuseStatus = 0;
  }

  void TearDown() override {
    for (const auto& [rvh, view] : open_) host::viewClose(rvh, view);
    open_.clear();
    EXPECT_EQ(host::viewOpenCount(), 0);
    RuntimeDbTest::TearDown();
  }

  static host::Status Compose(RvHandle rvh, ViewHandle view, RvHandle otherRvh, ViewHandle other) {
    const host::CompositeHandle list[1] = {{otherRvh, other}};
    host::Status s = host::viewCompCnt(rvh, view, 1);
    if (s != 0) return s;
    return host::viewCompose(rvh, view, list);
  }

  // The header and its detail, composed both ways as a form would.
  void OpenPair() {
    h_ = Open(kHeaderViewId, &hRvh_);
    d_ = Open(kLayerDetailViewId, &dRvh_);
    ASSERT_EQ(Compose(hRvh_, h_, dRvh_, d_), 0);
    ASSERT_EQ(Compose(dRvh_, d_, hRvh_, h_), 0);
  }

  host::Status PutText(RvHandle rvh, ViewHandle view, int32_t field, const std::string& text) {
    return host::viewPut(rvh, view, field, text.c_str(), static_cast<int32_t>(text.size()), false);
  }
  host::Status PutInt(RvHandle rvh, ViewHandle view, int32_t field, int32_t value) {
    return host::viewPut(rvh, view, field, &value, sizeof value, false);
  }
  std::string GetText(RvHandle rvh, ViewHandle view, int32_t field, int32_t size) {
    std::string s(static_cast<size_t>(size), ' ');
    EXPECT_EQ(host::viewGet(rvh, view, field, s.data(), size), 0);
    return TrimRight(s);
  }

  // A new header record (not yet inserted) with `lines` pending lines,
  // numbered 1000, 2000, ...
  void NewSet(const std::string& id, int32_t kind, int lines) {
    ASSERT_EQ(host::viewInit(hRvh_, h_), 0);
    ASSERT_EQ(PutText(hRvh_, h_, qxthdr::kHdrId, id), 0);
    ASSERT_EQ(PutText(hRvh_, h_, qxthdr::kDescr, "Set " + id), 0);
    ASSERT_EQ(PutInt(hRvh_, h_, qxthdr::kKind, kind), 0);
    for (int i = 1; i <= lines; ++i) AddLine(1000 * i);
  }
  void AddLine(int32_t seqno) {
    ASSERT_EQ(PutInt(dRvh_, d_, qxtdtl::kSeqno, seqno), 0);
    ASSERT_EQ(PutText(dRvh_, d_, qxtdtl::kLineId, "L" + std::to_string(seqno)), 0);
    ASSERT_EQ(PutInt(dRvh_, d_, qxtdtl::kAmount, seqno / 10), 0);
    ASSERT_EQ(host::viewInsert(dRvh_, d_), 0);
  }
  void InsertSet(const std::string& id, int32_t kind, int lines) {
    NewSet(id, kind, lines);
    ASSERT_EQ(host::viewInsert(hRvh_, h_), 0);
  }
  // Makes the stored header `id` the header's current record.
  host::Status ReadHeader(const std::string& id) {
    host::Status s = PutText(hRvh_, h_, qxthdr::kHdrId, id);
    if (s != 0) return s;
    return host::viewRead(hRvh_, h_);
  }

  int32_t Dirty() {
    int32_t dirty = -1;
    EXPECT_EQ(host::viewDirty(hRvh_, h_, &dirty), 0);
    return dirty;
  }

  // The stored rows of a table, by the 12-character header ID at their
  // start: "A B" for headers, "A:2 B:1" for lines.
  std::vector<std::string> StoredIds(const char* name, uint16_t recordLength,
                                     uint16_t key0Segments) {
    host::TableSpec spec{};
    std::memset(spec.name, ' ', sizeof spec.name);
    std::memcpy(spec.name, name, std::strlen(name));
    spec.recordLength = recordLength;
    spec.fieldCount = 1;
    spec.keyCount = 1;
    spec.kind = host::kTableStored;
    spec.key0Segments = key0Segments;
    host::TableHandle h = 0;
    EXPECT_EQ(host::tblOpen(link_, &spec, 0, &h), 0);
    host::TableInfo info{};
    EXPECT_EQ(host::tblInfo(link_, h, &info), 0);
    std::vector<unsigned char> rec(info.recordLength);
    std::vector<std::string> ids;
    host::Status s = host::tblBrowse(link_, h, 0, rec.data(), rec.size(), 0, 0, nullptr);
    while (s == 0) {
      ids.push_back(TrimRight(std::string(reinterpret_cast<char*>(rec.data()), 12)));
      s = host::tblFetch(link_, h, rec.data(), rec.size());
    }
    EXPECT_EQ(s, host::DB_END_OF_TABLE);
    host::tblClose(link_, h);
    return ids;
  }
  std::string Headers() {
    std::string out;
    for (const std::string& id : StoredIds("QXTHDR", 36, 1)) out += (out.empty() ? "" : " ") + id;
    return out;
  }
  std::string Lines() {
    std::map<std::string, int> count;
    for (const std::string& id : StoredIds("QXTDTL", qxtdtl::kRecordLength, 2)) ++count[id];
    std::string out;
    for (const auto& [id, n] : count)
      out += (out.empty() ? "" : " ") + id + ":" + std::to_string(n);
    return out;
  }

  // Writes a line straight into the table, past every view.
  void PlantLine(const std::string& id, int32_t seqno, const std::string& lineId) {
    host::TableSpec spec{{'Q', 'X', 'T', 'D', 'T', 'L', ' ', ' '},
                         qxtdtl::kRecordLength,
                         1,
                         1,
                         host::kTableStored,
                         2,
                         0};
    host::TableHandle h = 0;
    ASSERT_EQ(host::tblOpen(link_, &spec, 0, &h), 0);
    std::vector<unsigned char> rec(qxtdtl::kRecordLength, 0);
    std::memset(rec.data() + qxtdtl::kOffHdrId, ' ', 12);
    std::memcpy(rec.data() + qxtdtl::kOffHdrId, id.data(), id.size());
    std::memcpy(rec.data() + qxtdtl::kOffSeqno, &seqno, sizeof seqno);
    std::memset(rec.data() + qxtdtl::kOffLineId, ' ', 8);
    std::memcpy(rec.data() + qxtdtl::kOffLineId, lineId.data(), lineId.size());
    ASSERT_EQ(host::tblInsert(link_, h, rec.data(), rec.size()), 0);
    host::tblClose(link_, h);
  }

  // A handle on the lines' table for the test's own deletes (closed with
  // the link).
  host::TableHandle StrayLines() {
    host::TableSpec spec{{'Q', 'X', 'T', 'D', 'T', 'L', ' ', ' '},
                         qxtdtl::kRecordLength,
                         1,
                         1,
                         host::kTableStored,
                         2,
                         0};
    host::TableHandle h = 0;
    EXPECT_EQ(host::tblOpen(link_, &spec, 0, &h), 0);
    return h;
  }

  int CountMessages(int32_t number) {
    int n = 0;
    for (const host::Message& m : host::msgAll(session_)) n += m.number == number;
    return n;
  }

  RvHandle hRvh_ = 0, dRvh_ = 0;
  ViewHandle h_ = 0, d_ = 0;
};

// --- compose and key pass-down ------------------------------------------------------

// A detail whose key has no segment of its own is refused with 102 and
// message 32715, and the header then passes nothing to it; composing with
// no view detaches, and the header works on its own table.
TEST_F(HeaderTest, ComposeRefusesADetailThatDoesNotExtendTheKey) {
  RvHandle pRvh = 0;
  h_ = Open(kHeaderViewId, &hRvh_);
  const ViewHandle plain = Open(kPlainViewId, &pRvh);
  ASSERT_EQ(PutText(pRvh, plain, 1, "KEEP"), 0);
  EXPECT_EQ(Compose(hRvh_, h_, pRvh, plain), host::VIEW_COMPOSE_REFUSED);
  EXPECT_EQ(CountMessages(kMsgComposition), 1);
  ASSERT_EQ(PutText(hRvh_, h_, qxthdr::kHdrId, "X"), 0);
  EXPECT_EQ(GetText(pRvh, plain, 1, 6), "KEEP");

  EXPECT_EQ(Compose(hRvh_, h_, 0, 0), 0);
  ASSERT_EQ(PutText(hRvh_, h_, qxthdr::kDescr, "alone"), 0);
  EXPECT_EQ(host::viewInsert(hRvh_, h_), 0);
  EXPECT_EQ(host::viewDelete(hRvh_, h_), 0);
  EXPECT_EQ(Headers(), "");

  int32_t words[2] = {-1, -1};
  int32_t count = -1;
  EXPECT_EQ(host::viewInstanceInfo(hRvh_, h_, 0, words, &count), 0);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(words[0], 0x21);
}

// A put of the header key reaches the detail's first key segment; a put of
// another field reaches nothing there.
TEST_F(HeaderTest, HeaderKeyPutReachesTheDetail) {
  OpenPair();
  ASSERT_EQ(PutText(hRvh_, h_, qxthdr::kHdrId, "SET1"), 0);
  EXPECT_EQ(GetText(dRvh_, d_, qxtdtl::kHdrId, 12), "SET1");
  ASSERT_EQ(PutText(dRvh_, d_, qxtdtl::kNote, "mine"), 0);
  ASSERT_EQ(PutText(hRvh_, h_, qxthdr::kDescr, "SET2"), 0);
  EXPECT_EQ(GetText(dRvh_, d_, qxtdtl::kHdrId, 12), "SET1");
  EXPECT_EQ(GetText(dRvh_, d_, qxtdtl::kNote, 20), "mine");
}

// --- writes: one transaction -------------------------------------------------------------

// Inserting a header with three pending lines writes all four rows; until
// then the table holds no line and the header answers dirty.
TEST_F(HeaderTest, InsertWritesHeaderAndLinesTogether) {
  OpenPair();
  NewSet("A", 1, 3);
  EXPECT_EQ(Lines(), "");
  ASSERT_EQ(PutText(hRvh_, h_, qxthdr::kDescr, "unchanged after this"), 0);
  EXPECT_EQ(Dirty(), 1);
  ASSERT_EQ(host::viewInsert(hRvh_, h_), 0);
  EXPECT_EQ(Headers(), "A");
  EXPECT_EQ(Lines(), "A:3");
  EXPECT_EQ(Dirty(), 0);

  // A line added later goes in with the header's update.
  AddLine(5000);
  EXPECT_EQ(Dirty(), 1);
  ASSERT_EQ(host::viewUpdate(hRvh_, h_), 0);
  EXPECT_EQ(Lines(), "A:4");
  EXPECT_EQ(Dirty(), 0);
}

// Op 12 answers 1 when only a line changed; cancel, and a read of the
// header, drop the line and leave the table as it was.
TEST_F(HeaderTest, DirtyFollowsThePendingLines) {
  OpenPair();
  InsertSet("A", 1, 1);
  ASSERT_EQ(ReadHeader("A"), 0);
  EXPECT_EQ(Dirty(), 0);
  AddLine(3000);
  EXPECT_EQ(Dirty(), 1);
  EXPECT_EQ(host::viewCancel(hRvh_, h_), 0);
  EXPECT_EQ(Dirty(), 0);
  EXPECT_EQ(Lines(), "A:1");
  // Reading the header again starts its lines afresh from the table.
  ASSERT_EQ(ReadHeader("A"), 0);
  AddLine(4000);
  EXPECT_EQ(Dirty(), 1);
  ASSERT_EQ(host::viewRead(hRvh_, h_), 0);
  EXPECT_EQ(Dirty(), 0);
  EXPECT_EQ(Lines(), "A:1");
}

// A header insert refused for a duplicate key writes no line and keeps the
// pending lines: once the conflict is gone, the same insert stores them.
TEST_F(HeaderTest, FailedHeaderInsertKeepsThePendingLines) {
  OpenPair();
  InsertSet("A", 1, 0);
  NewSet("A", 2, 2);
  EXPECT_EQ(host::viewInsert(hRvh_, h_), host::DB_KEY_EXISTS);
  EXPECT_EQ(Headers(), "A");
  EXPECT_EQ(Lines(), "");
  EXPECT_EQ(Dirty(), 1);

  // Another instance removes the stored header; the retry succeeds.
  RvHandle oRvh = 0;
  const ViewHandle other = Open(kHeaderViewId, &oRvh);
  ASSERT_EQ(PutText(oRvh, other, qxthdr::kHdrId, "A"), 0);
  ASSERT_EQ(host::viewRead(oRvh, other), 0);
  ASSERT_EQ(host::viewDelete(oRvh, other), 0);
  EXPECT_EQ(host::viewInsert(hRvh_, h_), 0);
  EXPECT_EQ(Headers(), "A");
  EXPECT_EQ(Lines(), "A:2");
}

// A database error while the lines are posted fails the header's write as
// a whole: no header row, no line, an error status; the lines stay pending
// and go in once the cause is removed.
TEST_F(HeaderTest, LinePostErrorRollsTheHeaderBack) {
  OpenPair();
  // A stray row holding line ID L1000 of header B: the second key of the
  // lines' table (header, line ID) refuses the pending line at the post.
  PlantLine("B", 5, "L1000");
  NewSet("B", 1, 1);
  const host::Status s = host::viewInsert(hRvh_, h_);
  EXPECT_TRUE(host::isError(s)) << s;
  EXPECT_EQ(Headers(), "");
  EXPECT_EQ(Lines(), "B:1");
  EXPECT_EQ(Dirty(), 1);
  // The header record is as the user left it: its edits still count as
  // changes, and the retry writes both.
  uint32_t word = 0;
  ASSERT_EQ(host::viewAttribs(hRvh_, h_, qxthdr::kDescr, &word), 0);
  EXPECT_EQ(word & kAttrChanged, kAttrChanged);
  EXPECT_EQ(GetText(hRvh_, h_, qxthdr::kHdrId, 12), "B");
  ASSERT_EQ(host::tblFilterDelete(link_, StrayLines(), "LINEID = \"L1000\""), 0);
  EXPECT_EQ(host::viewInsert(hRvh_, h_), 0);
  EXPECT_EQ(Headers(), "B");
  EXPECT_EQ(Lines(), "B:1");
}

// Once the header that posted the lines has committed, the lines are the
// table's: a line another link deletes afterwards stays deleted, and the
// detail's next operation does not bring it back as a pending line.
TEST_F(HeaderTest, LineDeletedByAnotherLinkAfterTheHeaderCommittedStaysDeleted) {
  OpenPair();
  InsertSet("A", 1, 3);
  ASSERT_EQ(Lines(), "A:3");
  // A second connection to the company's database (the directory in use
  // is the registry's once it is attached).
  const std::string inUse = host::dbDirectory();
  ASSERT_EQ(host::dbSetDirectory(dir_ + "/data"), 0);
  host::LinkId otherLink = 0;
  const host::Status opened = host::lnkOpen(session_, "SAMLTD", false, &otherLink);
  ASSERT_EQ(host::dbSetDirectory(inUse), 0);
  ASSERT_EQ(opened, 0);
  ASSERT_NE(otherLink, link_);
  host::TableSpec spec{{'Q', 'X', 'T', 'D', 'T', 'L', ' ', ' '},
                       qxtdtl::kRecordLength,
                       1,
                       1,
                       host::kTableStored,
                       2,
                       0};
  host::TableHandle h = 0;
  ASSERT_EQ(host::tblOpen(otherLink, &spec, 0, &h), 0);
  ASSERT_EQ(host::tblFilterDelete(otherLink, h, "SEQNO = 1000"), 0);
  host::tblClose(otherLink, h);
  ASSERT_EQ(host::lnkClose(otherLink), 0);
  ASSERT_EQ(Lines(), "A:2");

  // The detail's next operation, then a write of the header that posts
  // whatever the detail holds pending.
  ASSERT_EQ(host::viewBrowse(dRvh_, d_, "", true), 0);
  EXPECT_EQ(host::viewFetch(dRvh_, d_), 0);
  EXPECT_EQ(Dirty(), 0);
  ASSERT_EQ(PutText(hRvh_, h_, qxthdr::kDescr, "changed"), 0);
  EXPECT_EQ(host::viewUpdate(hRvh_, h_), 0);
  EXPECT_EQ(Lines(), "A:2");
  EXPECT_EQ(Dirty(), 0);
}

// A line update that changes nothing, posted inside the header's write,
// leaves nothing pending once that write has committed.
TEST_F(HeaderTest, UnchangedLineUpdateLeavesNothingPendingAfterTheCommit) {
  OpenPair();
  InsertSet("A", 1, 2);
  ASSERT_EQ(ReadHeader("A"), 0);
  ASSERT_EQ(host::viewBrowse(dRvh_, d_, "", true), 0);
  ASSERT_EQ(host::viewFetch(dRvh_, d_), 0);
  ASSERT_EQ(host::viewUpdate(dRvh_, d_), 0);
  EXPECT_EQ(Dirty(), 1);
  ASSERT_EQ(PutText(hRvh_, h_, qxthdr::kDescr, "changed"), 0);
  ASSERT_EQ(host::viewUpdate(hRvh_, h_), 0);
  EXPECT_EQ(host::viewFetch(dRvh_, d_), 0);
  EXPECT_EQ(Dirty(), 0);
  EXPECT_EQ(Lines(), "A:2");
}

// --- deletes ----------------------------------------------------------------------------

// Deleting a header deletes exactly its lines, also after a browse of the
// detail that sees only some of them, in the same transaction as the row.
TEST_F(HeaderTest, DeleteRemovesOnlyItsOwnLines) {
  OpenPair();
  InsertSet("A", 1, 3);
  InsertSet("B", 2, 2);
  ASSERT_EQ(ReadHeader("A"), 0);
  ASSERT_EQ(host::viewBrowse(dRvh_, d_, "SEQNO > 1500", true), 0);
  ASSERT_EQ(host::viewFetch(dRvh_, d_), 0);
  EXPECT_EQ(host::viewDelete(hRvh_, h_), 0);
  EXPECT_EQ(Headers(), "B");
  EXPECT_EQ(Lines(), "B:2");

  // A refused delete keeps both the row and its lines.
  ASSERT_EQ(ReadHeader("B"), 0);
  ASSERT_EQ(host::viewInstanceNotify(hRvh_, h_, Refuser, 0, 0), 0);
  gRefuseReason = host::RECORD_DELETED;
  gRefuseStatus = host::VIEW_REFUSED;
  EXPECT_TRUE(host::isError(host::viewDelete(hRvh_, h_)));
  EXPECT_EQ(Headers(), "B");
  EXPECT_EQ(Lines(), "B:2");
}

// A header with no detail attached (a client that never composed one, or
// whose detail was closed) still deletes its lines with it: by a delete and
// by a delete all, in the same transaction as its rows.
TEST_F(HeaderTest, DeletesWithoutAComposedDetailTakeTheLines) {
  OpenPair();
  InsertSet("A", 1, 3);
  InsertSet("B", 2, 2);
  InsertSet("C", 2, 1);
  for (const auto& [rvh, view] : open_) host::viewClose(rvh, view);
  open_.clear();
  h_ = Open(kHeaderViewId, &hRvh_);
  ASSERT_EQ(ReadHeader("A"), 0);
  EXPECT_EQ(host::viewDelete(hRvh_, h_), 0);
  EXPECT_EQ(Headers(), "B C");
  EXPECT_EQ(Lines(), "B:2 C:1");

  // A refused delete keeps the row and its lines.
  ASSERT_EQ(ReadHeader("B"), 0);
  ASSERT_EQ(host::viewInstanceNotify(hRvh_, h_, Refuser, 0, 0), 0);
  gRefuseReason = host::RECORD_DELETED;
  gRefuseStatus = host::VIEW_REFUSED;
  EXPECT_TRUE(host::isError(host::viewDelete(hRvh_, h_)));
  EXPECT_EQ(Headers(), "B C");
  EXPECT_EQ(Lines(), "B:2 C:1");
  gRefuseReason = -1;

  host::RotoRequest r{};
  r.op = host::OP_DELETE_ALL;
  EXPECT_EQ(host::viewCall(hRvh_, h_, &r, host::kRotoHeaderSize), 0);
  EXPECT_EQ(Headers(), "");
  EXPECT_EQ(Lines(), "");
  EXPECT_EQ(host::viewOpenCount(), 1);  // the detail it opened is closed again
}

// Delete all empties both tables.
TEST_F(HeaderTest, DeleteAllEmptiesHeadersAndLines) {
  OpenPair();
  InsertSet("A", 1, 2);
  InsertSet("B", 2, 1);
  host::RotoRequest r{};
  r.op = host::OP_DELETE_ALL;
  EXPECT_EQ(host::viewCall(hRvh_, h_, &r, host::kRotoHeaderSize), 0);
  EXPECT_EQ(Headers(), "");
  EXPECT_EQ(Lines(), "");
}

// The filter delete matrix: whatever the filter and mode, a header goes
// with its lines (H alone keeps lines, by request), a refusal deletes
// nothing. Sets: A kind 1 with 2 lines, B kind 2 with 1, C kind 2 with 2.
TEST_F(HeaderTest, FilterDeleteLeavesNoOrphans) {
  struct Case {
    const char* filter;
    int32_t flags;
    int32_t order;
    bool refused;
    const char* headers;
    const char* lines;
  };
  const Case cases[] = {
      {"HDRID = \"A\"", 0, 0, false, "B C", "B:1 C:2"},      // key filter: one detail call
      {"HDRID >= \"B\"", 2, 0, false, "A", "A:2"},           // key filter, mode 2
      {"HDRID = \"A\"", 4, 0, false, "B C", "B:1 C:2"},      // key filter, mode 4
      {"KIND = 2", 0, 0, false, "A", "A:2"},                 // non-key filter, mode 0
      {"KIND = 2", 6, 0, false, "A", "A:2"},                 // non-key filter, mode 6
      {"KIND = 2", 4, 0, false, "A", "A:2"},                 // non-key filter, record by record
      {"KIND = 2", 2, 0, true, "A B C", "A:2 B:1 C:2"},      // mode 2 needs the key
      {"KIND2 = 4", 0, 0, false, "A", "A:2"},                // calculated field, mode 0
      {"KIND2 = 4", 6, 0, false, "A", "A:2"},                // calculated field, mode 6
      {"KIND2 = 4", 4, 0, false, "A", "A:2"},                // calculated field, mode 4
      {"KIND2 = 4", 2, 0, true, "A B C", "A:2 B:1 C:2"},     // mode 2 needs the key
      {"KIND = 2", 4, 1, false, "A", "A:2"},                 // in the order of key 1
      {"KIND = 2", 2, 1, true, "A B C", "A:2 B:1 C:2"},      // mode 2 out of key-0 order
      {"HDRID = \"B\"", 1, 0, false, "A C", "A:2 B:1 C:2"},  // H: headers only
      {"KIND = 2", 5, 0, false, "A", "A:2 B:1 C:2"},         // H, mode 4
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.filter) + " flags " + std::to_string(k.flags) + " order " +
                 std::to_string(k.order));
    OpenPair();
    InsertSet("A", 1, 2);
    InsertSet("B", 2, 1);
    InsertSet("C", 2, 2);
    ASSERT_EQ(host::viewOrder(hRvh_, h_, k.order), 0);
    host::msgClear(session_);
    const host::Status s = host::viewFilterDelete(hRvh_, h_, k.filter, k.flags);
    EXPECT_EQ(host::isError(s), k.refused) << s;
    EXPECT_EQ(Headers(), k.headers);
    EXPECT_EQ(Lines(), k.lines);
    if (k.refused && k.order != 0) {
      EXPECT_EQ(s, host::VIEW_REFUSED);
      EXPECT_EQ(CountMessages(kMsgFilterDeleteOrder), 1);
    }
    // Next case: empty tables, fresh instances.
    host::RotoRequest r{};
    r.op = host::OP_DELETE_ALL;
    ASSERT_EQ(host::viewCall(hRvh_, h_, &r, host::kRotoHeaderSize), 0);
    for (const auto& [rvh, view] : open_) host::viewClose(rvh, view);
    open_.clear();
  }
}

// A filter delete whose last step fails rolls back every header and line
// it deleted; the browse filter in force before it still holds after it.
TEST_F(HeaderTest, FilterDeleteIsAllOrNothing) {
  OpenPair();
  InsertSet("A", 1, 2);
  InsertSet("B", 2, 1);
  InsertSet("C", 2, 2);
  ASSERT_EQ(host::viewBrowse(hRvh_, h_, "HDRID != \"B\"", true), 0);
  ASSERT_EQ(host::viewInstanceNotify(hRvh_, h_, Refuser, 0, 0), 0);
  gRefuseReason = host::RECORD_DELETED;
  gRefuseStatus = host::VIEW_REFUSED;
  EXPECT_TRUE(host::isError(host::viewFilterDelete(hRvh_, h_, "KIND = 2", 0)));
  EXPECT_EQ(Headers(), "A B C");
  EXPECT_EQ(Lines(), "A:2 B:1 C:2");
  gRefuseReason = -1;
  std::vector<std::string> seen;
  while (host::viewFetch(hRvh_, h_) == 0) seen.push_back(GetText(hRvh_, h_, qxthdr::kHdrId, 12));
  EXPECT_EQ(seen, (std::vector<std::string>{"A", "C"}));
}

// --- rights ---------------------------------------------------------------------------------

// A user who may only read the design views reads a set but changes
// neither its header nor its lines, whichever write asks.
TEST_F(HeaderTest, ReadOnlyUserChangesNeitherHeadersNorLines) {
  OpenPair();
  InsertSet("A", 1, 2);
  const host::SessionId reader = host::sessionOpen("READER", "SAMLTD");
  host::LinkId link = 0;
  // The company database lives beside the registry's directory.
  const std::string registryDir = host::dbDirectory();
  ASSERT_EQ(host::dbSetDirectory(dir_ + "/data"), 0);
  const host::Status opened = host::lnkOpen(reader, "SAMLTD", false, &link);
  ASSERT_EQ(host::dbSetDirectory(registryDir), 0);
  ASSERT_EQ(opened, 0);
  ASSERT_EQ(host::secSetLinkSecurity(reader, link, true), 0);
  ASSERT_EQ(host::secGrant(reader, link, kResourceInquiry), 0);
  RvHandle rh = 0, rd = 0;
  ViewHandle h = 0, d = 0;
  ASSERT_EQ(host::viewOpenById(reader, kHeaderViewId, link, 0, nullptr, 0, &rh, &h), 0);
  ASSERT_EQ(host::viewOpenById(reader, kLayerDetailViewId, link, 0, nullptr, 0, &rd, &d), 0);
  ASSERT_EQ(Compose(rh, h, rd, d), 0);
  ASSERT_EQ(Compose(rd, d, rh, h), 0);

  ASSERT_EQ(PutText(rh, h, qxthdr::kHdrId, "A"), 0);
  EXPECT_EQ(host::viewRead(rh, h), 0);
  EXPECT_EQ(host::viewDelete(rh, h), host::VIEW_NO_RIGHTS);
  EXPECT_EQ(host::viewFilterDelete(rh, h, "HDRID = \"A\"", 0), host::VIEW_NO_RIGHTS);
  host::RotoRequest r{};
  r.op = host::OP_DELETE_ALL;
  EXPECT_EQ(host::viewCall(rh, h, &r, host::kRotoHeaderSize), host::VIEW_NO_RIGHTS);
  ASSERT_EQ(PutText(rh, h, qxthdr::kDescr, "changed"), 0);
  EXPECT_EQ(host::viewUpdate(rh, h), host::VIEW_NO_RIGHTS);
  ASSERT_EQ(host::viewInit(rh, h), 0);
  ASSERT_EQ(PutText(rh, h, qxthdr::kHdrId, "B"), 0);
  EXPECT_EQ(host::viewInsert(rh, h), host::VIEW_NO_RIGHTS);
  EXPECT_EQ(Headers(), "A");
  EXPECT_EQ(Lines(), "A:2");

  EXPECT_EQ(host::viewClose(rh, h), 0);
  EXPECT_EQ(host::viewClose(rd, d), 0);
  host::lnkCloseSession(reader);
  host::sessionClose(reader);
}

// --- copy of a set ------------------------------------------------------------------------

// The copy command: refused inputs change nothing; a copy takes the header
// and every line; a copy whose lines cannot all be written leaves nothing.
TEST_F(HeaderTest, CopySetIsAllOrNothing) {
  struct Case {
    const char* source;
    const char* target;
    host::Status status;  // -1: any error
    int32_t message;
    const char* headers;
    const char* lines;
  };
  const Case cases[] = {
      {"A", "", 1, qxthdr::kMsgSetBlank, "A E", "A:2 P:1"},
      {"A", "E", 1, qxthdr::kMsgSetExists, "A E", "A:2 P:1"},
      {"A", "N", 0, 0, "A E N", "A:2 N:2 P:1"},
      {"E", "M", 0, 0, "A E M", "A:2 P:1"},
      // P already holds a stray line with A's first line number.
      {"A", "P", -1, 0, "A E", "A:2 P:1"},
      // Z is not stored: nothing is copied (no blank header under Q).
      {"Z", "Q", -1, 0, "A E", "A:2 P:1"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.source) + " -> " + k.target);
    OpenPair();
    InsertSet("A", 1, 2);
    InsertSet("E", 1, 0);
    PlantLine("P", 1000, "X");
    if (std::string(k.source) == "Z") {
      ASSERT_EQ(PutText(hRvh_, h_, qxthdr::kHdrId, k.source), 0);
    } else {
      ASSERT_EQ(ReadHeader(k.source), 0);
    }
    host::msgClear(session_);
    ASSERT_EQ(PutText(hRvh_, h_, qxthdr::kCopyTo, k.target), 0);
    const int16_t cmd = qxthdr::kCmdCopy;
    ASSERT_EQ(host::viewPut(hRvh_, h_, qxthdr::kCmd, &cmd, sizeof cmd, false), 0);
    const host::Status s = host::viewProcess(hRvh_, h_);
    if (k.status < 0) {
      EXPECT_TRUE(host::isError(s)) << s;
    } else {
      EXPECT_EQ(s, k.status);
    }
    if (k.message != 0) {
      EXPECT_EQ(CountMessages(k.message), 1);
    }
    EXPECT_EQ(Headers(), k.headers);
    EXPECT_EQ(Lines(), k.lines);
    host::RotoRequest r{};
    r.op = host::OP_DELETE_ALL;
    ASSERT_EQ(host::viewCall(hRvh_, h_, &r, host::kRotoHeaderSize), 0);
    for (const auto& [rvh, view] : open_) host::viewClose(rvh, view);
    open_.clear();
  }
}

}  // namespace
}  // namespace tmpl
