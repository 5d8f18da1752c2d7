// The wrappers for calls to other views, through the runtime on the raw
// test view (tests/plugins/rawview/rawview.h): each argument reaches the
// target in its place, and an empty or closed slot is refused by the
// runtime without reaching a plug-in.
#include "viewcalls.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "host/runtime.h"
#include "host/session.h"

namespace tmpl {
namespace {

constexpr uint32_t kRawId = host::viewIdFromText("QX9991");

class ViewCallsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("KLV_PLUGIN_DIR", KLV_PLUGIN_DIR, 1);
    std::string pattern =
        (std::filesystem::temp_directory_path() / "klv-viewcalls-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    session_ = host::sessionOpen("TESTER", "SAMLTD");
    ASSERT_EQ(host::rvRegistryCreate(session_, dir_), 0);
    ASSERT_EQ(host::rvRegistryAttach(dir_), 0);
    ASSERT_EQ(host::rvRegister(session_, kRawId, "librawview.so", 0), 0);
    host::RvHandle rvh = 0;
    ASSERT_EQ(host::rvLoad(session_, kRawId, &rvh), 0);
    slot_.rvh = SlotHandle(rvh);
  }

  void TearDown() override {
    host::rvRelease(RvhOf(slot_));
    EXPECT_EQ(host::viewOpenCount(), 0);
    EXPECT_EQ(host::rvLoadedCount(), 0);
    host::rvRegistryDetach();
    host::sessionClose(session_);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  int32_t GetInt(int32_t field) {
    int32_t v = -1;
    EXPECT_EQ(viewExtendedGet(slot_, field, &v, sizeof v), 0);
    return v;
  }

  std::string dir_;
  host::SessionId session_ = 0;
  CompositeSlot slot_{};
};

TEST_F(ViewCallsTest, OpenAndInstanceOpenFillTheSlot) {
  ASSERT_EQ(viewExtendedOpen(&slot_, session_, 1), 0);
  ASSERT_NE(slot_.view, nullptr);
  EXPECT_EQ(GetInt(7), 0);  // no flags with a plain open
  EXPECT_EQ(viewExtendedClose(slot_), 0);

  const int32_t data = 4711;
  ASSERT_EQ(viewExtendedInstanceOpen(&slot_, session_, 1, 0x45, &data, sizeof data), 0);
  EXPECT_EQ(GetInt(7), 0x45);
  EXPECT_EQ(GetInt(4), 4711);
  EXPECT_EQ(GetInt(6), static_cast<int32_t>(ViewOf(slot_)));  // its own handle as host view
  EXPECT_EQ(viewExtendedClose(slot_), 0);
  // The closed instance's handle is refused from now on.
  int32_t v = 0;
  EXPECT_EQ(viewExtendedGet(slot_, 1, &v, sizeof v), host::HOST_BAD_HANDLE);
  EXPECT_EQ(viewExtendedClose(slot_), host::HOST_BAD_HANDLE);
}

TEST_F(ViewCallsTest, ArgumentsReachTheTarget) {
  ASSERT_EQ(viewExtendedInstanceOpen(&slot_, session_, 1, 0, nullptr, 0), 0);
  const int32_t value = 42;
  EXPECT_EQ(viewExtendedPut(slot_, 2, &value, sizeof value, true), 0);
  EXPECT_EQ(GetInt(2), 42);
  EXPECT_EQ(viewExtendedPut(slot_, 5, &value, sizeof value, false), host::VIEW_NOT_EDITABLE);

  // A notification subscribed through the wrapper arrives with its context;
  // after the unsubscription it no longer does.
  static int calls;
  static intptr_t seen;
  calls = 0;
  auto cb = [](intptr_t ctx, int32_t, uint32_t, intptr_t, intptr_t, intptr_t, intptr_t) -> int16_t {
    ++calls;
    seen = ctx;
    return 0;
  };
  EXPECT_EQ(viewExtendedInstanceNotify(slot_, cb, 0x5151, 0), 0);
  EXPECT_EQ(viewExtendedProcess(slot_), 0);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(seen, 0x5151);
  EXPECT_EQ(viewExtendedInstanceNotify(slot_, cb, 0x5151, 1), 0);
  EXPECT_EQ(viewExtendedProcess(slot_), 0);
  EXPECT_EQ(calls, 1);

  // Compose hands the count set right before it.
  const host::CompositeHandle list[2] = {{1, 2}, {3, 4}};
  EXPECT_EQ(host::viewCompCnt(RvhOf(slot_), ViewOf(slot_), 2), 0);
  EXPECT_EQ(viewExtendedCompose(slot_, list), 0);
  EXPECT_EQ(GetInt(5), 2);

  // A forwarded request reaches the target's instance; the caller's record
  // keeps its own lpv.
  int32_t got = 0;
  host::RotoRequest r{};
  r.op = host::OP_GET;
  r.lField = 2;
  r.lpArg1 = &got;
  r.lParam = sizeof got;
  EXPECT_EQ(viewExtendedCall(slot_, &r, host::kRotoHeaderSize), 0);
  EXPECT_EQ(got, 42);
  EXPECT_EQ(r.lpv, nullptr);
  EXPECT_EQ(viewExtendedCall(slot_, nullptr, host::kRotoHeaderSize), host::VIEW_BAD_SIZE);
  EXPECT_EQ(viewExtendedClose(slot_), 0);
}

TEST_F(ViewCallsTest, EmptySlotIsRefused) {
  const CompositeSlot empty{};
  int32_t v = 0;
  EXPECT_EQ(viewExtendedGet(empty, 1, &v, sizeof v), host::HOST_BAD_HANDLE);
  EXPECT_EQ(viewExtendedInit(empty), host::HOST_BAD_HANDLE);
  EXPECT_EQ(viewExtendedFetch(empty), host::HOST_BAD_HANDLE);
  EXPECT_EQ(viewExtendedBrowse(empty, "", true), host::HOST_BAD_HANDLE);
  CompositeSlot loaded = slot_;  // a plug-in without an instance
  EXPECT_EQ(viewExtendedRead(loaded), host::HOST_BAD_HANDLE);
}

}  // namespace
}  // namespace tmpl
