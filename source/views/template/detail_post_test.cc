// Tests of the detail layer's post (detail_testing.h): a post the table
// refuses, a post inside a caller's transaction that is rolled back, an
// update over, or a delete of, another writer's change, and, with the
// header view through the runtime, a header's write that fails after its
// lines were posted.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <utility>
#include <vector>

#include "detail_layer.h"
#include "detail_testing.h"
#include "field_info.h"
#include "host/link.h"
#include "host/message.h"
#include "host/roto.h"
#include "host/runtime.h"
#include "host/session.h"
#include "instance.h"
#include "messages.h"
#include "records.h"
#include "tests/plugins/qxtdtl/qxtdtl_view.h"
#include "tests/plugins/qxthdr/qxthdr_view.h"

namespace tmpl::testing {
namespace {

// --- failures keep the lines -----------------------------------------------------------------

TEST_F(DetailTest, PostRefusedByTheTableFailsAndKeepsEveryLine) {
  ViewInstance* v = Open();
  ASSERT_EQ(InsertLine(v, "H1", 1000), 0);
  ASSERT_EQ(InsertLine(v, "H1", 2000), 0);
  // Another writer stores line 2000 meanwhile.
  StoreDirect("H1", 2000);
  const int16_t s = Post(v);
  EXPECT_NE(s, 0);
  EXPECT_TRUE(host::isError(s));
  EXPECT_EQ(Stored(), (std::vector<Line>{{"H1", 2000}}));
  EXPECT_EQ(Unposted(v), 2);
  Close(v);
}

TEST_F(DetailTest, LinesPostedInACallersTransactionComeBackWhenItRollsBack) {
  ViewInstance* v = Open();
  ASSERT_EQ(InsertLine(v, "H1", 1000), 0);
  ASSERT_EQ(InsertLine(v, "H1", 2000), 0);
  int16_t level = 0;
  uint32_t id = 0;
  // The header's write: its transaction, the lines posted inside it, then
  // the header row fails and the transaction is rolled back.
  ASSERT_EQ(host::lnkBeginTrans(link_, &level, &id), 0);
  ASSERT_EQ(Post(v), 0);
  EXPECT_EQ(Unposted(v), 0);
  ASSERT_EQ(host::lnkRollbackTrans(link_, &level, id), 0);
  EXPECT_TRUE(Stored().empty());
  EXPECT_EQ(Unposted(v), 2);

  // Tried again, committed this time.
  ASSERT_EQ(host::lnkBeginTrans(link_, &level, &id), 0);
  ASSERT_EQ(Post(v), 0);
  ASSERT_EQ(host::lnkCommitTrans(link_, &level, id), 0);
  EXPECT_EQ(Unposted(v), 0);
  EXPECT_EQ(Stored(), (std::vector<Line>{{"H1", 1000}, {"H1", 2000}}));
  Close(v);
}

TEST_F(DetailTest, PendingUpdateOverAnotherWritersChangeIsRefusedAtPost) {
  StoreDirect("H1", 1000);
  ViewInstance* mine = Open();
  SetLine(mine, "H1", 1000);
  ASSERT_EQ(Op(host::OP_READ, mine), 0);
  ASSERT_EQ(PutInt(mine, qxtdtl::kAmount, 11), 0);
  ASSERT_EQ(Op(host::OP_UPDATE, mine), 0);

  // Another user changes the same line in the table meanwhile.
  const host::SessionId other = NewSession("OTHER");
  host::LinkId otherLink = 0;
  ASSERT_EQ(host::lnkOpen(other, "SAMLTD", false, &otherLink), 0);
  int16_t s = -1;
  ViewInstance* theirs = OpenOn(other, otherLink, kOpenNoLineCache, &s);
  ASSERT_EQ(s, 0);
  SetLine(theirs, "H1", 1000);
  ASSERT_EQ(Op(host::OP_READ, theirs), 0);
  ASSERT_EQ(PutInt(theirs, qxtdtl::kAmount, 22), 0);
  ASSERT_EQ(Op(host::OP_UPDATE, theirs), 0);
  Close(theirs);

  host::msgClear(session_);
  EXPECT_EQ(Post(mine), host::VIEW_STALE_RECORD);
  EXPECT_TRUE(Posted(kMsgStaleRecord));
  EXPECT_EQ(Unposted(mine), 1);
  SetLine(mine, "H1", 1000);
  ViewInstance* check = Open(kOpenNoLineCache);
  SetLine(check, "H1", 1000);
  ASSERT_EQ(Op(host::OP_READ, check), 0);
  EXPECT_EQ(GetInt(check, qxtdtl::kAmount), 22);
  Close(check);
  Close(mine);
}

// A line read, then changed by another user, is not deleted: the delete
// is refused when it is made after the change, and the post is refused
// when the change comes between the delete and the post. Either way the
// other user's line stays as they wrote it.
TEST_F(DetailTest, DeleteOfALineAnotherWriterChangedIsRefused) {
  const host::SessionId other = NewSession("OTHER");
  host::LinkId otherLink = 0;
  ASSERT_EQ(host::lnkOpen(other, "SAMLTD", false, &otherLink), 0);
  const struct {
    const char* what;
    int32_t seqno;
    bool changedBeforeTheDelete;
  } cases[] = {
      {"changed between read and delete", 1000, true},
      {"changed between delete and post", 2000, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    StoreDirect("H1", c.seqno);
    ViewInstance* mine = Open();
    SetLine(mine, "H1", c.seqno);
    ASSERT_EQ(Op(host::OP_READ, mine), 0);
    const auto theirChange = [&] {
      int16_t s = -1;
      ViewInstance* theirs = OpenOn(other, otherLink, kOpenNoLineCache, &s);
      ASSERT_EQ(s, 0);
      SetLine(theirs, "H1", c.seqno);
      ASSERT_EQ(Op(host::OP_READ, theirs), 0);
      ASSERT_EQ(PutInt(theirs, qxtdtl::kAmount, 22), 0);
      ASSERT_EQ(Op(host::OP_UPDATE, theirs), 0);
      Close(theirs);
    };
    if (c.changedBeforeTheDelete) theirChange();
    host::msgClear(session_);
    const int16_t deleted = Op(host::OP_DELETE, mine);
    if (c.changedBeforeTheDelete) {
      EXPECT_EQ(deleted, host::VIEW_STALE_RECORD);
      EXPECT_TRUE(Posted(kMsgStaleRecord));
      EXPECT_EQ(Unposted(mine), 0);
    } else {
      ASSERT_EQ(deleted, 0);
      theirChange();
      EXPECT_EQ(Post(mine), host::VIEW_STALE_RECORD);
      EXPECT_TRUE(Posted(kMsgStaleRecord));
      EXPECT_EQ(Unposted(mine), 1);
    }
    ViewInstance* check = Open(kOpenNoLineCache);
    SetLine(check, "H1", c.seqno);
    ASSERT_EQ(Op(host::OP_READ, check), 0);
    EXPECT_EQ(GetInt(check, qxtdtl::kAmount), 22);
    Close(check);
    Close(mine);
  }
}

TEST_F(DetailTest, ALineCopiedUnderTheKeyOfAPendingDeletePosts) {
  // Two stored lines written at different times: their stamps differ.
  StoreDirect("H1", 1000);
  StoreDirect("H1", 2000);
  ASSERT_EQ(host::sqlExecute(link_, "UPDATE QXTDTL SET AUDTTIME = 1010101 WHERE SEQNO = 1000"), 0);
  ViewInstance* v = Open();
  SetLine(v, "H1", 2000);
  ASSERT_EQ(Op(host::OP_READ, v), 0);
  ASSERT_EQ(Op(host::OP_DELETE, v), 0);
  // Line 1000 read, then written under 2000's key with its own amount.
  SetLine(v, "H1", 1000);
  ASSERT_EQ(Op(host::OP_READ, v), 0);
  ASSERT_EQ(PutInt(v, qxtdtl::kSeqno, 2000), 0);
  ASSERT_EQ(PutText(v, qxtdtl::kLineId, "COPY"), 0);
  ASSERT_EQ(PutInt(v, qxtdtl::kAmount, 77), 0);
  ASSERT_EQ(Op(host::OP_INSERT, v), 0);

  host::msgClear(session_);
  EXPECT_EQ(Post(v), 0);
  EXPECT_FALSE(Posted(kMsgStaleRecord));
  EXPECT_EQ(Unposted(v), 0);
  ViewInstance* check = Open(kOpenNoLineCache);
  SetLine(check, "H1", 2000);
  ASSERT_EQ(Op(host::OP_READ, check), 0);
  EXPECT_EQ(GetInt(check, qxtdtl::kAmount), 77);
  Close(check);
  Close(v);
}

// --- with the header view, through the runtime ------------------------------------------------

int32_t gRefuseReason = -1;

int16_t Refuser(intptr_t, int32_t reason, uint32_t, intptr_t, intptr_t, intptr_t, intptr_t) {
  return reason == gRefuseReason ? host::VIEW_CHECK_FAILED : 0;
}

class DetailPairTest : public DetailTest {
 protected:
  void SetUp() override {
    DetailTest::SetUp();
    if (HasFatalFailure()) return;
    setenv("KLV_PLUGIN_DIR", KLV_PLUGIN_DIR, 1);
    const std::string registry = (dir_ / "registry").string();
    ASSERT_EQ(host::rvRegistryCreate(session_, registry), 0);
    ASSERT_EQ(host::rvRegistryAttach(registry), 0);
    ASSERT_EQ(host::rvRegister(session_, kHeaderId, "libqxthdr.so", 0), 0);
    ASSERT_EQ(host::rvRegister(session_, kDetailId, "libqxtdtl.so", 0), 0);
    host::RvHandle rvh = 0;
    ASSERT_EQ(host::rvLoad(session_, kHeaderId, &rvh), 0);
    ASSERT_EQ(host::viewCreate(rvh, session_, link_), 0);
    host::rvRelease(rvh);
    gRefuseReason = -1;
  }
  void TearDown() override {
    for (const auto& [rvh, view] : open_) host::viewClose(rvh, view);
    EXPECT_EQ(host::viewOpenCount(), 0);
    host::rvRegistryDetach();
    DetailTest::TearDown();
  }

  host::ViewHandle OpenView(uint32_t id, host::RvHandle* rvh) {
    host::ViewHandle view = 0;
    EXPECT_EQ(host::viewOpenById(session_, id, link_, 0, nullptr, 0, rvh, &view), 0);
    open_.push_back({*rvh, view});
    return view;
  }
  static host::Status Compose(host::RvHandle rvh, host::ViewHandle view, host::RvHandle otherRvh,
                              host::ViewHandle other) {
    const host::CompositeHandle list[1] = {{otherRvh, other}};
    host::Status s = host::viewCompCnt(rvh, view, 1);
    return s != 0 ? s : host::viewCompose(rvh, view, list);
  }

  static constexpr uint32_t kHeaderId = host::viewIdFromText("QX9980");
  static constexpr uint32_t kDetailId = host::viewIdFromText("QX9981");
  std::vector<std::pair<host::RvHandle, host::ViewHandle>> open_;
};

TEST_F(DetailPairTest, ComposeRefusesAHeaderWhoseKeyLeavesNoLineNumber) {
  host::RvHandle dRvh = 0, oRvh = 0;
  const host::ViewHandle d = OpenView(kDetailId, &dRvh);
  // Another detail as the "header": its key 0 is as long as the detail's.
  const host::ViewHandle other = OpenView(kDetailId, &oRvh);
  host::msgClear(session_);
  EXPECT_EQ(Compose(dRvh, d, oRvh, other), host::VIEW_COMPOSE_REFUSED);
  EXPECT_TRUE(Posted(kMsgComposition));
}

TEST_F(DetailPairTest, LinesComeBackWhenTheHeadersWriteFailsAfterPostingThem) {
  host::RvHandle hRvh = 0, dRvh = 0;
  const host::ViewHandle h = OpenView(kHeaderId, &hRvh);
  const host::ViewHandle d = OpenView(kDetailId, &dRvh);
  ASSERT_EQ(Compose(hRvh, h, dRvh, d), 0);
  ASSERT_EQ(Compose(dRvh, d, hRvh, h), 0);
  ASSERT_EQ(host::viewInit(hRvh, h), 0);
  ASSERT_EQ(host::viewPut(hRvh, h, qxthdr::kHdrId, "A", 1, false), 0);
  for (int32_t seq : {1000, 2000}) {
    ASSERT_EQ(host::viewRecordClear(dRvh, d), 0);
    const std::string id = "L" + std::to_string(seq);
    ASSERT_EQ(host::viewPut(dRvh, d, qxtdtl::kSeqno, &seq, sizeof seq, false), 0);
    ASSERT_EQ(host::viewPut(dRvh, d, qxtdtl::kLineId, id.data(), 5, false), 0);
    ASSERT_EQ(host::viewInsert(dRvh, d), 0);
  }
  // A subscriber of the detail refuses once the lines are in the table:
  // the header's whole write rolls back.
  ASSERT_EQ(host::viewInstanceNotify(dRvh, d, Refuser, 0, 0), 0);
  gRefuseReason = host::REVISION_POSTED;
  EXPECT_TRUE(host::isError(host::viewInsert(hRvh, h)));
  EXPECT_TRUE(Stored().empty());
  int32_t dirty = 0;
  ASSERT_EQ(host::viewDirty(hRvh, h, &dirty), 0);
  EXPECT_EQ(dirty, 1);
  uint16_t unposted = 0;
  ASSERT_EQ(host::viewGet(dRvh, d, kPseudoUnposted, &unposted, sizeof unposted), 0);
  EXPECT_EQ(unposted, 1);

  gRefuseReason = -1;
  ASSERT_EQ(host::viewInsert(hRvh, h), 0);
  EXPECT_EQ(Stored(), (std::vector<Line>{{"A", 1000}, {"A", 2000}}));
  ASSERT_EQ(host::viewGet(dRvh, d, kPseudoUnposted, &unposted, sizeof unposted), 0);
  EXPECT_EQ(unposted, 0);
}

}  // namespace
}  // namespace tmpl::testing
