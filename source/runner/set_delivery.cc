// Where a report set's files go (runner.h): the plan of their names and
// folder made before the first report, the check of a report's layout,
// and the delivery of the files once every report is written.
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "host/report.h"
#include "runner.h"

namespace runner {
namespace fs = std::filesystem;

bool planSetFiles(const SetSettings& set, const std::vector<SetReport>& reports,
                  const std::string& orgId, const std::string& year, const std::string& period,
                  FilePlan* plan, std::string* why) {
  *plan = FilePlan{};
  // A blank folder is refused by the set's own view before any plan
  // (verifyRecord), and by expandFolder.
  if (set.delMethod == 3 &&
      !expandFolder(set.printDir, fileNameRules(orgId, set.groupId, year, period), &plan->folder,
                    why)) {
    *why = "Report set " + set.groupId + ": " + *why;
    return false;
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

bool checkLayout(const std::string& layoutName, const std::string& dataDir, int pageSize,
                 std::string* why, bool ownMargins) {
  std::string message;
  int32_t left = 0, right = 0;
  if (host::isError(
          host::reportLayoutSideMargins(layoutName, dataDir, &left, &right, &message, pageSize))) {
    *why = message.empty() ? "report layout " + layoutName + " cannot be used" : message;
    return false;
  }
  if (!ownMargins) *why = sideMarginsFault(layoutName, left, right);
  return ownMargins || why->empty();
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

}  // namespace runner
