// A child process of the benchmark, started from an argument vector (no
// command interpreter), timed from start to reaped, with its peak memory.
#ifndef BENCH_REPORT_CHILD_PROCESS_H
#define BENCH_REPORT_CHILD_PROCESS_H

#include <cstddef>
#include <string>
#include <vector>

namespace bench {

// One finished child process.
struct Run {
  int status = -1;         // exit status, -1 when it did not exit
  double seconds = 0;      // wall time from start to reaped
  double peakMiB = 0;      // maximum resident size
  size_t outputBytes = 0;  // what it wrote on stdout
  std::string output;      // kept only when asked
};

// What runProcess keeps of a child's stdout.
enum class Keep { kNothing, kAll, kTotals };

// Starts `argv` (argv[0] a path) with `env` added, its stdout read through a
// pipe (kept whole, only its "total ..." lines, or counted and discarded),
// stdin from /dev/null. This process keeps only small outputs whole: a
// child's peak resident size includes what its parent held when it was
// started.
Run runProcess(const std::vector<std::string>& argv, const std::vector<std::string>& env, Keep keep,
               const std::string& input = std::string());

}  // namespace bench

#endif  // BENCH_REPORT_CHILD_PROCESS_H
