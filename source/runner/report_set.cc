// One report set, start to end (printGroup, runner.h): the set into the
// generation request, the checks made before the first report, the
// delivery made ready, every report, and the delivery. The set's records
// are read by set_records.h, its e-mail by set_mail.cc, its files planned
// and delivered by set_delivery.cc.
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "delivery.h"
#include "host/crypto.h"
#include "report_set.h"
#include "run_folder.h"
#include "run_state.h"
#include "set_records.h"
#include "set_report.h"

namespace runner {
namespace fs = std::filesystem;
namespace {

// The session's messages joined by spaces, and cleared.
std::string TakeErrors(RunState& run) {
  std::string why;
  for (const std::string& e : run.session.errors()) why += (why.empty() ? "" : " ") + e;
  run.session.clearErrors();
  return why;
}

// Puts `value` into field `field` of the request; the refusal names both.
Failure PutRequest(RunState& run, const std::string& field, const std::string& value) {
  host::HostView* gen = run.views["QX0900"];
  const host::Status st = gen->put(field, value);
  if (!host::isError(st)) {
    run.session.clearErrors();
    return Failure{};
  }
  const std::string why = TakeErrors(run);
  return Fail(kExitFailure, "Report set " + run.setId + ": the generator refuses " + field + " \"" +
                                host::shownValue(value) + "\"" + (why.empty() ? "" : ": " + why));
}

// The progress line of one report on stdout, which endReportLine ends.
void Progress(size_t index, size_t count, const std::string& reportId) {
  std::printf("report %zu of %zu: %s ... ", index, count, reportId.c_str());
  std::fflush(stdout);
}

// A set on its way through printGroup: what each step reads or makes for
// the steps after it. The members go in reverse order: the run folder
// with the reports' files first, then the destination folders made for
// the set unless it was delivered (DestinationFolder::keep).
struct SetRun {
  std::string id;
  SetSettings set;
  std::map<std::string, std::string> request;  // GROUPID, FISCYR and FISCPER of the request
  std::vector<SetReport> reports;
  FilePlan plan;
  SmtpSettings smtp;
  Mail mail;
  VariableRules rules;
  DestinationFolder destination;
  RunFolder folder;
  std::vector<fs::path> written;  // the reports' files in the run folder, in order
  bool files() const { return set.delMethod == 3 || set.delMethod == 4; }
  // The names the set delivers: the merged file, or every report's.
  std::vector<std::string> delivered() const {
    return set.merged() ? std::vector<std::string>{plan.setFile} : plan.reportFiles;
  }
};

// The set's record and settings, and the set put into a new generation
// request (its put hook copies the set's delivery fields), whose fiscal
// year and period name files: a session date that no fiscal year of the
// company holds leaves the year blank and stops the set.
Failure OpenSet(RunState& run, SetRun* s) {
  const std::string& org = run.session.companyId();
  const std::string missing = "report set " + s->id + " does not exist in company " + org;
  Failure f = readRecord(run, "QX0020", "GROUPID", s->id, missing);
  // A set that is not there: the user is told where to see the company's.
  if (f.failed() && f.message.rfind(missing, 0) == 0)
    f.message += "; klvadmin view " + org + " QX0020 list \"\" GROUPID DESC lists its report sets";
  if (!f.failed()) f = readSetSettings(run, "QX0020", &s->set);
  if (f.failed()) return f;
  if (host::isError(run.views["QX0900"]->init())) {
    const std::string why = TakeErrors(run);
    return Fail(kExitFailure,
                "View QX0900: a new request cannot be made" + (why.empty() ? "" : ": " + why));
  }
  f = PutRequest(run, "TYPE", "1");
  if (!f.failed()) f = PutRequest(run, "GROUPID", s->id);
  if (f.failed()) return f;
  for (const char* field : {"GROUPID", "FISCYR", "FISCPER"}) {
    f = getField(run, "QX0900", field, &s->request[field]);
    if (f.failed()) return f;
  }
  if (s->request["FISCYR"].empty()) return noFiscalYear(run);
  return Failure{};
}

// Before anything is generated: the set's record by its view's rules (a
// blank PRINTDIR of a folder set, a code its mask refuses: in the line of
// `klvadmin check`), its lines, its active reports and their layouts, the
// plan of its files, whose names as they will be used go back into the
// request, and the request's check (the set's delivery fields with it).
Failure CheckSet(RunState& run, SetRun* s) {
  Failure f = verifyRecord(run, "QX0020");
  if (!f.failed()) f = checkSetLines(run, s->set);
  if (!f.failed()) f = activeReports(run, &s->reports);
  if (f.failed()) return f;
  if (s->reports.empty())
    return Fail(kExitReport, "Report set " + s->id +
                                 " has no active report; nothing was generated or delivered");
  std::string why;
  for (const SetReport& r : s->reports) {
    // The specification's own faults first: a layout that cannot be found
    // may be only their consequence (PAGESIZE 5 stored without RPTFILE).
    why = reportSpecFault(run.session.companyId(), r);
    if (why.empty())
      checkLayout(r.layoutName, run.session.dataDirectory(), r.layout.pageSize, &why,
                  r.page.ownMargins);
    if (!why.empty()) return Fail(kExitReport, "Report " + r.reportId + ": " + why);
  }
  if (!planSetFiles(s->set, s->reports, run.session.companyId(), s->request["FISCYR"],
                    s->request["FISCPER"], &s->plan, &why))
    return Fail(kExitFailure, why);
  s->plan.dataDir = run.session.dataDirectory();
  if (s->set.merged() && s->files()) {
    f = PutRequest(run, "FILENAME", s->plan.setFile.substr(0, s->plan.setFile.size() - 4));
    if (f.failed()) return f;
  }
  if (s->set.delMethod == 3) {
    f = PutRequest(run, "PRINTDIR", s->plan.folder.string());
    if (f.failed()) return f;
  }
  if (host::isError(run.views["QX0900"]->verify())) {
    const std::string text = TakeErrors(run);
    return Fail(kExitFailure, "Report set " + s->id +
                                  ": the generation request does not "
                                  "pass its check" +
                                  (text.empty() ? "" : ": " + text));
  }
  return Failure{};
}

// The delivery made ready before the first report: the e-mail read and
// its message checked as it will go but for its attachments, its server
// reached (the connection, TLS and the log-in), the number
// of copies of a printed set, the destination folder made and proved
// writable with every name the set will take (a folder that cannot be
// used wastes no report), and the private folder every report's file
// goes into first. The SMTP password is held only while the e-mail is
// sent: it is wiped here.
Failure PrepareDelivery(RunState& run, SetRun* s) {
  std::string why;
  if (s->set.delMethod == 4) {
    Failure f = prepareMail(run, s->set, &s->smtp, &s->mail);
    if (!f.failed()) f = emailRules(run, s->request, &s->rules);
    if (f.failed()) return f;
    Mail probe = s->mail;
    probe.subject = replaceVariables(s->mail.subject, s->rules);
    probe.body = replaceVariables(s->mail.body, s->rules);
    if (!checkMail(s->smtp, probe, &why))
      return Fail(kExitFailure, "Report set " + s->id + ": " + why);
    if (!reachServer(s->smtp, &why))
      return Fail(interrupted() ? kExitReport : kExitDelivery, "Report set " + s->id + ": " + why);
  }
  if (s->set.delMethod == 1 && s->set.copies < 1)
    return Fail(kExitFailure, "Report set " + s->id + ": number of copies " +
                                  std::to_string(s->set.copies) + " is below 1");
  if (s->set.delMethod == 3) {
    const bool ready =
        s->destination.prepare(s->plan.folder, s->delivered(), &why, s->plan.dataDir);
    for (const std::string& line : s->destination.recovered()) std::printf("%s\n", line.c_str());
    std::fflush(stdout);
    if (!ready) return Fail(kExitDelivery, "Report set " + s->id + ": " + why);
  }
  host::secretWipe(&s->smtp.password);
  if (s->files() && !s->folder.make(&why)) return Fail(kExitFailure, why);
  return Failure{};
}

// Every report in turn, after one line with the month the set reports (so
// that a run for another period than meant shows at once), each into its
// file in the run folder when the set delivers files. A stop signal before
// a report or before the delivery ends the set with nothing delivered.
Failure PrintReports(RunState& run, SetRun* s) {
  std::printf("%s: fiscal year %s, period %s, as at %s\n", run.session.companyId().c_str(),
              s->request["FISCYR"].c_str(), s->request["FISCPER"].c_str(),
              sessionDateText(host::sessionDate(run.session.id())).c_str());
  for (size_t i = 0; i < s->reports.size(); ++i) {
    const SetReport& report = s->reports[i];
    if (interrupted())
      return Fail(kExitReport, "Report set " + s->id + ": interrupted before report " +
                                   report.reportId + "; nothing was delivered");
    run.reportCounter = static_cast<int32_t>(i + 1);
    ReportTarget target;
    target.delMethod = s->set.delMethod;
    target.copies = s->set.copies;
    target.collate = s->set.collate == 1;
    target.format = s->set.format;
    if (s->files()) target.file = s->folder.path() / s->plan.reportFiles[i];
    Progress(i + 1, s->reports.size(), report.reportId);
    ReportNotes notes;
    const Failure f = printGroupReport(run, report, target, &notes);
    endReportLine(report.reportId, f, notes);
    if (f.failed()) return f;
    if (s->files()) s->written.push_back(target.file);
  }
  if (interrupted())
    return Fail(kExitReport, "Report set " + s->id +
                                 ": interrupted before delivery; "
                                 "nothing was delivered");
  return Failure{};
}

// The set delivered (deliverSet), the SMTP password read again for the
// send alone; the folders made for it kept, and where it went told on
// stdout.
Failure Deliver(RunState& run, SetRun* s) {
  if (s->set.delMethod == 4) {
    const Failure f = getField(run, "QX0001", "EMAILPSWD", &s->smtp.password);
    if (f.failed()) return f;
  }
  const Failure f =
      deliverSet(s->set, s->plan, s->folder.path(), s->written, s->smtp, s->mail, s->rules);
  host::secretWipe(&s->smtp.password);
  if (f.failed()) return f;
  s->destination.keep();
  if (s->set.delMethod == 3) {
    std::string delivered;
    for (const std::string& name : s->delivered())
      delivered += (delivered.empty() ? "" : ", ") + name;
    std::printf("delivered into %s: %s\n", s->plan.folder.c_str(), delivered.c_str());
  } else if (s->set.delMethod == 4) {
    std::printf("sent to %s\n", s->mail.to.c_str());
  }
  std::fflush(stdout);
  return Failure{};
}

}  // namespace

ExitCode printGroup(RunState& run, const std::string& setId) {
  run.setId = setId;
  run.runSeqNo.clear();
  // The steps of a set in order; the first that fails ends the set with
  // its line.
  using Step = Failure (*)(RunState&, SetRun*);
  static constexpr Step kSteps[] = {OpenSet, CheckSet, PrepareDelivery, PrintReports, Deliver};
  SetRun s;
  s.id = setId;
  for (const Step step : kSteps) {
    const Failure f = step(run, &s);
    if (f.failed()) {
      if (!f.message.empty()) showLine(run, f.message);
      return f.code;
    }
  }
  // A stop signal past the point of no return: the set went whole.
  if (interrupted() && s.files())
    showLine(run, "Report set " + setId +
                      ": the stop signal came after the point of no return; the set was "
                      "delivered whole");
  return kExitOk;
}

}  // namespace runner
