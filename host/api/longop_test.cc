#include "host/longop.h"

#include <gtest/gtest.h>

#include <string>

#include "host/message.h"
#include "host/roto.h"

namespace {

constexpr uint32_t kCheck = host::viewIdFromText("QX0999");
constexpr uint32_t kGen = host::viewIdFromText("QX0900");

class LongOpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    s_ = host::sessionOpen("ADMIN", "SAMINC");
    ASSERT_NE(s_, 0u);
  }
  void TearDown() override { host::sessionClose(s_); }
  host::SessionId s_ = 0;
};

TEST_F(LongOpTest, BracketsNestAndEachEndNamesItsLink) {
  EXPECT_EQ(host::longOpDepth(s_), 0);
  ASSERT_EQ(host::longOpBegin(s_, 3, kCheck), 0);
  ASSERT_EQ(host::longOpBegin(s_, 4, kGen), 0);
  EXPECT_EQ(host::longOpDepth(s_), 2);
  EXPECT_EQ(host::longOpView(s_), kGen);
  // The inner bracket is on link 4: an end on link 3 closes nothing.
  EXPECT_EQ(host::longOpEnd(s_, 3), host::HOST_BAD_ARGUMENT);
  EXPECT_EQ(host::longOpDepth(s_), 2);
  EXPECT_EQ(host::longOpEnd(s_, 4), 0);
  EXPECT_EQ(host::longOpView(s_), kCheck);
  EXPECT_EQ(host::longOpEnd(s_, 3), 0);
  EXPECT_EQ(host::longOpDepth(s_), 0);
  EXPECT_EQ(host::longOpView(s_), 0u);
  // One end too many.
  EXPECT_EQ(host::longOpEnd(s_, 3), host::HOST_BAD_ARGUMENT);
  EXPECT_EQ(host::longOpDepth(s_), 0);
}

TEST_F(LongOpTest, RefusalsOpenNothing) {
  const host::SessionId closed = host::sessionOpen("U", "X");
  host::sessionClose(closed);
  const struct {
    host::SessionId s;
    host::LinkId link;
    uint32_t view;
    host::Status status;
  } cases[] = {
      {closed, 3, kCheck, host::HOST_BAD_HANDLE},
      {0, 3, kCheck, host::HOST_BAD_HANDLE},
      {s_, 0, kCheck, host::HOST_BAD_ARGUMENT},
      {s_, 3, 0, host::HOST_BAD_ARGUMENT},
      {s_, 3, 0x51581234u + 20000u, host::HOST_BAD_ARGUMENT},  // digits past 9999
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.s) + "/" + std::to_string(c.link) + "/" + std::to_string(c.view));
    EXPECT_EQ(host::longOpBegin(c.s, c.link, c.view), c.status);
    EXPECT_EQ(host::longOpDepth(s_), 0);
  }
  EXPECT_EQ(host::longOpEnd(closed, 3), host::HOST_BAD_HANDLE);
  // The depth is bounded; a refused begin leaves the open ones as they were.
  for (int i = 0; i < host::kLongOpMaxDepth; ++i) ASSERT_EQ(host::longOpBegin(s_, 3, kCheck), 0);
  EXPECT_EQ(host::longOpBegin(s_, 3, kGen), host::HOST_BAD_ARGUMENT);
  EXPECT_EQ(host::longOpDepth(s_), host::kLongOpMaxDepth);
  EXPECT_EQ(host::longOpView(s_), kCheck);
  for (int i = 0; i < host::kLongOpMaxDepth; ++i) ASSERT_EQ(host::longOpEnd(s_, 3), 0);
}

TEST_F(LongOpTest, OpenBracketsCloseWithTheirSession) {
  const host::SessionId other = host::sessionOpen("U", "SAMLTD");
  ASSERT_EQ(host::longOpBegin(s_, 3, kCheck), 0);
  ASSERT_EQ(host::longOpBegin(s_, 3, kGen), 0);
  ASSERT_EQ(host::longOpBegin(other, 5, kCheck), 0);
  host::sessionClose(s_);
  EXPECT_EQ(host::longOpDepth(s_), 0);
  EXPECT_EQ(host::longOpEnd(s_, 3), host::HOST_BAD_HANDLE);
  EXPECT_EQ(host::longOpDepth(other), 1);  // another session's bracket stays
  EXPECT_EQ(host::longOpEnd(other, 5), 0);
  host::sessionClose(other);
  s_ = host::sessionOpen("ADMIN", "SAMINC");
}

