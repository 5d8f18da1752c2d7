// Instances: checked handles, open with flags and data, Compose, and the
// refusal of a Close from inside a call on the same instance.
#include <vector>

#include "host/trace.h"
#include "runtime_testing.h"

namespace host {
namespace {

using InstanceTest = RuntimeTest;

constexpr uint32_t kOldId = viewIdFromText("QX9992");

TEST_F(InstanceTest, ClosedStaleAndMismatchedHandlesAreRefused) {
  RvHandle rvh = 0;
  ViewHandle a = 0;
  openRaw(&rvh, &a);
  int32_t v = 7;
  ASSERT_EQ(viewPut(rvh, a, 1, &v, 4, false), 0);
  ASSERT_EQ(viewClose(rvh, a), 0);

  // The closed handle: every kind of call answers HOST_BAD_HANDLE.
  EXPECT_EQ(viewGet(rvh, a, 1, &v, 4), HOST_BAD_HANDLE);
  EXPECT_EQ(viewPut(rvh, a, 1, &v, 4, false), HOST_BAD_HANDLE);
  EXPECT_EQ(viewClose(rvh, a), HOST_BAD_HANDLE);
  EXPECT_EQ(viewCompCnt(rvh, a, 1), HOST_BAD_HANDLE);
  RotoRequest r{};
  r.op = OP_GET;
  EXPECT_EQ(viewCall(rvh, a, &r, sizeof r), HOST_BAD_HANDLE);

  // The slot is reused by the next open: the old handle still misses it.
  ViewHandle b = 0;
  ASSERT_EQ(viewOpen(rvh, session_, 1, &b), 0);
  EXPECT_NE(a, b);
  EXPECT_EQ(a & 0xFFFFFFFFu, b & 0xFFFFFFFFu);
  EXPECT_EQ(viewGet(rvh, a, 1, &v, 4), HOST_BAD_HANDLE);
  EXPECT_EQ(getInt(rvh, b, 1), 0);

  // Handles that never existed, and a handle paired with another plug-in.
  EXPECT_EQ(viewGet(rvh, 0, 1, &v, 4), HOST_BAD_HANDLE);
  EXPECT_EQ(viewGet(rvh, b + 1000, 1, &v, 4), HOST_BAD_HANDLE);
  EXPECT_EQ(viewGet(0, b, 1, &v, 4), HOST_BAD_HANDLE);
  ASSERT_EQ(rvRegister(session_, kOldId, "librawview_old.so", 0), 0);
  RvHandle other = 0;
  ASSERT_EQ(rvLoad(session_, kOldId, &other), 0);
  EXPECT_EQ(viewGet(other, b, 1, &v, 4), HOST_BAD_HANDLE);
  EXPECT_EQ(viewClose(other, b), HOST_BAD_HANDLE);
  rvRelease(other);

  EXPECT_EQ(viewClose(rvh, b), 0);
  rvRelease(rvh);
}

TEST_F(InstanceTest, InstanceOpenPassesFlagsOpenDataAndItsOwnHandle) {
  RvHandle rvh = 0;
  ASSERT_EQ(rvLoad(session_, kRawId, &rvh), 0);
  const int32_t data[2] = {4242, 99};
  ViewHandle view = 0;
  ASSERT_EQ(viewInstanceOpen(rvh, session_, 3, 0x45, data, sizeof data, &view), 0);
  EXPECT_EQ(getInt(rvh, view, rawview::kFieldOpenData), 4242);
  EXPECT_EQ(getInt(rvh, view, rawview::kFieldFlags), 0x45);
  EXPECT_EQ(getInt(rvh, view, rawview::kFieldHostView), static_cast<int32_t>(view));

  // The plain open passes no handle and no data.
  ViewHandle plain = 0;
  ASSERT_EQ(viewOpen(rvh, session_, 3, &plain), 0);
  EXPECT_EQ(getInt(rvh, plain, rawview::kFieldHostView), 0);
  EXPECT_EQ(getInt(rvh, plain, rawview::kFieldOpenData), 0);

  ViewHandle bad = 5;
  EXPECT_EQ(viewInstanceOpen(rvh, session_, 3, 0, nullptr, -1, &bad), VIEW_BAD_SIZE);
  EXPECT_EQ(bad, 0u);
  EXPECT_EQ(viewInstanceOpen(rvh, session_, 3, 0, nullptr, 4, &bad), HOST_BAD_ARGUMENT);
  EXPECT_EQ(viewOpenCount(), 2);

  EXPECT_EQ(viewClose(rvh, view), 0);
  EXPECT_EQ(viewClose(rvh, plain), 0);
  rvRelease(rvh);
}

TEST_F(InstanceTest, OpenByIdChoosesTheOpenByBuild) {
  RvHandle rvh = 0;
  ViewHandle view = 0;
  ASSERT_EQ(viewOpenById(session_, kRawId, 1, 0x40, nullptr, 0, &rvh, &view), 0);
  EXPECT_EQ(rvRefCount(rvh), 1);  // held by the instance alone
  EXPECT_EQ(getInt(rvh, view, rawview::kFieldHostView), static_cast<int32_t>(view));
  EXPECT_EQ(getInt(rvh, view, rawview::kFieldFlags), 0x40);
  EXPECT_EQ(viewClose(rvh, view), 0);
  EXPECT_EQ(rvLoadedCount(), 0);

  // A plug-in that answers no build gets the plain open, unless open data
  // is given.
  ASSERT_EQ(rvRegister(session_, kOldId, "librawview_old.so", 0), 0);
  ASSERT_EQ(viewOpenById(session_, kOldId, 1, 0x40, nullptr, 0, &rvh, &view), 0);
  EXPECT_EQ(getInt(rvh, view, rawview::kFieldHostView), 0);
  EXPECT_EQ(viewClose(rvh, view), 0);
  const int32_t data = 77;
  ASSERT_EQ(viewOpenById(session_, kOldId, 1, 0, &data, 4, &rvh, &view), 0);
  EXPECT_EQ(getInt(rvh, view, rawview::kFieldOpenData), 77);
  EXPECT_EQ(viewClose(rvh, view), 0);

  EXPECT_EQ(viewOpenById(session_, viewIdFromText("QX0001"), 1, 0, nullptr, 0, &rvh, &view),
            HOST_VIEW_UNKNOWN);
  EXPECT_EQ(rvh, 0u);
  EXPECT_EQ(view, 0u);
}

TEST_F(InstanceTest, ComposeCarriesTheCompositeCount) {
  RvHandle rvh = 0;
  ViewHandle header = 0, detail = 0;
  openRaw(&rvh, &header);
  ASSERT_EQ(viewOpen(rvh, session_, 1, &detail), 0);
  const CompositeHandle list[3] = {{rvh, header}, {0, 0}, {0, 0}};
  ASSERT_EQ(viewCompCnt(rvh, detail, 3), 0);
  ASSERT_EQ(viewCompose(rvh, detail, list), 0);
  EXPECT_EQ(getInt(rvh, detail, rawview::kFieldComposeCount), 3);
  ASSERT_EQ(viewCompose(rvh, detail, list), 0);  // the count falls back to 1
  EXPECT_EQ(getInt(rvh, detail, rawview::kFieldComposeCount), 1);
  EXPECT_EQ(viewCompCnt(rvh, detail, -1), HOST_BAD_ARGUMENT);
  EXPECT_EQ(viewClose(rvh, detail), 0);
  EXPECT_EQ(viewClose(rvh, header), 0);
  rvRelease(rvh);
}

// What a subscriber that closes the instance it listens to saw.
struct Closer {
  RvHandle rvh;
  ViewHandle view;
  std::vector<int> reasons;
  std::vector<Status> closeAnswers;
};

int16_t closeFromCallback(intptr_t context, int32_t reason, uint32_t, intptr_t, intptr_t,
                          intptr_t hostView, intptr_t) {
  auto* c = reinterpret_cast<Closer*>(context);
  c->reasons.push_back(reason);
  EXPECT_EQ(static_cast<ViewHandle>(hostView), c->view);
  c->closeAnswers.push_back(viewClose(c->rvh, c->view));
  return 0;
}

TEST_F(InstanceTest, CloseFromANotificationCallbackIsRefused) {
  RvHandle rvh = 0;
  ViewHandle view = 0;
  openRaw(&rvh, &view);
  Closer closer{rvh, view, {}, {}};
  ASSERT_EQ(
      viewInstanceNotify(rvh, view, closeFromCallback, reinterpret_cast<intptr_t>(&closer), 0), 0);
  // Process notifies RECORD_WRITTEN; the callback's Close is refused and
  // the instance stays usable.
  EXPECT_EQ(viewProcess(rvh, view), 0);
  ASSERT_EQ(closer.closeAnswers.size(), 1u);
  EXPECT_EQ(closer.closeAnswers[0], HOST_IN_CALL);
  EXPECT_NE(messages().find("cannot be closed while an operation on it is running"),
            std::string::npos);
  int32_t v = 5;
  EXPECT_EQ(viewPut(rvh, view, 2, &v, 4, false), 0);  // FIELD_VALUE: refused again
  EXPECT_EQ(getInt(rvh, view, 2), 5);

  // The real Close notifies INSTANCE_CLOSING; a Close from there is refused
  // too, and the instance is gone afterwards.
  EXPECT_EQ(viewClose(rvh, view), 0);
  EXPECT_EQ(closer.reasons, (std::vector<int>{RECORD_WRITTEN, FIELD_VALUE, INSTANCE_CLOSING}));
  EXPECT_EQ(closer.closeAnswers, (std::vector<Status>{HOST_IN_CALL, HOST_IN_CALL, HOST_IN_CALL}));
  EXPECT_EQ(viewGet(rvh, view, 2, &v, 4), HOST_BAD_HANDLE);
  rvRelease(rvh);
}

TEST_F(InstanceTest, PluginCallingBackCannotCloseTheInstanceItRunsOn) {
  RvHandle rvh = 0;
  ViewHandle a = 0, b = 0;
  openRaw(&rvh, &a);
  ASSERT_EQ(viewOpen(rvh, session_, 1, &b), 0);
  int32_t v = 31;
  ASSERT_EQ(viewPut(rvh, b, 3, &v, 4, false), 0);

  RotoRequest r{};
  CompositeHandle self{rvh, a}, other{rvh, b};
  // A nested Get on another instance works and runs two calls deep.
  int32_t got = 0;
  r.op = rawview::kOpGetTarget;
  r.lField = 3;
  r.lpArg1 = &other;
  r.lpArg2 = &got;
  EXPECT_EQ(viewCall(rvh, a, &r, sizeof r), 0);
  EXPECT_EQ(got, 31);

  // Closing itself from inside its own call is refused ...
  r = RotoRequest{};
  r.op = rawview::kOpCloseTarget;
  r.lpArg1 = &self;
  EXPECT_EQ(viewCall(rvh, a, &r, sizeof r), HOST_IN_CALL);
  EXPECT_EQ(getInt(rvh, a, 1), 0);
  // ... closing an instance that is not in a call is not.
  r.lpArg1 = &other;
  EXPECT_EQ(viewCall(rvh, a, &r, sizeof r), 0);
  EXPECT_EQ(viewGet(rvh, b, 3, &v, 4), HOST_BAD_HANDLE);
  EXPECT_EQ(viewClose(rvh, a), 0);
  rvRelease(rvh);
}

TEST_F(InstanceTest, CallNestingCounterIsRaisedDuringACallAndKeptBalanced) {
  RvHandle rvh = 0;
  ViewHandle view = 0;
  openRaw(&rvh, &view);
  const int32_t before = sessionNesting(session_, 0);
  int32_t inside = -1;
  RotoRequest r{};
  r.op = rawview::kOpNesting;
  r.lpArg1 = &inside;
  ASSERT_EQ(viewCall(rvh, view, &r, sizeof r), 0);
  EXPECT_EQ(inside, before + 1);

  // A plug-in that leaves the counter raised is put right, with a trace.
  traceCapture(16);
  r = RotoRequest{};
  r.op = rawview::kOpUnbalance;
  ASSERT_EQ(viewCall(rvh, view, &r, sizeof r), 0);
  EXPECT_EQ(sessionNesting(session_, 0), before);
  bool traced = false;
  for (const std::string& line : traceCaptured())
    traced |= line.find("call-nesting counter") != std::string::npos;
  EXPECT_TRUE(traced);
  traceCapture(0);
  EXPECT_EQ(viewClose(rvh, view), 0);
  rvRelease(rvh);
}

// In-process views whose open misbehaves.
int16_t identifyOk(RotoRequest*, int32_t) { return VIEW_NOT_SUPPORTED; }
int16_t openWithoutInstance(RotoRequest* r, int32_t) { return r->op == OP_OPEN ? 0 : 103; }
int16_t openFailing(RotoRequest* r, int32_t) {
  if (r->op != OP_OPEN) return VIEW_NOT_SUPPORTED;
  r->lpv = r;  // written, but the status says the open failed
  return VIEW_NO_MEMORY;
}

TEST_F(InstanceTest, AFailedOpenLeavesNoInstance) {
  struct Case {
    EntryPoint roto;
    Status status;
  } cases[] = {{openWithoutInstance, HOST_PLUGIN_FAULT}, {openFailing, VIEW_NO_MEMORY}};
  const uint32_t id = viewIdFromText("GL0031");
  for (const Case& c : cases) {
    ASSERT_EQ(registerStaticView(id, identifyOk, c.roto), 0);
    RvHandle rvh = 0;
    ASSERT_EQ(rvLoad(session_, id, &rvh), 0);
    ViewHandle view = 9;
    EXPECT_EQ(viewOpen(rvh, session_, 1, &view), c.status);
    EXPECT_EQ(view, 0u);
    EXPECT_EQ(viewOpenCount(), 0);
    EXPECT_EQ(rvRefCount(rvh), 1);
    rvRelease(rvh);
    unregisterStaticView(id);
  }
  EXPECT_NE(messages().find("View GL0031: the open answered 0 but gave no instance"),
            std::string::npos);
}

// An in-process view whose Close answers a scripted status.
int g_closeObject;
Status g_closeAnswer;
int16_t scriptedClose(RotoRequest* r, int32_t) {
  if (r->op == OP_OPEN) {
    r->lpv = &g_closeObject;
    return 0;
  }
  return r->op == OP_CLOSE ? g_closeAnswer : VIEW_NOT_SUPPORTED;
}

TEST_F(InstanceTest, APluginRefusingCloseKeepsTheInstanceAnyOtherAnswerRetiresIt) {
  const uint32_t id = viewIdFromText("GL0050");
  ASSERT_EQ(registerStaticView(id, identifyOk, scriptedClose), 0);
  struct Case {
    Status answer;
    int openAfter;
  } cases[] = {{HOST_IN_CALL, 1}, {VIEW_REFUSED, 0}, {VIEW_WARNING, 0}, {0, 0}};
  for (const Case& c : cases) {
    RvHandle rvh = 0;
    ViewHandle view = 0;
    ASSERT_EQ(viewOpenById(session_, id, 1, 0, nullptr, 0, &rvh, &view), 0);
    g_closeAnswer = c.answer;
    EXPECT_EQ(viewClose(rvh, view), c.answer);
    EXPECT_EQ(viewOpenCount(), c.openAfter) << c.answer;
    if (c.openAfter) {
      g_closeAnswer = 0;
      EXPECT_EQ(viewClose(rvh, view), 0);
    }
    EXPECT_EQ(viewClose(rvh, view), HOST_BAD_HANDLE);
  }
  unregisterStaticView(id);
}

}  // namespace
}  // namespace host
