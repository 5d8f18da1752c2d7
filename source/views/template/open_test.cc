// Instance open and close: open flags, the instance's initial state, open
// data, the allocation-failure sweep, table handles, and the first cut of
// field get and put.
#include "open.h"

#include <cstring>
#include <string>

#include "messages.h"
#include "testing.h"
#include "tests/plugins/qxtest/qxtest_view.h"

namespace tmpl::testing {
namespace {

// OpenTest adds nothing to TemplateTest; the tests rely on its Open, Close, Roto, Request,
// Messages, session_ and baseline_.
class OpenTest : public TemplateTest {};

// Each row traces the flag word through the open. 0x045 has low six bits 5, so the capacity is 5,
// and 0x40 is set, so read-ahead is on. 0x03F gives capacity 63 but leaves read-ahead off. A zero
// capacity field falls back to 8. 0x140 shows that 0x40 beats 0x100. 0x800 clears passOpenFlags.
TEST_F(OpenTest, OpenFlagsSetReadAheadAndValidation) {
  const struct {
    int32_t flags;
    uint16_t capacity;
    int32_t readAhead, noValidation, passOpenFlags;
  } cases[] = {
      {0x000, 8, 0, 0, 1}, {0x045, 5, 1, 0, 1}, {0x03F, 63, 0, 0, 1},
      {0x100, 8, 0, 1, 1}, {0x140, 8, 1, 0, 1},  // read-ahead keeps validation on
      {0x800, 8, 0, 0, 0}, {0x600, 8, 0, 0, 1},  // recorded, no effect
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flags);
    ViewInstance* v = Open(c.flags);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->readAheadCapacity, c.capacity);
    EXPECT_EQ(v->readAhead, c.readAhead);
    EXPECT_EQ(v->noValidation, c.noValidation);
    EXPECT_EQ(v->passOpenFlags, c.passOpenFlags);
    EXPECT_EQ(v->openFlags, c.flags);
    // The read-ahead buffer is allocated even when read-ahead is off.
    EXPECT_NE(v->readAheadBuffer, nullptr);
    EXPECT_EQ(Close(v), 0);
  }
  // Back at the baseline after the loop, so each Close freed everything its open took.
  EXPECT_EQ(host::memLiveCount(), baseline_);
}

TEST_F(OpenTest, InitialInstanceState) {
  // The second argument becomes the instance's hostView.
  ViewInstance* v = Open(0, 0x1234);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->hpib, session_);
  EXPECT_EQ(v->wLinkNo, 1);
  EXPECT_EQ(v->hostView, 0x1234);
  EXPECT_EQ(v->viewId, host::viewIdFromText("QX9990"));
  EXPECT_EQ(v->call.inCall, 0);
  EXPECT_EQ(v->pseudo997, 0);
  EXPECT_EQ(v->pseudo994, 1);
  EXPECT_EQ(v->pseudo993, 1);
  EXPECT_EQ(v->keyCount, 1);
  // hostBlock starts with a 16-bit size. It is read with memcpy because the block need not be
  // aligned for uint16_t.
  EXPECT_EQ(v->imageLength[0], 74u);
  uint16_t size;
  std::memcpy(&size, v->hostBlock, sizeof size);
  EXPECT_EQ(size, 26);
  // Attribute words: definition flags XOR 6, plus 0x80 on key 0's field
  // and 0x08 on the fields of the current order's key (key 0 at open).
  const struct {
    int32_t field;
    uint32_t word;
  } attrs[] = {
      {qxtest::kCode, kAttrEnabled | kAttrEditable | kAttrKey0 | kAttrOrderKey},
      {qxtest::kName, kAttrEnabled | kAttrEditable},
      {qxtest::kFixed, kAttrEnabled},
      {qxtest::kHidden, kAttrEditable},
  };
  // attribs is indexed by field number, and index 0 is kept as a sentinel that carries no bits.
  for (const auto& a : attrs) EXPECT_EQ(v->attribs[a.field], a.word) << a.field;
  EXPECT_EQ(v->attribs[0], 0u) << "the sentinel is no field";
  EXPECT_EQ(Close(v), 0);
}

TEST_F(OpenTest, PlainOpenHasNoHostViewAndNoData) {
  // lpv is preset to 0xDEAD, so the checks below prove that the open overwrote it.
  host::RotoRequest r = Request(host::OP_OPEN, reinterpret_cast<void*>(0xDEAD));
  r.lParam = session_;
  // 0x10001 masked to its low 16 bits is 1, which the wLinkNo check confirms.
  r.wParam = 0x10001;  // link in the low 16 bits; the high bits are ignored
  ASSERT_EQ(Roto(&r), 0);
  auto* v = static_cast<ViewInstance*>(r.lpv);
  EXPECT_EQ(v->hostView, 0);
  EXPECT_EQ(v->wLinkNo, 1);
  EXPECT_EQ(v->openFlags, 0);
  EXPECT_EQ(v->openData, nullptr);
  EXPECT_EQ(Close(v), 0);
}

