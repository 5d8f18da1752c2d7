/*
 * Exercises the security table through its public calls on a real session: link security, all
 * rights and resource grants, each set per link and through kEveryLink. Each test gets a fresh
 * session in SetUp, and TearDown drops its table entry and closes it, so no grant carries over
 * into the next test.
 */
#include "host/security.h"

#include <gtest/gtest.h>

namespace host {
namespace {

class SecurityTest : public ::testing::Test {
 protected:
  void SetUp() override {
    s_ = sessionOpen("CLERK", "SAMLTD");
    // A session ID of 0 means the open failed.
    ASSERT_NE(s_, 0u);
  }
  void TearDown() override {
    secForgetSession(s_);
    sessionClose(s_);
  }
  SessionId s_ = 0;
};

TEST_F(SecurityTest, LinkStateIsOffUntilTurnedOnAndPerLink) {
  bool on = true;
  EXPECT_EQ(secLinkState(s_, 3, &on), 0);
  EXPECT_FALSE(on);
  ASSERT_EQ(secSetLinkSecurity(s_, 3, true), 0);
  EXPECT_EQ(secLinkState(s_, 3, &on), 0);
  EXPECT_TRUE(on);
  EXPECT_EQ(secLinkState(s_, 4, &on), 0);
  EXPECT_FALSE(on);
  ASSERT_EQ(secSetLinkSecurity(s_, 3, false), 0);
  EXPECT_EQ(secLinkState(s_, 3, &on), 0);
  EXPECT_FALSE(on);
}

TEST_F(SecurityTest, BadArgumentsAndClosedSessions) {
  bool on = false;
  EXPECT_EQ(secLinkState(s_, 3, nullptr), HOST_BAD_ARGUMENT);
  // Link 0 is refused as a bad handle, not as a bad argument.
  EXPECT_EQ(secLinkState(s_, 0, &on), HOST_BAD_HANDLE);
  EXPECT_EQ(secLinkState(0, 3, &on), HOST_BAD_HANDLE);
  EXPECT_EQ(secSetLinkSecurity(s_, 0, true), HOST_BAD_HANDLE);
  EXPECT_EQ(secGrant(s_, 1, nullptr), HOST_BAD_ARGUMENT);
  EXPECT_EQ(secGrant(s_, 1, "   "), HOST_BAD_ARGUMENT);
  // A non-blank 11th character makes the name too long to grant.
  EXPECT_EQ(secGrant(s_, 1, "QXCOMMINQ12"), HOST_BAD_ARGUMENT);  // 11 characters
  EXPECT_FALSE(secHoldsResource(s_, 1, nullptr));

  // A grant of a session that is closed answers for nobody afterwards.
  SessionId other = sessionOpen("GONE", "SAMLTD");
  ASSERT_EQ(secGrant(other, kEveryLink, "QXSETUP"), 0);
  ASSERT_EQ(secSetAllRights(other, kEveryLink, true), 0);
  sessionClose(other);
  // After close, the queries fail sessionValid first, so the grants made above no longer answer.
  EXPECT_FALSE(secHoldsResource(other, 1, "QXSETUP"));
  EXPECT_FALSE(secAllRights(other, 1));
  EXPECT_EQ(secGrant(other, 1, "QXSETUP"), HOST_BAD_HANDLE);
  // Dropping the entry is harmless even when sessionClose already did.
  secForgetSession(other);
}

TEST_F(SecurityTest, GrantsByLinkAndForEveryLink) {
  ASSERT_EQ(secGrant(s_, 2, "QXCOMMINQ"), 0);
  // Stored trimmed as "QXSETUP", so both padded and unpadded queries match.
  ASSERT_EQ(secGrant(s_, kEveryLink, "QXSETUP   "), 0);  // blank-padded form
  struct Case {
    SecurityLink link;
    const char* resource;
    bool held;
  } cases[] = {
      {2, "QXCOMMINQ ", true},  {2, "QXCOMMINQ", true},  {3, "QXCOMMINQ", false},
      {2, "QXSETUP", true},     {7, "QXSETUP   ", true}, {2, "qxsetup", false},
      {2, "QXDESIGNER", false}, {2, "", false},          {2, "          ", false},
  };
  // Link 7 holds QXSETUP only through the kEveryLink grant. "qxsetup" fails because names compare
  // with case included.
  for (const Case& c : cases)
    EXPECT_EQ(secHoldsResource(s_, c.link, c.resource), c.held) << c.link << " " << c.resource;

  ASSERT_EQ(secRevoke(s_, 2, "QXCOMMINQ"), 0);
  EXPECT_FALSE(secHoldsResource(s_, 2, "QXCOMMINQ"));
  // Revoking on link 2 removes only the (2, QXSETUP) pair, which was never granted.
  ASSERT_EQ(secRevoke(s_, 2, "QXSETUP"), 0);  // the every-link grant stays
  EXPECT_TRUE(secHoldsResource(s_, 2, "QXSETUP"));
  // Forgetting drops every grant at once, and TearDown's second forget finds nothing to erase.
  secForgetSession(s_);
  EXPECT_FALSE(secHoldsResource(s_, 2, "QXSETUP"));
}

TEST_F(SecurityTest, AllRightsByLinkAndForEveryLink) {
  EXPECT_FALSE(secAllRights(s_, 1));
  ASSERT_EQ(secSetAllRights(s_, 1, true), 0);
  EXPECT_TRUE(secAllRights(s_, 1));
  EXPECT_FALSE(secAllRights(s_, 2));
  ASSERT_EQ(secSetAllRights(s_, kEveryLink, true), 0);
  EXPECT_TRUE(secAllRights(s_, 2));
  // kEveryLink and link 1 are separate entries, so both must be cleared before link 1 loses all
  // rights.
  ASSERT_EQ(secSetAllRights(s_, kEveryLink, false), 0);
  ASSERT_EQ(secSetAllRights(s_, 1, false), 0);
  EXPECT_FALSE(secAllRights(s_, 1));
}

}  // namespace
}  // namespace host
