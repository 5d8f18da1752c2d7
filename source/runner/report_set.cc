// One report set: its delivery settings, its active reports, what is
// checked before the first report, the plan of its files, its e-mail, and
// its delivery.
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "host/crypto.h"
#include "host/report.h"
#include "runner.h"

namespace runner {
namespace fs = std::filesystem;
namespace {

Failure Fail(ExitCode code, std::string message) { return Failure{code, std::move(message)}; }

// Reads the delivery settings of the set that `view` holds.
Failure ReadSettings(RunState& run, const std::string& view, SetSettings* s) {
  struct TextField {
    const char* name;
    std::string SetSettings::*member;
  };
  struct NumberField {
    const char* name;
    int SetSettings::*member;
  };
  static const TextField kTexts[] = {
      {"GROUPID", &SetSettings::groupId},      {"DESC", &SetSettings::desc},
      {"FILENAME", &SetSettings::fileName},    {"PRINTDIR", &SetSettings::printDir},
      {"RECIPIENT", &SetSettings::recipient},  {"RECGROUP", &SetSettings::recipientGroup},
      {"EMAILMSGID", &SetSettings::messageId},
  };
  static const NumberField kNumbers[] = {
      {"DELMETHOD", &SetSettings::delMethod}, {"FORMAT", &SetSettings::format},
      {"SWSINGLE", &SetSettings::single},     {"SWETYPE", &SetSettings::recipientType},
      {"NOCOPIES", &SetSettings::copies},     {"COLLATE", &SetSettings::collate},
  };
  for (const TextField& f : kTexts) {
    Failure r = getField(run, view, f.name, &(s->*f.member));
    if (r.failed()) return r;
  }
  for (const NumberField& f : kNumbers) {
    Failure r = getNumber(run, view, f.name, &(s->*f.member));
    if (r.failed()) return r;
  }
  if (s->delMethod < 0 || s->delMethod > 4)
    return Fail(kExitFailure, "Report set " + s->groupId + ": delivery method " +
                                  std::to_string(s->delMethod) + " is none of 0 to 4");
  if (s->format < 0 || s->format > 4)
    return Fail(kExitFailure, "Report set " + s->groupId + ": format " + std::to_string(s->format) +
                                  " is none of 0 to 4");
  return Failure{};
}

bool EndOfBrowse(host::Status st) { return st == host::VIEW_END || st == host::DB_END_OF_TABLE; }

// Whether `view` holds a record keyed `code` in `field`; a lookup that
// cannot run fails, naming the view.
Failure RecordExists(RunState& run, const std::string& view, const std::string& field,
                     const std::string& code, bool* found) {
  host::HostView* v = run.views[view];
  *found = false;
  if (v == nullptr) return Fail(kExitFailure, "View " + view + " is not open");
  if (host::isError(v->put(field, code)) || host::isError(v->exists(found))) {
    std::string why;
    for (const std::string& e : run.session.errors()) why += (why.empty() ? "" : " ") + e;
    run.session.clearErrors();
    return Fail(kExitFailure, "View " + view + ": " + field + " " + code + " cannot be looked up" +
                                  (why.empty() ? "" : ": " + why));
  }
  run.session.clearErrors();
  return Failure{};
}

// The lines of the detail view `lines` (composed with the header record
// read last) whose `codeField` names no record of `lookup`: one phrase each
// ("line 3000 names report specification GONE, which does not exist").
// `what` names the record, `of` the header when the phrase needs it.
Failure GoneLines(RunState& run, const std::string& lines, const std::string& codeField,
                  const std::string& lookup, const std::string& lookupField,
                  const std::string& what, const std::string& of, std::vector<std::string>* gone) {
  host::HostView* v = run.views[lines];
  const std::string unread = "View " + lines + ": the lines" + of + " cannot be read";
  if (host::isError(v->recordClear()) || host::isError(v->browse("", true))) {
    run.session.clearErrors();
    return Fail(kExitFailure, unread);
  }
  std::vector<std::pair<std::string, std::string>> named;  // line number, code
  for (;;) {
    const host::Status st = v->fetch();
    if (EndOfBrowse(st)) break;
    if (host::isError(st)) {
      run.session.clearErrors();
      return Fail(kExitFailure, unread + " (status " + std::to_string(st) + ")");
    }
    std::string seq, code;
    Failure f = getField(run, lines, "SEQNO", &seq);
    if (!f.failed()) f = getField(run, lines, codeField, &code);
    if (f.failed()) return f;
    named.emplace_back(seq, code);
  }
  for (const auto& [seq, code] : named) {
    const std::string line = "line " + seq + of;
    if (code.find_first_not_of(' ') == std::string::npos) {
      gone->push_back(line + " names no " + what);
      continue;
    }
    bool found = false;
    Failure f = RecordExists(run, lookup, lookupField, code, &found);
    if (f.failed()) return f;
    if (!found) gone->push_back(line + " names " + what + " " + code + ", which does not exist");
  }
  return Failure{};
}

// The check of the set's lines before anything is generated: a line whose
// report specification is gone, and for e-mail a recipient or a member of
// the recipient group that is gone, stops the set in one line naming
// every such line. Such a line reads active with blank texts, so that it
// comes here instead of a report being left out or fewer people mailed.
Failure CheckSetLines(RunState& run, const SetSettings& set) {
  std::vector<std::string> gone;
  Failure f = GoneLines(run, "QX0021", "REPTDEFID", "QX0190", "REPTDEFID", "report specification",
                        "", &gone);
  if (f.failed()) return f;
  if (set.delMethod == 4 && set.recipientType == 0 &&
      set.recipient.find_first_not_of(' ') != std::string::npos) {
    bool found = false;
    f = RecordExists(run, "QX0035", "RECPID", set.recipient, &found);
    if (f.failed()) return f;
    if (!found) gone.push_back("recipient " + set.recipient + " does not exist");
  } else if (set.delMethod == 4 && set.recipientType != 0 &&
             set.recipientGroup.find_first_not_of(' ') != std::string::npos) {
    bool found = false;
    f = RecordExists(run, "QX0040", "GROUPID", set.recipientGroup, &found);
    if (!f.failed() && found) f = readRecord(run, "QX0040", "GROUPID", set.recipientGroup);
    if (f.failed()) return f;
    if (!found) {
      gone.push_back("recipient group " + set.recipientGroup + " does not exist");
    } else {
      f = GoneLines(run, "QX0041", "RECPID", "QX0035", "RECPID", "recipient",
                    " of recipient group " + set.recipientGroup, &gone);
      if (f.failed()) return f;
    }
  }
  if (gone.empty()) return Failure{};
  std::string text;
  for (const std::string& g : gone) text += (text.empty() ? "" : "; ") + g;
  return Fail(kExitFailure,
              "Report set " + set.groupId + ": " + text + "; nothing was generated or sent");
}

// The active reports of the set that QX0020 holds, in line order, each
// with its specification's file name and layout.
Failure ActiveReports(RunState& run, std::vector<SetReport>* reports) {
  host::HostView* lines = run.views["QX0021"];
  if (host::isError(lines->recordClear()) || host::isError(lines->browse("SWACTV = 1", true))) {
    std::string why;
    for (const std::string& e : run.session.errors()) why += (why.empty() ? "" : " ") + e;
    run.session.clearErrors();
    return Fail(kExitFailure, "View QX0021: the lines of report set " + run.setId +
                                  " cannot be read" + (why.empty() ? "" : ": " + why));
  }
  std::vector<std::string> ids;
  for (;;) {
    const host::Status st = lines->fetch();
    if (EndOfBrowse(st)) break;
    if (host::isError(st)) {
      run.session.clearErrors();
      return Fail(kExitFailure, "View QX0021: the lines of report set " + run.setId +
                                    " cannot be read (status " + std::to_string(st) + ")");
    }
    std::string id;
    Failure f = getField(run, "QX0021", "REPTDEFID", &id);
    if (f.failed()) return f;
    ids.push_back(id);
  }
  for (const std::string& id : ids) {
    SetReport r;
    r.reportId = id;
    Failure f = readRecord(run, "QX0190", "REPTDEFID", id);
    if (!f.failed()) f = getField(run, "QX0190", "FILENAME", &r.fileName);
    if (!f.failed()) f = getField(run, "QX0190", "RPTFILE", &r.layout.rptFile);
    if (!f.failed()) f = getNumber(run, "QX0190", "SWRPTFILE", &r.layout.swRptFile);
    if (!f.failed()) f = getNumber(run, "QX0190", "ORIENTATN", &r.layout.orientation);
    if (!f.failed()) f = getNumber(run, "QX0190", "PAGESIZE", &r.layout.pageSize);
    if (f.failed()) return f;
    r.layoutName = reportLayoutName(r.layout);
    if (r.layoutName.empty())
      return Fail(kExitReport, "Report " + id + ": no report layout for page size " +
                                   std::to_string(r.layout.pageSize) + " and orientation " +
                                   std::to_string(r.layout.orientation));
    reports->push_back(std::move(r));
  }
  return Failure{};
}

}  // namespace

bool chooseSender(int swEmail, const std::string& email1, const std::string& email2,
                  const std::string& emailAddr, std::string* sender) {
  switch (swEmail) {
    case 0: *sender = email1.empty() ? emailAddr : email1; return true;
    case 1: *sender = email2.empty() ? emailAddr : email2; return true;
    case 2: *sender = emailAddr; return true;
    default: sender->clear(); return false;
  }
}

bool planSetFiles(const SetSettings& set, const std::vector<SetReport>& reports,
                  const std::string& orgId, const std::string& year, const std::string& period,
                  const fs::path& defaultFolder, FilePlan* plan, std::string* why) {
  *plan = FilePlan{};
  if (set.delMethod == 3) {
    const bool blank = set.printDir.find_first_not_of(' ') == std::string::npos;
    if (blank) {
      plan->folder = defaultFolder;
    } else if (!expandFolder(set.printDir, fileNameRules(orgId, set.groupId, year, period),
                             &plan->folder, why)) {
      *why = "Report set " + set.groupId + ": " + *why;
      return false;
    }
  }
  if (set.delMethod != 3 && set.delMethod != 4) return true;
  if (set.merged()) {
    // The set's own name: its $REPORT is the set, not a report.
    std::string name;
    if (!expandFileName(set.fileName, fileNameRules(orgId, set.groupId, year, period), &name,
                        why)) {
      *why = "Report set " + set.groupId + ": file name: " + *why;
      return false;
    }
    plan->setFile = name + ".pdf";
    for (size_t i = 0; i < reports.size(); ++i) {
      char counter[32];
      std::snprintf(counter, sizeof counter, "%08zu.PDF", i + 1);
      plan->reportFiles.push_back(counter);
    }
    return true;
  }
  int number = 0;
  std::string extension;
  if (!reportFormat(set.format, &number, &extension)) {
    *why = "Report set " + set.groupId + ": format " + std::to_string(set.format) +
           " is none of 0 to 4";
    return false;
  }
  std::map<std::string, std::string> taken;  // file name -> report
  for (const SetReport& r : reports) {
    std::string name;
    if (!expandFileName(r.fileName, fileNameRules(orgId, r.reportId, year, period), &name, why)) {
      *why = "Report " + r.reportId + ": file name: " + *why;
      return false;
    }
    name += extension;
    auto [it, fresh] = taken.emplace(name, r.reportId);
    if (!fresh) {
      *why = "Reports " + it->second + " and " + r.reportId + " of report set " + set.groupId +
             " would both write " + name;
      return false;
    }
    plan->reportFiles.push_back(name);
  }
  return true;
}

Failure emailRules(RunState& run, const std::map<std::string, std::string>& request,
                   VariableRules* rules) {
  rules->clear();
  for (const EmailVariable& v : emailVariables()) {
    std::string value;
    if (v.view[0] == '\0') {
      value = v.field;
    } else if (std::string(v.view) == "QX0900") {
      auto it = request.find(v.field);
      if (it == request.end())
        return Fail(kExitFailure,
                    std::string("the e-mail needs ") + v.field + " of the generation request");
      value = it->second;
    } else {
      Failure f = getField(run, v.view, v.field, &value);
      if (f.failed()) return f;
    }
    rules->emplace_back(v.variable, value);
  }
  return Failure{};
}

Failure prepareMail(RunState& run, const SetSettings& set, SmtpSettings* smtp, Mail* mail) {
  const std::string where = "Report set " + set.groupId + ": ";
  Failure f = getField(run, "QX0001", "EMAILHOST", &smtp->host);
  if (!f.failed()) f = getNumber(run, "QX0001", "EMAILPORT", &smtp->port);
  if (!f.failed()) f = getField(run, "QX0001", "EMAILUSER", &smtp->user);
  if (!f.failed()) f = getField(run, "QX0001", "EMAILPSWD", &smtp->password);
  if (!f.failed()) f = getNumber(run, "QX0001", "EMAILSSL", &smtp->ssl);
  if (f.failed()) return f;
  if (const char* ca = std::getenv("KLV_SMTP_CA_FILE"); ca != nullptr) smtp->caFile = ca;
  if (smtp->host.empty())
    return Fail(kExitFailure, where + "no SMTP server is set in the options (QX0001 EMAILHOST)");
  if (smtp->port <= 0 || smtp->port > 65535)
    return Fail(kExitFailure, where + "SMTP port " + std::to_string(smtp->port) +
                                  " in the options is no port (1 to 65535)");
  if (!smtp->user.empty() && smtp->password.empty())
    return Fail(kExitFailure,
                where + "the SMTP password for user " + smtp->user +
                    " reads blank: it is not set in the options, or user " + run.session.userId() +
                    " lacks the setup right QXSETUP, without which the options keep it hidden");

  int swEmail = 0;
  std::string email1, email2, emailAddr;
  f = getNumber(run, "QX0001", "SWEMAIL", &swEmail);
  if (!f.failed()) f = getField(run, "QX0001", "EMAILADDR", &emailAddr);
  if (!f.failed()) f = getField(run, "AS0003", "EMAIL1", &email1);
  if (!f.failed()) f = getField(run, "AS0003", "EMAIL2", &email2);
  if (f.failed()) return f;
  if (!chooseSender(swEmail, email1, email2, emailAddr, &mail->from))
    return Fail(kExitFailure, where + "sender choice SWEMAIL " + std::to_string(swEmail) +
                                  " in the options is none of 0 to 2");
  std::string why;
  if (mail->from.empty())
    return Fail(kExitFailure, where + "the sender address is blank (user " + run.session.userId() +
                                  " or the options' EMAILADDR)");
  if (!plainAddress(mail->from, &why)) return Fail(kExitFailure, where + "sender: " + why);

  mail->to.clear();
  if (set.recipientType == 0) {
    f = readRecord(run, "QX0035", "RECPID", set.recipient);
    if (!f.failed()) f = getField(run, "QX0035", "ADDRESS", &mail->to);
    if (f.failed()) return f;
  } else {
    f = readRecord(run, "QX0040", "GROUPID", set.recipientGroup);
    if (f.failed()) return f;
    host::HostView* members = run.views["QX0041"];
    if (host::isError(members->recordClear()) ||
        host::isError(members->browse("SWACTV = 1", true))) {
      run.session.clearErrors();
      return Fail(kExitFailure, "View QX0041: the members of recipient group " +
                                    set.recipientGroup + " cannot be read");
    }
    for (;;) {
      const host::Status st = members->fetch();
      if (EndOfBrowse(st)) break;
      if (host::isError(st)) {
        run.session.clearErrors();
        return Fail(kExitFailure, "View QX0041: the members of recipient group " +
                                      set.recipientGroup + " cannot be read");
      }
      std::string address;
      f = getField(run, "QX0041", "ADDRESS", &address);
      if (f.failed()) return f;
      if (!mail->to.empty()) mail->to += ";";
      mail->to += address;
    }
  }
  const std::vector<std::string> to = splitAddresses(mail->to);
  if (to.empty())
    return Fail(kExitFailure,
                where +
                    (set.recipientType == 0 ? "recipient " + set.recipient
                                            : "recipient group " + set.recipientGroup) +
                    " gives no e-mail address");
  for (const std::string& a : to)
    if (!plainAddress(a, &why)) return Fail(kExitFailure, where + "recipient: " + why);

  f = readRecord(run, "QX0030", "MSGID", set.messageId);
  if (!f.failed()) f = getField(run, "QX0030", "SUBJECT", &mail->subject);
  if (!f.failed()) f = getField(run, "QX0030", "BODY", &mail->body);
  return f;
}

Failure deliverSet(const SetSettings& set, const FilePlan& plan, const fs::path& runFolder,
                   const std::vector<fs::path>& written, const SmtpSettings& smtp, const Mail& mail,
                   const VariableRules& rules) {
  if (set.delMethod != 3 && set.delMethod != 4) return Failure{};
  if (written.empty())
    return Fail(kExitReport, "Report set " + set.groupId + " produced no file; nothing delivered");
  if (written.size() != plan.reportFiles.size())
    return Fail(kExitDelivery, "Report set " + set.groupId + ": " + std::to_string(written.size()) +
                                   " files written for " + std::to_string(plan.reportFiles.size()) +
                                   " reports");
  std::string why;
  std::vector<fs::path> files = written;
  std::vector<std::string> names = plan.reportFiles;
  if (set.merged()) {
    const fs::path merged = runFolder / plan.setFile;
    if (!mergePdf(written, merged, &why)) return Fail(kExitDelivery, why);
    files = {merged};
    names = {plan.setFile};
  }
  // A stop signal up to the point of no return takes the set back: for a
  // folder the journal's commit (deliverToFolder), for e-mail the send.
  if (set.delMethod == 3) {
    std::vector<StagedFile> staged;
    for (size_t i = 0; i < files.size(); ++i) staged.push_back({files[i], names[i]});
    if (!deliverToFolder(staged, plan.folder, &why, nullptr, plan.dataDir))
      return Fail(interrupted() ? kExitReport : kExitDelivery, why);
    return Failure{};
  }
  if (interrupted())
    return Fail(kExitReport, "Report set " + set.groupId +
                                 ": interrupted before the e-mail was sent; nothing was sent");
  Mail out = mail;
  out.subject = replaceVariables(mail.subject, rules);
  out.body = replaceVariables(mail.body, rules);
  out.attachments = files;
  if (!sendMail(smtp, out, &why)) return Fail(interrupted() ? kExitReport : kExitDelivery, why);
  return Failure{};
}

bool checkLayout(const std::string& layoutName, const std::string& dataDir, std::string* why) {
  std::string message;
  if (host::isError(host::checkReportLayout(layoutName, dataDir, &message))) {
    *why = message.empty() ? "report layout " + layoutName + " cannot be used" : message;
    return false;
  }
  return true;
}

namespace {

// Puts `value` into field `field` of the request; the refusal names both.
Failure PutRequest(RunState& run, const std::string& field, const std::string& value) {
  host::HostView* gen = run.views["QX0900"];
  const host::Status st = gen->put(field, value);
  if (!host::isError(st)) {
    run.session.clearErrors();
    return Failure{};
  }
  std::string why;
  for (const std::string& e : run.session.errors()) why += (why.empty() ? "" : " ") + e;
  run.session.clearErrors();
  return Fail(kExitFailure, "Report set " + run.setId + ": the generator refuses " + field + " \"" +
                                host::shownValue(value) + "\"" + (why.empty() ? "" : ": " + why));
}

// The progress line of one report on stdout, which endReportLine ends.
void Progress(size_t index, size_t count, const std::string& reportId) {
  std::printf("report %zu of %zu: %s ... ", index, count, reportId.c_str());
  std::fflush(stdout);
}

}  // namespace

ExitCode printGroup(RunState& run, const std::string& setId) {
  run.setId = setId;
  run.runSeqNo.clear();
  auto stop = [&](const Failure& f) {
    if (!f.message.empty()) showLine(run, f.message);
    return f.code;
  };
  Failure f =
      readRecord(run, "QX0020", "GROUPID", setId,
                 "report set " + setId + " does not exist in company " + run.session.companyId());
  if (f.failed()) return stop(f);
  SetSettings set;
  f = ReadSettings(run, "QX0020", &set);
  if (f.failed()) return stop(f);

  // The set into the generation request: its put hook copies the set's
  // delivery fields, and the request's fiscal year and period name files.
  host::HostView* gen = run.views["QX0900"];
  if (host::isError(gen->init())) {
    std::string why;
    for (const std::string& e : run.session.errors()) why += (why.empty() ? "" : " ") + e;
    run.session.clearErrors();
    return stop(Fail(kExitFailure, "View QX0900: a new request cannot be made" +
                                       (why.empty() ? "" : ": " + why)));
  }
  f = PutRequest(run, "TYPE", "1");
  if (!f.failed()) f = PutRequest(run, "GROUPID", setId);
  if (f.failed()) return stop(f);
  std::map<std::string, std::string> request;
  for (const char* field : {"GROUPID", "FISCYR", "FISCPER"}) {
    f = getField(run, "QX0900", field, &request[field]);
    if (f.failed()) return stop(f);
  }
  // The request takes its fiscal year from the session date: a date no
  // fiscal year of the company holds leaves it blank.
  if (request["FISCYR"].empty()) return stop(noFiscalYear(run));

  f = CheckSetLines(run, set);
  if (f.failed()) return stop(f);
  std::vector<SetReport> reports;
  f = ActiveReports(run, &reports);
  if (f.failed()) return stop(f);
  if (reports.empty())
    return stop(Fail(kExitReport, "Report set " + setId +
                                      " has no active report; nothing was generated or delivered"));
  std::string why;
  for (const SetReport& r : reports) {
    if (!checkLayout(r.layoutName, run.session.dataDirectory(), &why))
      return stop(Fail(kExitReport, "Report " + r.reportId + ": " + why));
  }
  FilePlan plan;
  if (!planSetFiles(set, reports, run.session.companyId(), request["FISCYR"], request["FISCPER"],
                    run.defaultFolder, &plan, &why))
    return stop(Fail(kExitFailure, why));
  plan.dataDir = run.session.dataDirectory();
  // The names as they will be used go back into the request, which then
  // passes its check (the set's delivery fields with it) before anything
  // is generated.
  if (set.merged() && (set.delMethod == 3 || set.delMethod == 4)) {
    f = PutRequest(run, "FILENAME", plan.setFile.substr(0, plan.setFile.size() - 4));
    if (f.failed()) return stop(f);
  }
  if (set.delMethod == 3) {
    f = PutRequest(run, "PRINTDIR", plan.folder.string());
    if (f.failed()) return stop(f);
  }
  if (host::isError(gen->verify())) {
    std::string text;
    for (const std::string& e : run.session.errors()) text += (text.empty() ? "" : " ") + e;
    run.session.clearErrors();
    return stop(Fail(kExitFailure, "Report set " + setId +
                                       ": the generation request does not "
                                       "pass its check" +
                                       (text.empty() ? "" : ": " + text)));
  }

  SmtpSettings smtp;
  Mail mail;
  VariableRules rules;
  if (set.delMethod == 4) {
    f = prepareMail(run, set, &smtp, &mail);
    if (!f.failed()) f = emailRules(run, request, &rules);
    if (f.failed()) return stop(f);
    // The message as it will go, but for its attachments: a header that
    // cannot be sent stops the set before anything is generated.
    Mail probe = mail;
    probe.subject = replaceVariables(mail.subject, rules);
    probe.body = replaceVariables(mail.body, rules);
    if (!checkMail(smtp, probe, &why))
      return stop(Fail(kExitFailure, "Report set " + setId + ": " + why));
  }
  if (set.delMethod == 1 && set.copies < 1)
    return stop(Fail(kExitFailure, "Report set " + setId + ": number of copies " +
                                       std::to_string(set.copies) + " is below 1"));

  // The destination folder is made and proved writable now, with every
  // name the set will take, so that a folder that cannot be used wastes no
  // report; a folder made here goes again unless the set is delivered.
  DestinationFolder destination;
  if (set.delMethod == 3) {
    const std::vector<std::string> names =
        set.merged() ? std::vector<std::string>{plan.setFile} : plan.reportFiles;
    const bool ready = destination.prepare(plan.folder, names, &why, plan.dataDir);
    for (const std::string& line : destination.recovered()) std::printf("%s\n", line.c_str());
    std::fflush(stdout);
    if (!ready) return stop(Fail(kExitDelivery, "Report set " + setId + ": " + why));
  }
  // The SMTP password is held only while the e-mail is sent.
  host::secretWipe(&smtp.password);

  // Every report's file goes into a private folder first; the folder goes
  // on every way out.
  RunFolder folder;
  const bool files = set.delMethod == 3 || set.delMethod == 4;
  if (files && !folder.make(&why)) return stop(Fail(kExitFailure, why));
  std::vector<fs::path> written;
  // Once, before the first report: the month the set reports, so that a
  // run for another period than meant shows at once.
  std::printf("%s: fiscal year %s, period %s, as at %s\n", run.session.companyId().c_str(),
              request["FISCYR"].c_str(), request["FISCPER"].c_str(),
              sessionDateText(host::sessionDate(run.session.id())).c_str());
  for (size_t i = 0; i < reports.size(); ++i) {
    if (interrupted())
      return stop(Fail(kExitReport, "Report set " + setId + ": interrupted before report " +
                                        reports[i].reportId + "; nothing was delivered"));
    run.reportCounter = static_cast<int32_t>(i + 1);
    ReportTarget target;
    target.delMethod = set.delMethod;
    target.copies = set.copies;
    target.collate = set.collate == 1;
    target.format = set.format;
    if (files) target.file = folder.path() / plan.reportFiles[i];
    Progress(i + 1, reports.size(), reports[i].reportId);
    ReportNotes notes;
    f = printGroupReport(run, reports[i], target, &notes);
    endReportLine(reports[i].reportId, f, notes);
    if (f.failed()) return stop(f);
    if (files) written.push_back(target.file);
  }
  if (interrupted())
    return stop(Fail(kExitReport, "Report set " + setId +
                                      ": interrupted before delivery; "
                                      "nothing was delivered"));
  if (set.delMethod == 4) {
    f = getField(run, "QX0001", "EMAILPSWD", &smtp.password);
    if (f.failed()) return stop(f);
  }
  f = deliverSet(set, plan, folder.path(), written, smtp, mail, rules);
  host::secretWipe(&smtp.password);
  if (f.failed()) return stop(f);
  destination.keep();
  if (set.delMethod == 3) {
    std::string delivered;
    for (const std::string& name :
         set.merged() ? std::vector<std::string>{plan.setFile} : plan.reportFiles)
      delivered += (delivered.empty() ? "" : ", ") + name;
    std::printf("delivered into %s: %s\n", plan.folder.c_str(), delivered.c_str());
  } else if (set.delMethod == 4) {
    std::printf("sent to %s\n", mail.to.c_str());
  }
  std::fflush(stdout);
  // A stop signal past the point of no return: the set went whole.
  if (interrupted() && (set.delMethod == 3 || set.delMethod == 4))
    showLine(run, "Report set " + setId +
                      ": the stop signal came after the point of no return; the set was "
                      "delivered whole");
  return kExitOk;
}

}  // namespace runner
