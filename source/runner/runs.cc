// The runs runklv makes: each is deleted again by process command 1 of
// the generator, and a run left behind by a runklv that died is removed by
// the next one (host/runs.h keeps each run's maker).
#include <cstdio>
#include <string>

#include "host/runs.h"
#include "host/status.h"
#include "runner.h"

namespace runner {
Failure deleteRun(RunState& run, const std::string& seqNo, const std::string& what) {
  host::HostView* gen = run.views["QX0900"];
  if (gen == nullptr) return Failure{kExitReport, what + ": view QX0900 is not open"};
  host::Status st = gen->put("SEQNO", seqNo);
  if (!host::isError(st)) st = gen->put("PROCESSCMD", "1");
  if (!host::isError(st)) st = gen->process();
  if (!host::isError(st)) {
    run.session.clearErrors();
    return Failure{};
  }
  // The cause in the user's words when the host knows it (a lock held
  // past the busy timeout, a full disk); else what the views posted.
  const std::string cause = host::lnkWriteProblem(run.session.companyLink());
  const std::string posted = collectedErrors(run, "status " + std::to_string(st));
  return Failure{kExitReport, what + ": " + (cause.empty() ? posted : cause)};
}

void removeLeftOverRuns(RunState& run) {
  std::vector<host::RunRecord> runs;
  if (host::isError(host::runRecordList(run.session.companyLink(), &runs))) {
    run.session.clearErrors();
    return;
  }
  const std::string& data = run.session.dataDirectory();
  std::vector<host::RunMaker> ended;
  bool allRemoved = true;
  for (const host::RunRecord& r : runs) {
    if (host::runMakerState(r.maker, data) != host::MakerState::kEnded) continue;
    ended.push_back(r.maker);
    const std::string seqNo = std::to_string(r.seqno);
    const Failure f = deleteRun(run, seqNo,
                                "Run " + seqNo + " left behind by runklv process " +
                                    std::to_string(r.maker.pid) + " cannot be removed now");
    // Not the set's failure: the next runklv tries again.
    if (f.failed()) {
      showLine(run, f.message);
      allRemoved = false;
    } else {
      std::printf("removed run %s left behind by runklv process %lld\n", seqNo.c_str(),
                  static_cast<long long>(r.maker.pid));
    }
  }
  // The lock files of the makers whose runs are all gone.
  if (allRemoved)
    for (const host::RunMaker& m : ended) host::runForgetMaker(data, m);
}

}  // namespace runner
