// The activation driver against the test activation module qxtact
// (tests/plugins/qxtact), loaded through real dlopen: the order of the six
// entry points, the handle and the block, the deactivation's OPERATION,
// every refusal, and the meter.
#include "host/activate.h"

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "host/link.h"
#include "host/trace.h"
#include "runtime_testing.h"
#include "tests/plugins/qxtact/qxtact.h"
#include "tests/support/terminal.h"

namespace host {
namespace {

// Views registered to variant builds of qxtact: one lacking activateInvoke, one whose setup leaves
// no instance in the block.
constexpr uint32_t kNoInvoke = viewIdFromText("QX9951");
constexpr uint32_t kLeaves = viewIdFromText("QX9952");

class ActivateTest : public RuntimeTest {
 protected:
  // Each test starts with QXTACT_ANSWER unset, so every entry point of the module answers success,
  // and with trace capture on.
  void SetUp() override {
    RuntimeTest::SetUp();
    ASSERT_EQ(rvRegister(session_, qxtact::kViewId, "libqxtact.so", 0), 0);
    ASSERT_EQ(rvRegister(session_, kNoInvoke, "libqxtact_noinvoke.so", 0), 0);
    ASSERT_EQ(rvRegister(session_, kLeaves, "libqxtact_leaves.so", 0), 0);
    ASSERT_EQ(dbSetDirectory(dir_), 0);
    ASSERT_EQ(lnkOpen(session_, "SAMINC", true, &link_), 0);
    unsetenv("QXTACT_ANSWER");
    traceCapture(200);
  }
  void TearDown() override {
    traceCapture(0);
    unsetenv("QXTACT_ANSWER");
    lnkClose(link_);
    RuntimeTest::TearDown();
  }
  // The entry points the module saw, in order (its trace lines).
  static std::vector<std::string> calls() {
    // rfind with position 0 is a prefix test; the first 8 characters, "qxtact: ", are stripped.
    std::vector<std::string> out;
    for (const std::string& line : traceCaptured())
      if (line.rfind("qxtact: ", 0) == 0) out.push_back(line.substr(8));
    return out;
  }
  // The line the module traces from activateSetup, built from the session and link it read through
  // the handle.
  std::string setupLine() const {
    return "activateSetup session " + std::to_string(session_) + " link " + std::to_string(link_);
  }
  LinkId link_ = 0;
};

// The run happens inside drawnOnTerminal to capture the meter's output; the skip comes after the
// call-order checks, so those still run without a pseudo-terminal.
TEST_F(ActivateTest, CallsTheSixEntryPointsInOrderAndEndsTheMeterAtFull) {
  Status st = -1;
  const std::string drawn = klvtest::drawnOnTerminal(
      [&] { st = activateProduct(session_, link_, qxtact::kViewId, ActivationKind::kActivate); });
  EXPECT_EQ(st, 0) << messages();
  const std::vector<std::string> expected = {"activateValidateParams",
                                             "activateCheckPrerequisites",
                                             "activateCheckCompatibility",
                                             setupLine(),
                                             "activateInvoke invoked with OPERATION 1",
                                             "activateCleanup"};
  EXPECT_EQ(calls(), expected);
  // The module reached the signed-on session through the handle.
  EXPECT_EQ(messages(), "qxtact: invoked with OPERATION 1\n");
  if (drawn == "no pty") GTEST_SKIP() << "no pseudo-terminal in this environment";
  // Steps 1-3 of 4 move the meter; the driver ends it at 100 %.
  const size_t p25 = drawn.find("Data activation of SAMINC: step 1 of 4  25%");
  const size_t p75 = drawn.find(" 75%");
  const size_t p100 = drawn.find("100%");
  EXPECT_NE(p25, std::string::npos) << drawn;
  EXPECT_NE(p75, std::string::npos) << drawn;
  ASSERT_NE(p100, std::string::npos) << drawn;
  EXPECT_LT(p25, p75);
  EXPECT_LT(p75, p100);
}

TEST_F(ActivateTest, DeactivationPutsOperationTwoBeforeInvoke) {
  EXPECT_EQ(activateProduct(session_, link_, qxtact::kViewId, ActivationKind::kDeactivate), 0)
      << messages();
  const std::vector<std::string> expected = {"activateValidateParams",
                                             "activateCheckPrerequisites",
                                             "activateCheckCompatibility",
                                             setupLine(),
                                             "activateInvoke invoked with OPERATION 2",
                                             "activateCleanup"};
  EXPECT_EQ(calls(), expected);
}

// An entry point that answers failure ends the run there; cleanup follows
// a successful setup whatever comes after it.
TEST_F(ActivateTest, EachFailureStopsWhereItHappens) {
  // Each answer is a QXTACT_ANSWER value "entry=code"; calls is how many leading entries of all
  // were expected before cleanup.
  const struct {
    const char* answer;
    Status status;
    int calls;  // entry points called, in order, before cleanup
    bool cleanup;
    const char* message;
    int severity;
  } cases[] = {
      {"activateValidateParams=5", HOST_ACTIVATION_FAILED, 1, false,
       "View QX9950: the activation module refused: activateValidateParams answered 5", 3},
      {"activateCheckPrerequisites=1", HOST_ACTIVATION_FAILED, 2, false,
       "View QX9950: the activation module refused: activateCheckPrerequisites answered 1", 3},
      {"activateCheckCompatibility=-2", HOST_ACTIVATION_FAILED, 3, false,
       "View QX9950: the activation module refused: activateCheckCompatibility answered -2", 3},
      {"activateSetup=1", HOST_ACTIVATION_FAILED, 4, false,
       "View QX9950: the activation view could not be opened (activateSetup answered 1)", 3},
      {"activateSetup=7", HOST_ACTIVATION_FAILED, 4, false,
       "View QX9950: the activation could not be set up (activateSetup answered 7)", 3},
      {"activateInvoke=1", HOST_ACTIVATION_FAILED, 5, true,
       "View QX9950: the activation failed (activateInvoke answered 1)", 3},
      {"activateCleanup=1", VIEW_WARNING, 5, true,
       "View QX9950: the activation module did not clean up (activateCleanup answered 1)", 2},
  };
  const std::vector<std::string> all = {"activateValidateParams", "activateCheckPrerequisites",
                                        "activateCheckCompatibility", setupLine(),
                                        "activateInvoke invoked with OPERATION 1"};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    setenv("QXTACT_ANSWER", c.answer, 1);
    // Capture is stopped and restarted for each case so calls() reports only that case's run.
    traceCapture(0);
    traceCapture(200);
    msgClear(session_);
    EXPECT_EQ(activateProduct(session_, link_, qxtact::kViewId, ActivationKind::kActivate),
              c.status);
    // For "activateSetup=7", calls is 4: the three checks and setup, with no cleanup because setup
    // failed.
    std::vector<std::string> expected(all.begin(), all.begin() + c.calls);
    if (c.cleanup) expected.push_back("activateCleanup");
    EXPECT_EQ(calls(), expected);
    const std::vector<Message> posted = msgAll(session_);
    ASSERT_FALSE(posted.empty());
    EXPECT_EQ(posted.back().text, c.message);
    EXPECT_EQ(posted.back().severity, c.severity);
    // After every case no view is open and no module loaded, so the failing paths released what
    // they took.
    EXPECT_EQ(viewOpenCount(), 0);
    EXPECT_EQ(rvLoadedCount(), 0);
  }
}

// Nothing of the module ran because resolve looks up all six names before calling any.
TEST_F(ActivateTest, AModuleWithoutOneEntryPointIsRefusedByName) {
  EXPECT_EQ(activateProduct(session_, link_, kNoInvoke, ActivationKind::kActivate),
            HOST_MODULE_ENTRY);
  EXPECT_TRUE(calls().empty());  // nothing of it ran
  EXPECT_NE(messages().find("libqxtact_noinvoke.so does not export the activation entry point "
                            "activateInvoke; refused"),
            std::string::npos)
      << messages();
  msgClear(session_);
  // A plain view module: the first of the six is missing.
  EXPECT_EQ(activateProduct(session_, link_, kRawId, ActivationKind::kActivate), HOST_MODULE_ENTRY);
  EXPECT_NE(messages().find("librawview.so does not export the activation entry point "
                            "activateValidateParams"),
            std::string::npos)
      << messages();
}

// Loader errors come back from rvLoad before any entry point is resolved or called.
TEST_F(ActivateTest, TheLoadersChecksComeFirst) {
  const struct {
    uint32_t view;
    const char* module;  // registered first when not null
    Status status;
    const char* message;
  } cases[] = {
      {viewIdFromText("QX9953"), nullptr, HOST_VIEW_UNKNOWN,
       "View QX9953: the view is not registered"},
      {viewIdFromText("QX9954"), "libqxnone.so", HOST_MODULE_MISSING, "does not exist"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    msgClear(session_);
    if (c.module) {
      ASSERT_EQ(rvRegister(session_, c.view, c.module, 0), 0);
    }
    EXPECT_EQ(activateProduct(session_, link_, c.view, ActivationKind::kActivate), c.status);
    EXPECT_NE(messages().find(c.message), std::string::npos) << messages();
  }
  EXPECT_TRUE(calls().empty());
  // A link that is not the session's, and a closed session.
  const SessionId other = sessionOpen("OTHER", "SAMINC");
  EXPECT_EQ(activateProduct(other, link_, qxtact::kViewId, ActivationKind::kActivate),
            HOST_BAD_HANDLE);
  EXPECT_EQ(activateProduct(session_, 0, qxtact::kViewId, ActivationKind::kActivate),
            HOST_BAD_HANDLE);
  sessionClose(other);
  // Once closed, the session fails sessionValid before the link is even looked at.
  EXPECT_EQ(activateProduct(other, link_, qxtact::kViewId, ActivationKind::kActivate),
            HOST_BAD_HANDLE);
  EXPECT_TRUE(calls().empty());
  EXPECT_EQ(activationSession(nullptr), 0u);
  EXPECT_EQ(activationLink(nullptr), 0);
}

// A deactivation needs the module's view to put OPERATION through; a module
// that keeps it to itself is refused, and still cleaned up. An activation
// needs no put and runs.
TEST_F(ActivateTest, DeactivationWithoutAnInstanceInTheBlockIsRefused) {
  // This module's setup answers success but leaves block.instance empty.
  EXPECT_EQ(activateProduct(session_, link_, kLeaves, ActivationKind::kDeactivate),
            HOST_PLUGIN_FAULT);
  const std::vector<std::string> refused = {
      "activateValidateParams",     "activateCheckPrerequisites",
      "activateCheckCompatibility", setupLine(),
      "leaves no instance",         "activateCleanup"};
  EXPECT_EQ(calls(), refused);
  EXPECT_NE(messages().find("View QX9952: the activation module left no open view in the block"),
            std::string::npos)
      << messages();
  traceCapture(0);
  traceCapture(200);
  msgClear(session_);
  // An activation skips the put, so the same module runs; its invoke sees OPERATION 0 because
  // nothing was written.
  EXPECT_EQ(activateProduct(session_, link_, kLeaves, ActivationKind::kActivate), 0) << messages();
  const std::vector<std::string> ran = {"activateValidateParams",
                                        "activateCheckPrerequisites",
                                        "activateCheckCompatibility",
                                        setupLine(),
                                        "leaves no instance",
                                        "activateInvoke invoked with OPERATION 0",
                                        "activateCleanup"};
  EXPECT_EQ(calls(), ran);
}

}  // namespace
}  // namespace host
