#include "host/meter.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <csignal>
#include <string>
#include <vector>

#include "tests/support/terminal.h"

namespace {

class MeterTest : public ::testing::Test {
 protected:
  void TearDown() override {
    host::meterScriptCancel(0);
    host::meterSetClock(nullptr);
  }
};

TEST_F(MeterTest, ScriptedCancelFiresAtTheKthPollOfAnyMeter) {
  host::MeterId a = host::meterOpen(1, "Generating");
  host::MeterId b = host::meterOpen(1, "Other");
  host::meterScriptCancel(3);
  EXPECT_FALSE(host::meterCancelled(a));  // poll 1
  EXPECT_FALSE(host::meterCancelled(b));  // poll 2
  EXPECT_TRUE(host::meterCancelled(a));   // poll 3
  EXPECT_TRUE(host::meterCancelled(b));   // and every poll after
  EXPECT_TRUE(host::meterCancelled(a));
  host::meterScriptCancel(0);
  EXPECT_TRUE(host::meterCancelled(a));  // a cancel, once seen, stays
  host::MeterId c = host::meterOpen(1, "Fresh");
  EXPECT_FALSE(host::meterCancelled(c));
  for (host::MeterId m : {a, b, c}) EXPECT_EQ(host::meterClose(m), 0);
}

TEST_F(MeterTest, StaleIdsAnswerBadHandle) {
  host::MeterId m = host::meterOpen(1, "Title");
  ASSERT_NE(m, 0u);
  ASSERT_EQ(host::meterClose(m), 0);
  host::MeterId n = host::meterOpen(1, "Next");  // takes the same slot
  ASSERT_NE(n, 0u);
  EXPECT_NE(n, m);
  EXPECT_EQ(host::meterSetText(m, "x"), host::HOST_BAD_HANDLE);
  EXPECT_EQ(host::meterSetPercent(m, 5), host::HOST_BAD_HANDLE);
  EXPECT_EQ(host::meterClose(m), host::HOST_BAD_HANDLE);
  EXPECT_FALSE(host::meterTextDue(m));
  host::meterScriptCancel(1);
  EXPECT_FALSE(host::meterCancelled(m));  // a stale poll does not count
  EXPECT_TRUE(host::meterCancelled(n));
  EXPECT_EQ(host::meterSetText(n, "ok"), 0);
  EXPECT_EQ(host::meterClose(n), 0);
  EXPECT_EQ(host::meterSetText(0, "x"), host::HOST_BAD_HANDLE);
}

TEST_F(MeterTest, TableIsSmallAndFullTableAnswersZero) {
  std::vector<host::MeterId> open;
  for (host::MeterId m; (m = host::meterOpen(1, "m")) != 0;) {
    open.push_back(m);
    ASSERT_LE(open.size(), 64u);
  }
  EXPECT_GE(open.size(), 1u);
  EXPECT_EQ(host::meterClose(open.back()), 0);
  open.back() = host::meterOpen(1, "again");  // a freed slot opens again
  EXPECT_NE(open.back(), 0u);
  for (host::MeterId m : open) EXPECT_EQ(host::meterClose(m), 0);
}

TEST_F(MeterTest, TextIsDueFirstThenEvery200Ms) {
  static int64_t now = 1000;
  host::meterSetClock([] { return now; });
  host::MeterId m = host::meterOpen(1, "t");
  struct Step {
    int64_t at;
    bool due;
  };
  const Step steps[] = {{1000, true},  {1100, false}, {1199, false}, {1200, true},
                        {1350, false}, {1400, true},  {5000, true}};
  for (const Step& s : steps) {
    now = s.at;
    EXPECT_EQ(host::meterTextDue(m), s.due) << s.at;
  }
  host::meterClose(m);
}

TEST_F(MeterTest, SilentWhenStderrIsNoTerminalAndPercentClamped) {
  ::testing::internal::CaptureStderr();
  host::MeterId m = host::meterOpen(1, "Title");
  EXPECT_EQ(host::meterSetText(m, "Row 1"), 0);
  EXPECT_EQ(host::meterSetPercent(m, 150), 0);
  EXPECT_EQ(host::meterSetPercent(m, -3), 0);
  EXPECT_EQ(host::meterClose(m), 0);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

TEST_F(MeterTest, DrawsTitleTextAndClampedPercentOnATerminal) {
  std::string out = klvtest::drawnOnTerminal([] {
    host::MeterId m = host::meterOpen(1, "Generating report");
    host::meterSetText(m, "Row 17");
    host::meterSetPercent(m, 150);
    host::meterClose(m);
  });
  if (out == "no pty") GTEST_SKIP() << "no pseudo-terminal in this environment";
  EXPECT_NE(out.find("Generating report: Row 17 100%"), std::string::npos) << out;
  EXPECT_EQ(out.find("150"), std::string::npos) << out;
}

int g_testHandlerCalls = 0;
void testHandler(int) { ++g_testHandlerCalls; }

TEST_F(MeterTest, CtrlCCancelsOpenMetersAndLastCloseRestoresHandler) {
  struct sigaction mine {
  }, saved{}, now{};
  mine.sa_handler = testHandler;
  sigemptyset(&mine.sa_mask);
  ASSERT_EQ(sigaction(SIGINT, &mine, &saved), 0);
  g_testHandlerCalls = 0;

  host::MeterId a = host::meterOpen(1, "a");
  host::MeterId b = host::meterOpen(1, "b");
  EXPECT_FALSE(host::meterCancelled(a));
  std::raise(SIGINT);
  EXPECT_EQ(g_testHandlerCalls, 0);  // the meter took it, the process goes on
  EXPECT_TRUE(host::meterCancelled(a));
  EXPECT_TRUE(host::meterCancelled(b));  // every open meter is cancelled
  host::meterClose(a);
  std::raise(SIGINT);  // one meter still open: still caught
  EXPECT_EQ(g_testHandlerCalls, 0);
  host::meterClose(b);

  ASSERT_EQ(sigaction(SIGINT, nullptr, &now), 0);
  EXPECT_EQ(now.sa_handler, &testHandler);
  std::raise(SIGINT);
  EXPECT_EQ(g_testHandlerCalls, 1);
  // A Ctrl-C left unread by the closed meters does not cancel a new one.
  host::MeterId c = host::meterOpen(1, "c");
  EXPECT_FALSE(host::meterCancelled(c));
  host::meterClose(c);
  sigaction(SIGINT, &saved, nullptr);
}

}  // namespace
