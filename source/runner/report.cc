// One report of a set: the generator QX0900 computes it under a new run
// number, the report engine prints or exports it once, and the run's
// output is deleted again, whatever happened in between.
#include <cstdio>
#include <map>
#include <string>
#include <system_error>

#include "host/report.h"
#include "host/status.h"
#include "runner.h"

namespace runner {
namespace fs = std::filesystem;
namespace {

// A run number field as the request holds it: "0" for none.
bool RunNumber(RunState& run, std::string* seqNo) {
  host::HostView* gen = run.views["QX0900"];
  if (gen == nullptr || host::isError(gen->get("SEQNO", seqNo))) {
    run.session.clearErrors();
    seqNo->clear();
    return false;
  }
  return true;
}

bool NoRun(const std::string& seqNo) {
  return seqNo.empty() || seqNo.find_first_not_of("0 ") == std::string::npos;
}

// Deletes the output of run `seqNo` (process command 1), once: on the way
// out of the report, whether it succeeded or not.
class RunOutput {
 public:
  RunOutput(RunState& run, const std::string& reportId) : run_(run), reportId_(reportId) {}
  ~RunOutput() { (void)Delete(); }
  RunOutput(const RunOutput&) = delete;
  RunOutput& operator=(const RunOutput&) = delete;

  void Hold(const std::string& seqNo) { seqNo_ = seqNo; }
  const std::string& seqNo() const { return seqNo_; }

  // Deletes the run's output now. The failure's line, or an empty one.
  Failure Delete() {
    if (NoRun(seqNo_)) return Failure{};
    const std::string seqNo = seqNo_;
    seqNo_.clear();
    return deleteRun(run_, seqNo,
                     "Report " + reportId_ + ": the output of run " + seqNo + " cannot be deleted");
  }