// Every way of posting counts its error messages, the ones the full stack
// drops included; the stack itself stays at its limit.
TEST_F(LongOpTest, ErrorCountIncludesDroppedPosts) {
  const uint64_t before = host::msgErrorsPosted(s_);
  EXPECT_EQ(before, 0u);
  const size_t over = host::kMessageStackMax + 250;
  for (size_t i = 0; i < over; ++i) {
    const int severity = i % 5 == 0 ? 1 : 3;  // one in five is information
    ASSERT_EQ(host::msgPostText(s_, severity, "finding " + std::to_string(i)), 0);
  }
  const uint64_t errors = over - (over + 4) / 5;
  EXPECT_EQ(host::msgErrorsPosted(s_), errors);
  EXPECT_EQ(host::msgCount(s_), static_cast<int>(host::kMessageStackMax));
  EXPECT_EQ(host::msgDropped(s_), 250u);
  // The other posting calls count too, as the stack's severity has them
  // (a severity above 3 is an error, one below 1 information).
  host::msgPost(s_, "QX", 999999, 3, "a");
  host::msgPost(s_, "QX", 999999, 7, "b");
  host::msgPost(s_, "QX", 999999, 2, "c");
  host::msgPostDbError(s_, "QX", "QX0020", host::kDbErrorKindDatabase, 0, host::DB_ERROR, nullptr);
  host::msgPostText(s_, 0, "information");
  ::testing::internal::CaptureStderr();
  host::msgBox(s_, 3, "box");
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(host::msgErrorsPosted(s_), errors + 4);
  EXPECT_EQ(host::msgDropped(s_), 256u);
  // Clearing the stack keeps the count: a run counts by difference.
  host::msgClear(s_);
  EXPECT_EQ(host::msgErrorsPosted(s_), errors + 4);
  host::msgPostText(s_, 3, "after the clear");
  EXPECT_EQ(host::msgErrorsPosted(s_) - (errors + 4), 1u);
  EXPECT_EQ(host::msgCount(s_), 1);
  // Posts to a closed session count nowhere.
  const host::SessionId closed = s_;
  host::sessionClose(closed);
  EXPECT_EQ(host::msgPostText(closed, 3, "late"), host::HOST_BAD_HANDLE);
  EXPECT_EQ(host::msgErrorsPosted(closed), 0u);
  EXPECT_EQ(host::msgDropped(closed), 0u);
  s_ = host::sessionOpen("ADMIN", "SAMINC");
  EXPECT_EQ(host::msgErrorsPosted(s_), 0u);
}

// A summary posted under a held summary setting reaches a full stack; the
// reserve is bounded, and ordinary posts are still dropped.
TEST_F(LongOpTest, HeldSummarySettingKeepsPostsPastTheLimit) {
  for (size_t i = 0; i < host::kMessageStackMax; ++i) host::msgPostText(s_, 3, "finding");
  host::msgPostText(s_, 1, "Report Groups\n");  // dropped: no hold
  EXPECT_EQ(host::msgCount(s_), static_cast<int>(host::kMessageStackMax));

  const int32_t token = host::msgQuerySetting(s_, host::kMsgSettingSummary);
  ASSERT_NE(token, 0);
  EXPECT_EQ(host::msgSettingHolds(s_, host::kMsgSettingSummary), 1);
  host::msgPostText(s_, 1, "1 Error(s) found in Report Groups\n");
  host::msgRestoreSetting(s_, host::kMsgSettingSummary, token);
  EXPECT_EQ(host::msgSettingHolds(s_, host::kMsgSettingSummary), 0);
  host::msgPostText(s_, 3, "dropped again");
  ASSERT_EQ(host::msgCount(s_), static_cast<int>(host::kMessageStackMax) + 1);
  host::Message last;
  ASSERT_TRUE(host::msgRead(s_, host::msgCount(s_) - 1, &last));
  EXPECT_EQ(last.text, "1 Error(s) found in Report Groups\n");
  EXPECT_EQ(last.severity, 1);

  // The reserve holds kMessageSummaryReserve posts, no more.
  const int32_t again = host::msgQuerySetting(s_, host::kMsgSettingSummary);
  for (size_t i = 0; i < host::kMessageSummaryReserve + 10; ++i) host::msgPostText(s_, 1, "s");
  host::msgRestoreSetting(s_, host::kMsgSettingSummary, again);
  EXPECT_EQ(host::msgCount(s_),
            static_cast<int>(host::kMessageStackMax + host::kMessageSummaryReserve));
}

TEST_F(LongOpTest, SettingTokensCloseInReverseOrder) {
  const int32_t outer = host::msgQuerySetting(s_, host::kMsgSettingSummary);
  const int32_t inner = host::msgQuerySetting(s_, host::kMsgSettingSummary);
  ASSERT_NE(outer, 0);
  ASSERT_NE(inner, 0);
  EXPECT_NE(outer, inner);
  const host::SessionId other = host::sessionOpen("U", "SAMLTD");
  // Tokens of another session, another setting, 0 or closed ones change
  // nothing.
  host::msgRestoreSetting(other, host::kMsgSettingSummary, inner);
  host::msgRestoreSetting(s_, 3, inner);
  host::msgRestoreSetting(s_, host::kMsgSettingSummary, 0);
  EXPECT_EQ(host::msgSettingHolds(s_, host::kMsgSettingSummary), 2);
  // Restoring the outer token closes the inner hold with it.
  host::msgRestoreSetting(s_, host::kMsgSettingSummary, outer);
  EXPECT_EQ(host::msgSettingHolds(s_, host::kMsgSettingSummary), 0);
  host::msgRestoreSetting(s_, host::kMsgSettingSummary, inner);
  EXPECT_EQ(host::msgSettingHolds(s_, host::kMsgSettingSummary), 0);
  // Unknown settings and sessions get no token.
  EXPECT_EQ(host::msgQuerySetting(s_, 3), 0);
  host::sessionClose(other);
  EXPECT_EQ(host::msgQuerySetting(other, host::kMsgSettingSummary), 0);
  // A hold left open goes with its session.
  const host::SessionId third = host::sessionOpen("U", "SAMEUR");
  ASSERT_NE(host::msgQuerySetting(third, host::kMsgSettingSummary), 0);
  host::sessionClose(third);
  EXPECT_EQ(host::msgSettingHolds(third, host::kMsgSettingSummary), 0);
}

}  // namespace
