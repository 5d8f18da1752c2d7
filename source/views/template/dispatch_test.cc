// rotoEntry dispatch through the test view's real module: inline answers,
// unknown and unbuilt operations, bad requests, the per-call context and a
// Close from inside a call.
#include "dispatch.h"

#include <cstring>

#include "layer_defs.h"
#include "messages.h"
#include "testing.h"
#include "tests/plugins/qxtest/qxtest_view.h"

namespace tmpl::testing {
namespace {

class DispatchTest : public TemplateTest {};

TEST_F(DispatchTest, InlineAnswersWithAndWithoutInstance) {
  ViewInstance* v = Open();
  ASSERT_NE(v, nullptr);
  const struct {
    int32_t op;
    host::Status status;
    int32_t word;  // answer in lpArg1, -1: none written
  } cases[] = {
      {host::OP_FIELD_COUNT, 0, qxtest::kFieldCount},
      {host::OP_KEY_COUNT, 0, 1},
      {host::OP_RESERVED_10004, 0, -1},
      {host::OP_RESERVED_10102, host::VIEW_NOT_SUPPORTED, -1},
  };
  for (void* lpv : {static_cast<void*>(v), static_cast<void*>(nullptr)}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.op);
      uint16_t word = 0xBEEF;
      host::RotoRequest r = Request(c.op, lpv);
      r.lpArg1 = &word;
      EXPECT_EQ(Roto(&r), c.status);
      EXPECT_EQ(word, c.word < 0 ? 0xBEEF : c.word);
    }
  }
  host::RotoRequest r = Request(host::OP_FIELD_COUNT, v);
  EXPECT_EQ(Roto(&r), host::VIEW_BAD_SIZE) << "no answer word";
  EXPECT_TRUE(Messages().empty());
  EXPECT_EQ(Close(v), 0);
}

TEST_F(DispatchTest, UnknownOperationPostsItsCodeForAnInstance) {
  ViewInstance* v = Open();
  host::RotoRequest r = Request(99, v);
  EXPECT_EQ(Roto(&r), host::VIEW_NOT_SUPPORTED);
  auto msgs = Messages();
  ASSERT_EQ(msgs.size(), 1u);
  EXPECT_EQ(msgs[0].number, kMsgOperation);
  EXPECT_EQ(msgs[0].severity, 3);
  EXPECT_EQ(msgs[0].text, Formatted(kMsgOperation, {host::textGet(host::kAppQX, 9991), "99"}));
  EXPECT_EQ(v->call.inCall, 0);
  EXPECT_EQ(Close(v), 0);
}

TEST_F(DispatchTest, NullInstanceIsNeverRead) {
  // Unknown operation: 103 and no message; known instance operations: an
  // error status, nothing dereferenced.
  host::RotoRequest r = Request(99, nullptr);
  EXPECT_EQ(Roto(&r), host::VIEW_NOT_SUPPORTED);
  for (int32_t op : {host::OP_CLOSE, host::OP_GET, host::OP_PUT, host::OP_INSTANCE_NOTIFY,
                     host::OP_HANDLES, host::OP_INIT, host::OP_FIELD_EXISTS}) {
    SCOPED_TRACE(op);
    r = Request(op, nullptr);
    EXPECT_EQ(Roto(&r), host::HOST_BAD_HANDLE);
  }
  EXPECT_TRUE(Messages().empty());
}

TEST_F(DispatchTest, SomethingElseThanAnInstanceIsRefused) {
  alignas(ViewInstance) unsigned char junk[sizeof(ViewInstance)] = {};
  host::RotoRequest r = Request(host::OP_GET, junk);
  EXPECT_EQ(Roto(&r), host::HOST_BAD_HANDLE);
  r = Request(host::OP_CLOSE, junk);
  EXPECT_EQ(Roto(&r), host::HOST_BAD_HANDLE);
}

TEST_F(DispatchTest, RecordShorterThanTheHeaderIsRefused) {
  ViewInstance* v = Open();
  uint16_t word = 0xBEEF;
  host::RotoRequest r = Request(host::OP_FIELD_COUNT, v);
  r.lpArg1 = &word;
  EXPECT_EQ(Roto(&r, host::kRotoHeaderSize - 1), host::VIEW_BAD_SIZE);
  EXPECT_EQ(Roto(&r, -1), host::VIEW_BAD_SIZE);
  EXPECT_EQ(Roto(nullptr, host::kRotoHeaderSize), host::VIEW_BAD_SIZE);
  EXPECT_EQ(word, 0xBEEF);
  EXPECT_EQ(Close(v), 0);
}