TEST_F(OpenTest, OpenDataIsCopied) {
  // The data array sits right after the fixed fields, so a size of sizeof req.r + 5 leaves exactly
  // 5 bytes of open data.
  struct {
    host::RotoRequest r;
    char data[5];
  } req{};
  req.r.op = host::OP_INSTANCE_OPEN;
  req.r.lParam = session_;
  req.r.wParam = 1;
  std::memcpy(req.data, "ABCDE", 5);
  ASSERT_EQ(Roto(&req.r, static_cast<int32_t>(sizeof req.r + 5)), 0);
  auto* v = static_cast<ViewInstance*>(req.r.lpv);
  ASSERT_EQ(v->openDataLength, 5);
  // A different address with equal bytes shows that the instance holds a copy, not the caller's
  // buffer.
  EXPECT_NE(v->openData, reinterpret_cast<unsigned char*>(req.data));
  EXPECT_EQ(std::memcmp(v->openData, "ABCDE", 5), 0);
  EXPECT_EQ(Close(v), 0);

  // Exactly the fixed fields: no open data.
  ASSERT_EQ(Roto(&req.r), 0);
  // The second open writes a new instance into the same req.r.lpv.
  v = static_cast<ViewInstance*>(req.r.lpv);
  EXPECT_EQ(v->openData, nullptr);
  EXPECT_EQ(v->openDataLength, 0);
  EXPECT_EQ(Close(v), 0);

  // A negative length is no open data.
  void* out = nullptr;
  // Data is not null but len is -3, so nothing is copied.
  ASSERT_EQ(OpenBody(qxtest::kView, 0, session_, 1, 0, "XYZ", -3, &out), 0);
  v = static_cast<ViewInstance*>(out);
  EXPECT_EQ(v->openData, nullptr);
  EXPECT_EQ(genClose(v), 0);  // opened by this copy of the template
  // Nothing is left allocated after the three opens and closes.
  EXPECT_EQ(host::memLiveCount(), baseline_);
}

// The sweep fails the k-th allocation for k = 1, 2, ... until an open succeeds. Seven failures
// mean k = 1..7 fail and k = 8 opens.
TEST_F(OpenTest, EveryAllocationFailureFreesWhatWasTaken) {
  struct {
    host::RotoRequest r;
    char data[3];
  } req{};
  int failures = 0;
  for (int64_t k = 1; k < 100; ++k) {
    SCOPED_TRACE(k);
    // Each round resets lpv to 0xDEAD, so the nullptr check shows that a failed open writes
    // nullptr.
    req.r = Request(host::OP_INSTANCE_OPEN, reinterpret_cast<void*>(0xDEAD));
    req.r.lParam = session_;
    // Messages are cleared per round so that exactly one message belongs to this attempt.
    host::msgClear(session_);
    host::memFailAt(k);
    const int16_t s = Roto(&req.r, static_cast<int32_t>(sizeof req.r + sizeof req.data));
    // Injection is switched off at once, so Close and the checks allocate normally.
    host::memFailAt(0);
    if (s == 0) {
      EXPECT_EQ(Close(static_cast<ViewInstance*>(req.r.lpv)), 0);
      EXPECT_EQ(host::memLiveCount(), baseline_);
      break;
    }
    ++failures;
    // Whichever allocation fails, the status is the same.
    EXPECT_EQ(s, host::VIEW_NO_MEMORY);
    EXPECT_EQ(req.r.lpv, nullptr);
    EXPECT_EQ(host::memLiveCount(), baseline_);
    auto msgs = Messages();
    ASSERT_EQ(msgs.size(), 1u);
    EXPECT_EQ(msgs[0].number, kMsgNoMemory);
    // The expected text is formatted from two application texts.
    EXPECT_EQ(msgs[0].text, Formatted(kMsgNoMemory, {host::textGet(host::kAppQX, 9991),
                                                     host::textGet(host::kAppQX, kTextOpBase)}));
  }
  // The instance, the open data, three images of the one table, the browse
  // state and the read-ahead buffer: seven places that can fail.
  EXPECT_EQ(failures, 7);
}

TEST_F(OpenTest, HandlesCopyAtMostTheStoredTables) {
  ViewInstance* v = Open();
  // One table is stored, so at most one handle can be copied.
  v->tableHandles[0] = 0x0042;
  // 0xAAAA marks the slots that must stay untouched.
  uint16_t out[3] = {0xAAAA, 0xAAAA, 0xAAAA};
  host::RotoRequest r = Request(host::OP_HANDLES, v);
  r.lpArg1 = out;
  r.lParam = 3;
  EXPECT_EQ(Roto(&r), 0);
  EXPECT_EQ(out[0], 0x0042);
  EXPECT_EQ(out[1], 0xAAAA);
  out[0] = 0xAAAA;
  // A count of 0 copies nothing.
  r.lParam = 0;
  EXPECT_EQ(Roto(&r), 0);
  EXPECT_EQ(out[0], 0xAAAA);
  r.lParam = 1;
  // A null out with count 1 would need a copy, hence VIEW_BAD_SIZE.
  r.lpArg1 = nullptr;
  EXPECT_EQ(Roto(&r), host::VIEW_BAD_SIZE);
  EXPECT_EQ(Close(v), 0);
}

