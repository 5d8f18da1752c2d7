// Post, cancel, the revision operations and process through the browse
// test view QX9974.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "host/trace.h"
#include "revisions.h"
#include "tbrw_testing.h"

namespace tmpl::testing {
namespace {

using namespace tbrw;

// Trace capture is turned on in SetUp and off (0) in TearDown. That way traceCaptured() holds only
// the lines of the running test.
class RevisionsTest : public TbrwTest {
 protected:
  void SetUp() override {
    TbrwTest::SetUp();
    host::traceCapture(16);
  }
  void TearDown() override {
    host::traceCapture(0);
    TbrwTest::TearDown();
  }
  // The level goes in lParam and the optional out buffer in lpArg1, where the Op* adapters read
  // them.
  int16_t WithLevel(int32_t op, ViewInstance* v, int32_t level, void* out = nullptr) {
    host::RotoRequest r = Request(op, v);
    r.lParam = level;
    r.lpArg1 = out;
    return Roto(&r);
  }
  // Keeps only reasons numbered at or above REVISION_POSTED, dropping the lower-numbered
  // notifications that other operations may fire.
  std::vector<int32_t> Reasons() const {
    std::vector<int32_t> reasons;
    for (const auto& e : seen_.events)
      if (e.first >= host::REVISION_POSTED) reasons.push_back(e.first);
    return reasons;
  }
};

TEST_F(RevisionsTest, PostAndRevisionPostTraceAndNotifyWithoutChangingData) {
  ViewInstance* v = OpenView();
  ASSERT_EQ(Subscribe(v, &seen_), 0);
  ASSERT_EQ(PutView(v, qxtbrw::kCode, "C05"), 0);
  ASSERT_EQ(Op(host::OP_READ, v), 0);
  // Clearing after the read leaves only the post's own notifications to compare.
  seen_.events.clear();

  EXPECT_EQ(Op(host::OP_POST, v), 0);
  EXPECT_EQ(WithLevel(host::OP_REVISION_POST, v, 3), 0);
  // The view ID QX9974 is joined to the text with no separator, because the view declares no trace
  // name.
  EXPECT_EQ(host::traceCaptured(),
            (std::vector<std::string>{
                "WARNING: QX9974Post is no longer supported on non-revisioned views.",
                "WARNING: QX9974RevisionPost is no longer supported on non-revisioned views."}));
  // The plain post carries info 1; the revision post carries its level, 3.
  EXPECT_EQ(seen_.events, (std::vector<std::pair<int32_t, intptr_t>>{{host::REVISION_POSTING, 1},
                                                                     {host::REVISION_POSTED, 1},
                                                                     {host::REVISION_POSTING, 3},
                                                                     {host::REVISION_POSTED, 3}}));
  // Neither the read record nor the table changed, and no message was posted.
  EXPECT_EQ(GetText(v, qxtbrw::kName, qxtbrw::kNameSize), rows_[4].name);
  EXPECT_EQ(TableCount(), rows_.size());
  EXPECT_TRUE(Messages().empty());
}

// The post trace names a view as its descriptor declares: its own trace
// name, else its view ID; a view flagged quiet and the layers that keep
// pending lines write none. The template itself names no view.
TEST(PostTracePrefix, ComesFromTheDescriptor) {
  struct Case {
    const char* viewId;
    LayerKind layer;
    uint32_t flags;
    const char* postTraceName;
    const char* prefix;
    bool traces;
  };
  // QX0120 and QX0401 use their declared names. QX0900 traces by its ID unless flagged quiet.
  // QX0111's detail layer stays silent although it declares "rowd".
  const Case cases[] = {
      {"QX0120", LayerKind::kHeaderLines, 0, "colh", "colh", true},
      {"QX0401", LayerKind::kPlain, 0, "head", "head", true},
      {"QX0900", LayerKind::kProcess, kViewQuietPost, nullptr, "", false},
      {"QX0900", LayerKind::kProcess, 0, nullptr, "QX0900", true},
      {"QX9974", LayerKind::kPlain, kViewCheckRights, nullptr, "QX9974", true},
      {"QX0111", LayerKind::kDetail, 0, "rowd", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.viewId) + " " + (c.postTraceName ? c.postTraceName : "(none)"));
    ViewDescriptor d{};
    std::snprintf(d.viewId, sizeof d.viewId, "%s", c.viewId);
    d.layer = c.layer;
    d.flags = c.flags;
    d.postTraceName = c.postTraceName;
    // traces starts as the opposite of the expected value, which proves PostTracePrefix writes it
    // in every case.
    bool traces = !c.traces;
    EXPECT_EQ(PostTracePrefix(d, &traces), c.prefix);
    EXPECT_EQ(traces, c.traces);
  }
}

TEST_F(RevisionsTest, SubscriberRefusingPostingStopsThePost) {
  ViewInstance* v = OpenView();
  // This subscriber refuses only REVISION_POSTING. seen_ then shows POSTING but never POSTED, so
  // the refusal stopped the post between the two notifications.
  struct Refuse {
    static int16_t OnPosting(intptr_t, int32_t reason, uint32_t, intptr_t, intptr_t, intptr_t,
                             intptr_t) {
      return reason == host::REVISION_POSTING ? host::VIEW_REFUSED : 0;
    }
  };
  host::RotoRequest r = Request(host::OP_INSTANCE_NOTIFY, v);
  r.lpArg1 = reinterpret_cast<void*>(&Refuse::OnPosting);
  ASSERT_EQ(Roto(&r), 0);
  ASSERT_EQ(Subscribe(v, &seen_), 0);
  EXPECT_EQ(Op(host::OP_POST, v), host::VIEW_REFUSED);
  EXPECT_EQ(Reasons(), (std::vector<int32_t>{host::REVISION_POSTING}));
}

TEST_F(RevisionsTest, CancelThrowsChangesAwayAndInitialises) {
  ViewInstance* v = OpenView();
  ASSERT_EQ(Subscribe(v, &seen_), 0);
  // Level 1 goes through OP_CANCEL and level 4 through OP_REVISION_CANCEL. Both must blank the
  // code and name, clear recordChanged, and fire CANCELLED (info = level) before
  // RECORD_INITIALIZED.
  for (int32_t level : {1, 4}) {
    SCOPED_TRACE(level);
    ASSERT_EQ(PutView(v, qxtbrw::kCode, "C02"), 0);
    ASSERT_EQ(Op(host::OP_READ, v), 0);
    ASSERT_EQ(PutView(v, qxtbrw::kName, "Changed"), 0);
    seen_.events.clear();
    if (level == 1) EXPECT_EQ(Op(host::OP_CANCEL, v), 0);
    else EXPECT_EQ(WithLevel(host::OP_REVISION_CANCEL, v, level), 0);
    EXPECT_EQ(GetText(v, qxtbrw::kName, qxtbrw::kNameSize), "");
    EXPECT_EQ(GetText(v, qxtbrw::kCode, qxtbrw::kCodeSize), "");
    EXPECT_EQ(v->recordChanged, 0);
    EXPECT_EQ(Reasons(),
              (std::vector<int32_t>{host::REVISION_CANCELLED, host::RECORD_INITIALIZED}));
    ASSERT_FALSE(seen_.events.empty());
    EXPECT_EQ(seen_.events.front(),
              (std::pair<int32_t, intptr_t>{host::REVISION_CANCELLED, level}));
  }
  // The stored record kept its name.
  ASSERT_EQ(PutView(v, qxtbrw::kCode, "C02"), 0);
  ASSERT_EQ(Op(host::OP_READ, v), 0);
  EXPECT_EQ(GetText(v, qxtbrw::kName, qxtbrw::kNameSize), rows_[1].name);
}

TEST_F(RevisionsTest, UnpostedAnswersNoneAndRekeyHasNothingToDo) {
  ViewInstance* v = OpenView();
  // Preset to 7 so that the 0 must come from the operation.
  int32_t unposted = 7;
  EXPECT_EQ(WithLevel(host::OP_REVISION_UNPOSTED, v, 1, &unposted), 0);
  EXPECT_EQ(unposted, 0);
  EXPECT_EQ(WithLevel(host::OP_REVISION_UNPOSTED, v, 1, nullptr), host::VIEW_BAD_SIZE);
  EXPECT_EQ(Op(host::OP_REVISION_REKEY, v), 0);
  // QX9974 does not trace, so RevisionInnerDirty writes no lines.
  EXPECT_TRUE(host::traceCaptured().empty());
}

TEST_F(RevisionsTest, ProcessRunsTheViewsHookAndAnswersItsStatus) {
  ViewInstance* v = OpenView();
  // The view's process hook writes "Processed" to the name. The operation answers VIEW_WARNING
  // from that hook's status.
  EXPECT_EQ(Op(host::OP_PROCESS, v), host::VIEW_WARNING);
  EXPECT_EQ(GetText(v, qxtbrw::kName, qxtbrw::kNameSize), "Processed");
}

}  // namespace
}  // namespace tmpl::testing