TEST_F(DispatchTest, UnbuiltOperationsAnswer103WithoutMessage) {
  ViewInstance* v = Open();
  size_t count = 0;
  const OpSlot* table = OpTable(&count);
  int unbuilt = 0;
  for (size_t i = 0; i < count; ++i) {
    if (table[i].handler != nullptr) continue;
    SCOPED_TRACE(table[i].name);
    ++unbuilt;
    host::RotoRequest r = Request(table[i].op, v);
    EXPECT_EQ(Roto(&r), host::VIEW_NOT_SUPPORTED);
    EXPECT_EQ(r.lpv, v) << "lpv is only written by the open operations";
  }
  EXPECT_GT(unbuilt, 0);
  EXPECT_TRUE(Messages().empty());
  EXPECT_EQ(v->call.inCall, 0);
  EXPECT_EQ(Close(v), 0);
}

// The operations answered without an instance take the handler the
// instance path takes, the layer's record first, for every layer kind: the
// layers that leave them to the common code answer the definition's counts
// on both paths; the extension, whose counts are its bound base's plus its
// own, cannot answer without its instance and refuses, as it did not: it
// answered its own definition's field count, a number no instance gives.
TEST(DispatchWithoutInstance, EveryLayerKindAnswersAsItsInstancePathDoes) {
  static const ExtensionDef kExt = {"QX9998", "QX9999", 1, 1, {2}, {100}};
  struct Case {
    const char* name;
    LayerKind layer;
    host::Status fieldCount;  // status of op 4; answer 3 when 0
    host::Status keyCount;    // status of op 22; answer 1 when 0
    host::Status reserved;    // status of -10004
  };
  const Case cases[] = {
      {"plain", LayerKind::kPlain, 0, 0, 0},
      {"no composite", LayerKind::kNoComposite, 0, 0, 0},
      {"header", LayerKind::kHeader, 0, 0, 0},
      {"header-lines", LayerKind::kHeaderLines, 0, 0, 0},
      {"detail", LayerKind::kDetail, 0, 0, 0},
      {"two-table", LayerKind::kTwoTable, 0, 0, 0},
      {"process", LayerKind::kProcess, 0, 0, 0},
      {"extension", LayerKind::kExtension, host::HOST_BAD_HANDLE, host::HOST_BAD_HANDLE,
       host::HOST_BAD_HANDLE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ViewDescriptor d{};
    std::memcpy(d.viewId, "QX9998", 7);
    d.layer = c.layer;
    d.fieldCount = 3;
    d.keyCount = 1;
    d.tableCount = d.storedTableCount = c.layer == LayerKind::kTwoTable ? 2 : 1;
    if (c.layer == LayerKind::kExtension) d.extension = &kExt;
    const struct {
      int32_t op;
      host::Status status;
      uint16_t answer;
    } ops[] = {{host::OP_FIELD_COUNT, c.fieldCount, 3},
               {host::OP_KEY_COUNT, c.keyCount, 1},
               {host::OP_RESERVED_10004, c.reserved, 0}};
    for (const auto& o : ops) {
      SCOPED_TRACE(o.op);
      uint16_t word = 0xBEEF;
      host::RotoRequest r = Request(o.op, nullptr);
      r.lpArg1 = &word;
      EXPECT_EQ(templateRoto(d, &r, sizeof r), o.status);
      if (o.status == 0 && o.op != host::OP_RESERVED_10004) EXPECT_EQ(word, o.answer);
      else EXPECT_EQ(word, 0xBEEF);
    }
  }
}

TEST(OpTable, EveryCodeFindsItsOwnSlot) {
  size_t count = 0;
  const OpSlot* table = OpTable(&count);
  for (size_t i = 0; i < count; ++i) EXPECT_EQ(FindOp(table[i].op), &table[i]);
  for (int32_t op : {36, -1, -9999, -10005, -10252, 1000}) EXPECT_EQ(FindOp(op), nullptr) << op;
}

// A subscriber that runs operations on the notifying instance from inside
// its callback.
struct Reentry {
  ViewInstance* v;
  int16_t closeStatus = -1;
  int32_t innerInCall = -1;
  int16_t getStatus = -1;
  char got[20] = {};
};
class ReentryTest : public TemplateTest {
 public:
  static int16_t Callback(intptr_t ctx, int32_t reason, uint32_t, intptr_t, intptr_t, intptr_t,
                          intptr_t) {
    auto* re = reinterpret_cast<Reentry*>(ctx);
    if (reason != host::FIELD_VALUE) return 0;
    re->innerInCall = re->v->call.inCall;
    host::RotoRequest r = Request(host::OP_GET, re->v);
    r.lField = qxtest::kName;
    r.lpArg1 = re->got;
    r.lParam = sizeof re->got;
    re->getStatus = QxTestPlugin::Get().roto(&r, host::kRotoHeaderSize);
    r = Request(host::OP_CLOSE, re->v);
    re->closeStatus = QxTestPlugin::Get().roto(&r, host::kRotoHeaderSize);
    return 0;
  }
};

TEST_F(ReentryTest, CloseInsideACallIsRefusedAndContextRestored) {
  ViewInstance* v = Open();
  Reentry re{v};
  ASSERT_EQ(Subscribe(v, &ReentryTest::Callback, reinterpret_cast<intptr_t>(&re)), 0);
  EXPECT_EQ(PutText(v, qxtest::kName, "Widget"), 0);
  EXPECT_EQ(re.innerInCall, 1);
  EXPECT_EQ(re.getStatus, 0);
  EXPECT_EQ(std::string(re.got, 6), "Widget");
  EXPECT_EQ(re.closeStatus, host::HOST_IN_CALL);
  // The outer call put everything back; the instance is still whole.
  EXPECT_EQ(v->call.inCall, 0);
  EXPECT_EQ(v->call.rotoView, nullptr);
  EXPECT_EQ(v->magic, kInstanceMagic);
  char buf[6];
  EXPECT_EQ(Get(v, qxtest::kName, buf, sizeof buf), 0);
  EXPECT_EQ(Close(v), 0);
  EXPECT_EQ(host::memLiveCount(), baseline_);
}

}  // namespace
}  // namespace tmpl::testing