TEST_F(OpenTest, GetAndPutOnTheRecordImage) {
  ViewInstance* v = Open();
  // The name field is 20 bytes, so "AB" is padded with 18 blanks.
  EXPECT_EQ(PutText(v, qxtest::kName, "AB"), 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(FieldData(v, qxtest::kName, v->images)), 20),
            "AB" + std::string(18, ' '));
  EXPECT_TRUE(v->attribs[qxtest::kName] & kAttrChanged);
  EXPECT_EQ(v->recordChanged, 1);
  // 25 characters are cut to 20. A 24-byte Get then pads with 4 blanks, and a 3-byte Get
  // truncates.
  EXPECT_EQ(PutText(v, qxtest::kName, std::string(25, 'x')), 0);
  char buf[24];
  EXPECT_EQ(Get(v, qxtest::kName, buf, sizeof buf), 0);
  EXPECT_EQ(std::string(buf, 24), std::string(20, 'x') + "    ");
  EXPECT_EQ(Get(v, qxtest::kName, buf, 3), 0);
  EXPECT_EQ(std::string(buf, 3), "xxx");

  int32_t count = -7, back = 0;
  // The integer field round-trips as raw bytes, sign included.
  EXPECT_EQ(Put(v, qxtest::kCount, &count, sizeof count), 0);
  EXPECT_EQ(Get(v, qxtest::kCount, &back, sizeof back), 0);
  EXPECT_EQ(back, -7);
  // Messages are cleared so that each refused row below sees only its own message.
  host::msgClear(session_);

  // Out-of-range fields (0, -1, kFieldCount + 1) are refused differently: Get answers VIEW_REFUSED
  // and Put answers VIEW_BAD_FIELD. kFixed is enabled but not editable, and kHidden is editable
  // but not enabled, matching the attribute words checked at open.
  const struct {
    bool put;
    int32_t field;
    host::Status status;
    int32_t message;
  } refused[] = {
      {false, 0, host::VIEW_REFUSED, kMsgFieldIndex},
      {false, qxtest::kFieldCount + 1, host::VIEW_REFUSED, kMsgFieldIndex},
      {true, 0, host::VIEW_BAD_FIELD, kMsgFieldIndex},
      {true, -1, host::VIEW_BAD_FIELD, kMsgFieldIndex},
      {true, qxtest::kFixed, host::VIEW_NOT_EDITABLE, kMsgNotEditable},
      {true, qxtest::kHidden, host::VIEW_NOT_ENABLED, kMsgNotEnabled},
      {false, qxtest::kHidden, host::VIEW_NOT_ENABLED, kMsgNotEnabled},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.field);
    char value[4] = {'z', 'z', 'z', 'z'};
    EXPECT_EQ(c.put ? Put(v, c.field, value, 4) : Get(v, c.field, value, 4), c.status);
    auto msgs = Messages();
    ASSERT_EQ(msgs.size(), 1u);
    EXPECT_EQ(msgs[0].number, c.message);
    host::msgClear(session_);
  }
  // A null buffer or a negative size is rejected as a size error.
  EXPECT_EQ(Get(v, qxtest::kName, nullptr, 4), host::VIEW_BAD_SIZE);
  EXPECT_EQ(Put(v, qxtest::kName, "a", -1), host::VIEW_BAD_SIZE);
  EXPECT_EQ(Close(v), 0);
}

}  // namespace
}  // namespace tmpl::testing

namespace tmpl::testing {
namespace {

// A step of the open that answers a warning, a negative status or
// "already reported" lets the open finish and hands that status on; an
// error ends it with everything freed and no instance written.
host::Status gAfterOpen = 0;
// Answers whatever status the current case stores in gAfterOpen.
host::Status AfterOpenHook(ViewInstance*) { return gAfterOpen; }

TEST_F(OpenTest, StepStatusesDecideTheOpen) {
  // Working on a copy keeps qxtest::kView unchanged for the other tests.
  ViewDescriptor d = qxtest::kView;
  d.hooks.afterOpen = AfterOpenHook;
  const struct {
    host::Status step;
    host::Status open;
    bool opened;
  } cases[] = {
      {0, 0, true},
      {host::VIEW_WARNING, host::VIEW_WARNING, true},
      {-20, -20, true},
      {host::VIEW_SKIP, host::VIEW_SKIP, true},
      {host::VIEW_BAD_FIELD, host::VIEW_BAD_FIELD, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.step);
    gAfterOpen = c.step;
    // out is preset to 0x1 so that a failure must write nullptr for the check to pass.
    void* out = reinterpret_cast<void*>(0x1);
    // Four bytes of open data make the failure path free a data copy too.
    EXPECT_EQ(OpenBody(d, 0, session_, 1, 0, "data", 4, &out), c.open);
    EXPECT_EQ(out != nullptr, c.opened);
    if (out != nullptr) {
      EXPECT_EQ(genClose(static_cast<ViewInstance*>(out)), 0);
    }
    EXPECT_EQ(host::memLiveCount(), baseline_);
  }
  // Reset so that later uses of the hook start from 0.
  gAfterOpen = 0;
}

}  // namespace
}  // namespace tmpl::testing
