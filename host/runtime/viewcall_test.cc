// The view calls: where each call puts its arguments, the multi-field get
// and put (served natively or field by field), and the forward of a whole
// request.
#include <cstring>
#include <functional>

#include "runtime_testing.h"

namespace host {
namespace {

using ViewCallTest = RuntimeTest;

// View ids computed at compile time from their six-character text. kOldCallId is registered below
// to the plug-in used for the field-by-field path.
constexpr uint32_t kOldCallId = viewIdFromText("QX9992");
constexpr uint32_t kRecorderId = viewIdFromText("CS0001");

// An in-process view that records the last request it got.
RotoRequest g_last;
// The size argument of that last request, expected to be the header size for every wrapper.
int32_t g_lastSize;
// Only its address matters: it is the instance pointer every open of the recorder returns.
int g_instance;  // what the recorder's instances point to

// Answers VIEW_NOT_SUPPORTED to every identify request.
int16_t recorderIdentify(RotoRequest*, int32_t) { return VIEW_NOT_SUPPORTED; }
int16_t recorderRoto(RotoRequest* r, int32_t size) {
  // An open is answered, not recorded, and sets lpv to &g_instance, so later instance calls should
  // arrive with that lpv.
  if (r->op == OP_OPEN) {
    r->lpv = &g_instance;
    return 0;
  }
  g_last = *r;
  g_lastSize = size;
  return 0;
}

// Each wrapper is called with mostly distinct values, so a value in the wrong slot shows up. want
// holds the request the wrapper should send.
TEST_F(ViewCallTest, EachCallPutsItsArgumentsInTheirSlots) {
  ASSERT_EQ(registerStaticView(kRecorderId, recorderIdentify, recorderRoto), 0);
  RvHandle h = 0;
  ViewHandle v = 0;
  ASSERT_EQ(rvLoad(session_, kRecorderId, &h), 0);
  ASSERT_EQ(viewOpen(h, session_, 1, &v), 0);
  char b1[40], b2[40];
  int32_t i1 = 0;
  uint16_t u1 = 0;
  uint32_t w1 = 0;
  auto cb = [](intptr_t, int32_t, uint32_t, intptr_t, intptr_t, intptr_t, intptr_t) -> int16_t {
    return 0;
  };
  NotifyCallback callback = cb;

  struct Case {
    const char* name;
    std::function<Status()> call;
    RotoRequest want;  // lpv: &g_instance for instance calls, nullptr otherwise
  };
  // Instance calls expect lpv to be &g_instance. Module calls expect nullptr, with session_ in
  // lParam and the link in wParam.
  void* inst = &g_instance;
  const Case cases[] = {
      {"composites",
       [&] { return viewComposites(h, session_, b1, &u1); },
       {OP_COMPOSITES, nullptr, 0, session_, 0, b1, &u1, nullptr, nullptr}},
      {"field",
       [&] { return viewField(h, v, 5, b1, &i1); },
       {OP_FIELD, inst, 0, 5, 0, b1, &i1, nullptr, nullptr}},
      {"attribs",
       [&] { return viewAttribs(h, v, 6, &w1); },
       {OP_ATTRIBS, inst, 6, 0, 0, &w1, nullptr, nullptr, nullptr}},
      {"get",
       [&] { return viewGet(h, v, 8, b1, 40); },
       {OP_GET, inst, 8, 40, 0, b1, nullptr, nullptr, nullptr}},
      {"put",
       [&] { return viewPut(h, v, 9, b2, 12, true); },
       {OP_PUT, inst, 9, 12, 1, b2, nullptr, nullptr, nullptr}},
      {"verify",
       [&] { return viewVerify(h, v); },
       {OP_VERIFY, inst, 0, 0, 1, nullptr, nullptr, nullptr, nullptr}},
      {"delete",
       [&] { return viewDelete(h, v); },
       {OP_DELETE, inst, 0, 0, 0, nullptr, nullptr, nullptr, nullptr}},
      {"browse",
       [&] { return viewBrowse(h, v, "A = 1", false); },
       {OP_BROWSE, inst, 0, 0, 0, nullptr, nullptr, nullptr, nullptr}},
      {"security",
       [&] { return viewSecurity(h, session_, 7, &w1); },
       {OP_SECURITY, nullptr, 0, session_, 7, &w1, nullptr, nullptr, nullptr}},
      {"order",
       [&] { return viewOrder(h, v, 2); },
       {OP_ORDER, inst, 0, 2, 0, nullptr, nullptr, nullptr, nullptr}},
      {"key",
       [&] { return viewKey(h, v, 1, b1, &u1, &i1); },
       {OP_KEY, inst, 0, 1, 0, b1, &u1, &i1, nullptr}},
      {"name",
       [&] { return viewName(h, v, 999999998, b1, b2); },
       {OP_NAME, inst, 999999998, 0, 0, b1, b2, nullptr, nullptr}},
      {"create",
       [&] { return viewCreate(h, session_, 4); },
       {OP_CREATE, nullptr, 0, session_, 4, nullptr, nullptr, nullptr, nullptr}},
      {"notify",
       [&] { return viewInstanceNotify(h, v, callback, 77, 1); },
       {OP_INSTANCE_NOTIFY, inst, 1, 0, 0, reinterpret_cast<void*>(callback),
        reinterpret_cast<void*>(77), nullptr, nullptr}},
      {"info",
       [&] { return viewInstanceInfo(h, v, 1, &i1, &i1); },
       {OP_INSTANCE_INFO, inst, 1, 0, 0, &i1, &i1, nullptr, nullptr}},
      {"filter select",
       [&] { return viewFilterSelect(h, v, 3, "X", 2); },
       {OP_FILTER_SELECT, inst, 2, 3, 0, nullptr, nullptr, nullptr, nullptr}},
      {"filter count",
       [&] { return viewFilterCount(h, v, "X", 2, &i1); },
       {OP_FILTER_COUNT, inst, 2, 0, 0, nullptr, &i1, nullptr, nullptr}},
      {"record clear",
       [&] { return viewRecordClear(h, v); },
       {OP_RECORD_CLEAR, inst, 0, 0, 0, nullptr, nullptr, nullptr, nullptr}},
      {"record generate",
       [&] { return viewRecordGenerate(h, v, 3); },
       {OP_RECORD_GENERATE, inst, 3, 0, 0, nullptr, nullptr, nullptr, nullptr}},
  };
  for (const Case& c : cases) {
    // op -1 marks that nothing arrived, so a call that never reaches the recorder fails the op
    // check instead of matching a stale request.
    g_last = RotoRequest{};
    g_last.op = -1;
    ASSERT_EQ(c.call(), 0) << c.name;
    const RotoRequest& w = c.want;
    EXPECT_EQ(g_last.op, w.op) << c.name;
    EXPECT_EQ(g_last.lpv, w.lpv) << c.name;
    EXPECT_EQ(g_last.lField, w.lField) << c.name;
    EXPECT_EQ(g_last.lParam, w.lParam) << c.name;
    EXPECT_EQ(g_last.wParam, w.wParam) << c.name;
    // Filter texts are checked by content below; other pointers by identity.
    if (w.op != OP_BROWSE && w.op != OP_FILTER_SELECT && w.op != OP_FILTER_COUNT) {
      EXPECT_EQ(g_last.lpArg1, w.lpArg1) << c.name;
    }
    EXPECT_EQ(g_last.lpArg2, w.lpArg2) << c.name;
    EXPECT_EQ(g_last.lpArg3, w.lpArg3) << c.name;
    EXPECT_EQ(g_last.lpArg4, w.lpArg4) << c.name;
    EXPECT_EQ(g_lastSize, kRotoHeaderSize) << c.name;
  }
  // An ascending browse checks the filter text by content and the direction flag in wParam.
  ASSERT_EQ(viewBrowse(h, v, "A = 1", true), 0);
  EXPECT_STREQ(static_cast<const char*>(g_last.lpArg1), "A = 1");
  EXPECT_EQ(g_last.wParam, 1u);

  EXPECT_EQ(viewClose(h, v), 0);
  rvRelease(h);
  unregisterStaticView(kRecorderId);
}

// A size of 0, a negative size, one byte short of the header and a null request are each refused.
// The open count staying at 1 shows the close in r did not run, and the full-size forward then
// closes it.
TEST_F(ViewCallTest, ForwardRefusesAnUndersizedRequest) {
  RvHandle rvh = 0;
  ViewHandle view = 0;
  openRaw(&rvh, &view);
  RotoRequest r{};
  r.op = OP_CLOSE;  // a forward that got through would close the instance
  for (int32_t size : {0, -8, kRotoHeaderSize - 1}) {
    EXPECT_EQ(viewCall(rvh, view, &r, size), VIEW_BAD_SIZE) << size;
  }
  EXPECT_EQ(viewCall(rvh, view, nullptr, kRotoHeaderSize), VIEW_BAD_SIZE);
  EXPECT_EQ(viewOpenCount(), 1);
  EXPECT_EQ(viewCall(rvh, view, &r, sizeof r), 0);
  EXPECT_EQ(viewOpenCount(), 0);
  rvRelease(rvh);
}

// A forwarded put reaches the target view through its handle, not through the request's lpv, which
// is still &marker afterwards.
TEST_F(ViewCallTest, ForwardRunsOnTheTargetAndLeavesTheRequestAlone) {
  RvHandle rvh = 0;
  ViewHandle view = 0;
  openRaw(&rvh, &view);
  int marker = 0;
  int32_t value = 812;
  RotoRequest r{};
  r.op = OP_PUT;
  r.lpv = &marker;  // the forwarding view's own instance
  r.lField = 2;
  // lParam is the byte size, 4 for the int32.
  r.lParam = 4;
  r.lpArg1 = &value;
  ASSERT_EQ(viewCall(rvh, view, &r, sizeof r), 0);
  EXPECT_EQ(r.lpv, &marker);
  EXPECT_EQ(getInt(rvh, view, 2), 812);

  // A request larger than the fixed fields is fine for any operation.
  unsigned char big[sizeof(RotoRequest) + 16] = {};
  // A RotoRequest built at the start of a larger buffer, so the size passed exceeds
  // sizeof(RotoRequest) by 16.
  auto* g = new (big) RotoRequest{};
  int32_t out = 0;
  g->op = OP_GET;
  g->lField = 2;
  g->lParam = 4;
  g->lpArg1 = &out;
  ASSERT_EQ(viewCall(rvh, view, g, sizeof big), 0);
  EXPECT_EQ(out, 812);

  // Operations without an instance need no view handle.
  uint32_t rights = 0;
  r = RotoRequest{};
  r.op = OP_SECURITY;
  r.lpArg1 = &rights;
  // View handle 0 with OP_SECURITY goes to the module; the test expects all 32 rights bits set.
  ASSERT_EQ(viewCall(rvh, 0, &r, sizeof r), 0);
  EXPECT_EQ(rights, 0xFFFFFFFFu);
  EXPECT_EQ(viewClose(rvh, view), 0);
  rvRelease(rvh);
}

// An OP_INSTANCE_OPEN carries 4 bytes of open data after the header, flags 0x100 in lField, the
// session in lParam and 1 in wParam. The view's fields must report the open data, the flags and
// its own host handle, which must equal the handle returned in lpv.
TEST_F(ViewCallTest, ForwardedOpenGivesACheckedHandleAndCarriesOpenData) {
  RvHandle rvh = 0;
  ASSERT_EQ(rvLoad(session_, kRawId, &rvh), 0);
  unsigned char buf[sizeof(RotoRequest) + 4];
  auto* r = new (buf) RotoRequest{};
  r->op = OP_INSTANCE_OPEN;
  r->lField = 0x100;
  r->lParam = session_;
  r->wParam = 1;
  const int32_t data = 555;
  // Writes 555 into the open data area the request carries.
  std::memcpy(rotoOpenData(r), &data, 4);
  ASSERT_EQ(viewCall(rvh, 0, r, sizeof buf), 0);
  const auto view = static_cast<ViewHandle>(reinterpret_cast<uintptr_t>(r->lpv));
  ASSERT_NE(view, 0u);
  EXPECT_EQ(getInt(rvh, view, rawview::kFieldOpenData), 555);
  EXPECT_EQ(getInt(rvh, view, rawview::kFieldFlags), 0x100);
  EXPECT_EQ(getInt(rvh, view, rawview::kFieldHostView), static_cast<int32_t>(view));
  EXPECT_EQ(viewClose(rvh, view), 0);
  rvRelease(rvh);
}

// Multi-field get and put, on the plug-in that serves ops 29/30 and on the
// one that answers 103 (served field by field).
class BlockTest : public RuntimeTest, public ::testing::WithParamInterface<bool> {};

// Runs twice: false opens kRawId, and true opens kOldCallId, where the multi-field ops take the
// field-by-field path.
TEST_P(BlockTest, GetAndPutManyFields) {
  const bool old = GetParam();
  ASSERT_EQ(rvRegister(session_, kOldCallId, "librawview_old.so", 0), 0);
  RvHandle rvh = 0;
  ViewHandle view = 0;
  ASSERT_EQ(viewOpenById(session_, old ? kOldCallId : kRawId, 1, 0, nullptr, 0, &rvh, &view), 0);

  const int32_t fields[3] = {1, 2, 3};
  const uint16_t sizes[3] = {4, 4, 4};
  const int32_t in[3] = {11, 22, 33};
  // Three 4-byte values sit end to end in in, at bytes 0, 4 and 8.
  ASSERT_EQ(viewBlockPut(rvh, view, 3, fields, sizes, in, false), 0);
  const int32_t back[2] = {3, 1};
  int32_t out[2] = {};
  // Reads fields 3 and 1 in that order, so out holds 33 then 11: the order follows the field list,
  // not the field numbers.
  ASSERT_EQ(viewBlockGet(rvh, view, 2, back, sizes, out), 0);
  EXPECT_EQ(out[0], 33);
  EXPECT_EQ(out[1], 11);

  // An error leaves the caller's area as it was, though the first field
  // was readable.
  const int32_t withBad[2] = {1, 99};
  int32_t keep[2] = {-1, -1};
  // Field 99 makes the whole get fail with VIEW_BAD_FIELD.
  EXPECT_EQ(viewBlockGet(rvh, view, 2, withBad, sizes, keep), VIEW_BAD_FIELD);
  EXPECT_EQ(keep[0], -1);
  EXPECT_EQ(keep[1], -1);

  // A put stops at the first error; the fields before it are put.
  const int32_t putFields[3] = {1, 99, 2};
  const int32_t putValues[3] = {5, 6, 7};
  // Field 1 takes 5, field 99 stops the put, and field 2 keeps 22 from the first put.
  EXPECT_EQ(viewBlockPut(rvh, view, 3, putFields, sizes, putValues, false), VIEW_BAD_FIELD);
  EXPECT_EQ(getInt(rvh, view, 1), 5);
  EXPECT_EQ(getInt(rvh, view, 2), 22);

  // A zero count with null lists and data is accepted and does nothing.
  EXPECT_EQ(viewBlockGet(rvh, view, 0, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(viewBlockGet(rvh, view, -1, fields, sizes, out), HOST_BAD_ARGUMENT);
  EXPECT_EQ(viewBlockGet(rvh, view, 2, nullptr, sizes, out), HOST_BAD_ARGUMENT);
  EXPECT_EQ(viewBlockPut(rvh, view, 2, fields, sizes, nullptr, false), HOST_BAD_ARGUMENT);
  // A handle one past the open one is refused by the handle check.
  EXPECT_EQ(viewBlockGet(rvh, view + 1, 2, back, sizes, out), HOST_BAD_HANDLE);
  EXPECT_EQ(viewClose(rvh, view), 0);
}

// Bool instantiates the suite with false and true.
INSTANTIATE_TEST_SUITE_P(NativeAndFieldByField, BlockTest, ::testing::Bool());

}  // namespace
}  // namespace host
