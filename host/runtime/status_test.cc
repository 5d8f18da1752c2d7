// The merge rule and the running status of host/status.h.
#include "host/status.h"

#include <gtest/gtest.h>

#include <vector>

namespace host {
namespace {

struct ChainCase {
  std::vector<Status> answers;  // what the calls answer, in order
  Status running;               // the running status after the chain
  size_t made;                  // how many calls were made
};

// Makes the calls of `answers` in order through RunningStatus::Ok, as a
// step does, stopping where Ok says so.
Status Chain(const std::vector<Status>& answers, size_t* made) {
  RunningStatus s;
  *made = 0;
  for (Status a : answers) {
    ++*made;
    if (!s.Ok(a)) return s;
  }
  return s;
}

TEST(RunningStatus, StopsAtTheFirstErrorAndCarriesWarnings) {
  const ChainCase cases[] = {
      {{}, VIEW_OK, 0},
      {{0, 0, 0}, VIEW_OK, 3},
      // A warning goes on and is answered at the end; a later success
      // does not wipe it.
      {{0, VIEW_WARNING, 0}, VIEW_WARNING, 3},
      // An informational status goes on, and gives way to a later answer.
      {{VIEW_REDUCED_COUNT, 0}, VIEW_REDUCED_COUNT, 2},
      {{VIEW_REDUCED_COUNT, VIEW_WARNING}, VIEW_WARNING, 2},
      // The first error stops the chain and stays, after a warning too.
      {{0, DB_NOT_FOUND, 0}, DB_NOT_FOUND, 2},
      {{VIEW_WARNING, VIEW_CANCELLED, DB_ERROR}, VIEW_CANCELLED, 2},
      // The "already reported" statuses are errors to a chain: it stops.
      {{VIEW_SKIP, 0}, VIEW_SKIP, 1},
  };
  for (const ChainCase& c : cases) {
    size_t made = 0;
    EXPECT_EQ(Chain(c.answers, &made), c.running) << "after " << c.answers.size() << " answers";
    EXPECT_EQ(made, c.made);
  }
}

TEST(RunningStatus, ShortCircuitSkipsTheCallsAfterAnError) {
  int calls = 0;
  auto answer = [&](Status st) {
    ++calls;
    return st;
  };
  RunningStatus s;
  const bool on = s.Ok(answer(VIEW_WARNING)) && s.Ok(answer(DB_ERROR)) && s.Ok(answer(0));
  EXPECT_FALSE(on);
  EXPECT_TRUE(s.Failed());
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(s.Merge(answer(0)), DB_ERROR);  // an error kept stays
}

TEST(RunningStatus, StartsFromAnAnsweredStatus) {
  EXPECT_EQ(RunningStatus(VIEW_WARNING).Merge(0), VIEW_WARNING);
  EXPECT_TRUE(RunningStatus(DB_LOCKED).Failed());
  EXPECT_EQ(RunningStatus(0).Merge(VIEW_REDUCED_COUNT), VIEW_REDUCED_COUNT);
  static_assert(RunningStatus().Merge(VIEW_WARNING) == VIEW_WARNING);
}

}  // namespace
}  // namespace host
