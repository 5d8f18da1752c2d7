// The walk of a table of steps: statuses merged as a run merges them, the
// walk stopped by the first error or by a step that is done, and the
// failing step traced with its table's call text and its number.
#include "run/walk.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/trace.h"
#include "work/work_catalogue.h"
#include "work/work_db.h"

namespace qxgen {
namespace {

// A table's context: what each step answers, and the steps that ran.
struct Script {
  std::vector<host::Status> answers;
  std::vector<int> ran;
};

template <int K>
host::Status Answer(Script& s) {
  s.ran.push_back(K);
  return s.answers[K];
}

constexpr Step<Script> kSteps[] = {
    {"first", nullptr, "First (lpv)", Answer<0>},
    {"second", nullptr, nullptr, Answer<1>},
    {"third", nullptr, "Third (lpv, lpGenMtr)", Answer<2>},
    {"fourth", nullptr, "Fourth (lpv)", Answer<3>},
};

// The trace lines of the failures.
std::vector<std::string> Failures() {
  std::vector<std::string> out;
  for (const std::string& l : host::traceCaptured())
    if (l.rfind("ERRNUM", 0) == 0) out.push_back(l);
  return out;
}

TEST(GenWalk, StatusesMergeAndTheFailingStepIsTracedWithItsCallText) {
  struct Case {
    const char* what;
    std::vector<host::Status> answers;
    host::Status status;
    std::vector<int> ran;
    std::vector<std::string> traced;
  };
  const Case cases[] = {
      {"all pass", {0, 0, 0, 0}, 0, {0, 1, 2, 3}, {}},
      {"a warning is carried to the end", {0, 10, 0, 0}, 10, {0, 1, 2, 3}, {}},
      {"a negative status gives way to a later warning", {-20, 0, 10, 0}, 10, {0, 1, 2, 3}, {}},
      {"an error stops the walk, traced with its step's call text and number",
       {0, 10, 1000, 0},
       1000,
       {0, 1, 2},
       {"ERRNUM #1000 IN 'qxgen4' LINE #3 EXECUTING 'Third (lpv, lpGenMtr)'"}},
      {"a step without a call text traces nothing of its own", {0, 2, 0, 0}, 2, {0, 1}, {}},
      {"a step that is done ends the walk with the running status",
       {10, kStepsDone, 1000, 0},
       10,
       {0, 1},
       {}},
      {"the first step's error",
       {1234, 0, 0, 0},
       1234,
       {0},
       {"ERRNUM #1234 IN 'qxgen4' LINE #1 EXECUTING 'First (lpv)'"}},
  };
  // No step of the table shows a meter text: the run's instance and work
  // database are not reached.
  work::WorkDb db(0);
  const work::WorkCatalogue cat;
  const GenRun run(nullptr, db, cat);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    host::traceCapture(64);
    Script s{c.answers, {}};
    EXPECT_EQ(WalkSteps(run, "qxgen4", kSteps, s), c.status);
    EXPECT_EQ(s.ran, c.ran);
    EXPECT_EQ(Failures(), c.traced);
    host::traceCapture(0);
  }
}

}  // namespace
}  // namespace qxgen