 private:
  RunState& run_;
  std::string reportId_;
  std::string seqNo_;
};

// The report up to its print; `output` holds the run once it has one.
Failure Generate(RunState& run, const SetReport& report, const ReportTarget& target,
                 RunOutput& output, ReportNotes* notes) {
  const std::string where = "Report " + report.reportId + ": ";
  host::HostView* gen = run.views["QX0900"];
  if (gen == nullptr) return Fail(kExitFailure, "View QX0900 is not open");
  run.session.clearErrors();

  // The request: the set is in QX0900 already; the report's specification
  // fills in its parameters, and the whole request is checked.
  host::Status st = gen->put("REPTDEFID", report.reportId);
  if (host::isError(st))
    return Fail(kExitReport, where + "the generator refuses the report: " +
                                 collectedErrors(run, "status " + std::to_string(st)));
  run.session.clearErrors();
  st = gen->verify();
  if (host::isError(st))
    return Fail(kExitReport, where + "the request does not pass its check: " +
                                 collectedErrors(run, "status " + std::to_string(st)));
  run.session.clearErrors();

  // Generation. A run that got its number keeps it in SEQNO even when it
  // fails later; its output is deleted on every way out from here.
  std::string before;
  RunNumber(run, &before);
  st = gen->put("PROCESSCMD", "0");
  if (!host::isError(st)) st = gen->process();
  std::string seqNo;
  const bool numbered = RunNumber(run, &seqNo);
  if (host::isError(st)) {
    if (numbered && seqNo != before) output.Hold(seqNo);
    if (st == host::VIEW_CANCELLED)
      return Fail(kExitReport,
                  where + collectedErrors(run, "generation cancelled") + " Nothing was delivered.");
    return Fail(kExitReport, where + "generation failed: " +
                                 collectedErrors(run, "status " + std::to_string(st)));
  }
  if (!numbered || NoRun(seqNo))
    return Fail(kExitReport, where + "the generator gave no run number");
  output.Hold(seqNo);
  // What a generation that succeeded left in the session are its warnings
  // (a formula that gave no number printed as 0): told after the line.
  for (const std::string& e : run.session.errors())
    if (!e.empty()) notes->warnings.push_back(host::shownValue(e, std::string::npos));
  run.session.clearErrors();
  if (run.runSeqNo.empty()) run.runSeqNo = seqNo;
  if (interrupted()) return Fail(kExitReport, where + "interrupted; nothing was delivered");

  // The report parameters, from the request as the generation left it.
  std::map<std::string, std::string> request;
  for (const std::string& field : reportParameterFields()) {
    Failure f = getField(run, "QX0900", field, &request[field]);
    if (f.failed()) return f;
  }
  bool multicurrency = false;
  st = run.session.companyMulticurrency(&multicurrency);
  if (host::isError(st) && st != host::DB_NOT_FOUND)
    return Fail(kExitFailure,
                "The company profile of " + run.session.companyId() +
                    " cannot be read: " + collectedErrors(run, "status " + std::to_string(st)));
  VariableRules params;
  std::string why;
  if (!reportParameters(request, multicurrency, &params, &why))
    return Fail(kExitReport, where + why);

  // One report object, one print call. It prints by itself: no companion
  // object takes part, so the runner makes none.
  host::Report object(run.session, report.layoutName, "", "KLV Print Report Set");
  for (const auto& [name, value] : params) {
    st = object.setParameter(name, value);
    if (host::isError(st))
      return Fail(kExitReport, where + "report parameter " + name + " refused: " +
                                   collectedErrors(run, "status " + std::to_string(st)));
  }
  auto refused = [&](const std::string& what) {
    return Fail(kExitReport,
                where + what + ": " + collectedErrors(run, "refused by the report object"));
  };
  switch (target.delMethod) {
    case 1:
      if (host::isError(object.setDestination(1))) return refused("printer destination");
      if (host::isError(object.setCopies(target.copies)))
        return refused("number of copies " + std::to_string(target.copies));
      object.setCollate(target.collate);
      break;
    case 2:
      if (host::isError(object.setDestination(5))) return refused("destination");
      break;
    case 3:
    case 4: {
      int number = 0;
      std::string extension;
      if (!reportFormat(target.format, &number, &extension))
        return Fail(kExitReport,
                    where + "format " + std::to_string(target.format) + " is none of 0 to 4");
      if (host::isError(object.setDestination(2))) return refused("file destination");
      if (host::isError(object.setFormat(number)))
        return refused("format " + std::to_string(target.format));
      object.setFileName(target.file.string());
      break;
    }
    default: break;  // the report object's own destination
  }
  st = object.print();
  if (host::isError(st))
    return Fail(kExitReport,
                where + "printing failed: " + collectedErrors(run, "status " + std::to_string(st)));
  // The engine's own destinations post the file's path ("report written
  // to PATH"); it is no failure, and the caller says where the file went.
  const std::string posted = collectedErrors(run);
  const std::string writtenTo = "report written to ";
  if (posted.rfind(writtenTo, 0) == 0) notes->placed = posted.substr(writtenTo.size());
  if (target.delMethod == 3 || target.delMethod == 4) {
    std::error_code ec;
    if (!fs::is_regular_file(target.file, ec))
      return Fail(kExitReport, where + "the report engine left no file " + target.file.string());
  }
  return Failure{};
}

}  // namespace

Failure printGroupReport(RunState& run, const SetReport& report, const ReportTarget& target,
                         ReportNotes* notes) {
  ReportNotes ignored;
  RunOutput output(run, report.reportId);
  Failure f = Generate(run, report, target, output, notes != nullptr ? notes : &ignored);
  Failure deleted = output.Delete();
  if (!f.failed()) return deleted;
  if (deleted.failed()) f.message += " " + deleted.message;
  return f;
}

void endReportLine(const std::string& reportId, const Failure& f, const ReportNotes& notes) {
  if (f.failed()) std::printf("failed\n");
  else if (notes.placed.empty()) std::printf("done\n");
  else std::printf("done: written to %s\n", notes.placed.c_str());
  for (const std::string& w : notes.warnings)
    std::printf("Report %s: %s\n", reportId.c_str(), w.c_str());
  std::fflush(stdout);
}

}  // namespace runner