namespace tmpl::testing {
namespace {

// Views that carry the host's call-nesting counter in their call context
// get it back after every call, however the call left it; each
// notification runs one level deeper.
host::SessionId gNestSession = 0;
int32_t gNestInCallback = -1;
host::Status UnbalancedHook(ViewInstance*, int32_t, const void*, uint16_t) {
  host::sessionNesting(gNestSession, 3);
  return 0;
}
int16_t NestProbe(intptr_t, int32_t, uint32_t, intptr_t, intptr_t, intptr_t, intptr_t) {
  gNestInCallback = host::sessionNesting(gNestSession, 0);
  return 0;
}

TEST_F(DispatchTest, NestingCounterIsRestoredAfterTheCall) {
  ViewDescriptor d = qxtest::kView;
  d.flags |= kViewSaveNesting;
  d.hooks.putEtc = UnbalancedHook;
  gNestSession = session_;
  host::RotoRequest r = Request(host::OP_INSTANCE_OPEN);
  r.lParam = session_;
  ASSERT_EQ(templateRoto(d, &r, host::kRotoHeaderSize), 0);
  void* v = r.lpv;
  r = Request(host::OP_INSTANCE_NOTIFY, v);
  r.lpArg1 = reinterpret_cast<void*>(&NestProbe);
  ASSERT_EQ(templateRoto(d, &r, host::kRotoHeaderSize), 0);

  const int32_t before = host::sessionNesting(session_, 0);
  int32_t count = 5;
  r = Request(host::OP_PUT, v);
  r.lField = qxtest::kCount;
  r.lpArg1 = &count;
  r.lParam = sizeof count;
  EXPECT_EQ(templateRoto(d, &r, host::kRotoHeaderSize), 0);
  EXPECT_EQ(gNestInCallback, before + 3 + 1);
  EXPECT_EQ(host::sessionNesting(session_, 0), before);
  r = Request(host::OP_CLOSE, v);
  EXPECT_EQ(templateRoto(d, &r, host::kRotoHeaderSize), 0);
}

}  // namespace
}  // namespace tmpl::testing
