// One report set start to end (report_set.cc), with the steps that work
// for it: the plan of its files and their delivery (set_delivery.cc), its
// e-mail (set_mail.cc). Its settings are set_settings.h's, its records are
// read by set_records.h, each report of it is set_report.h's.
#ifndef KLV_RUNNER_REPORT_SET_H
#define KLV_RUNNER_REPORT_SET_H

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "exit_status.h"
#include "layout_params.h"
#include "run_state.h"
#include "set_settings.h"
#include "smtp.h"
#include "variables.h"

namespace runner {

// The sender by SWEMAIL: 0 the user's EMAIL1, 1 EMAIL2, each or EMAILADDR
// when blank; 2 EMAILADDR; any other value none (false).
bool chooseSender(int swEmail, const std::string& email1, const std::string& email2,
                  const std::string& emailAddr, std::string* sender);

// Where a set's files go, worked out before the first report so that a
// name that cannot be used stops the set before anything is generated.
struct FilePlan {
  std::filesystem::path folder;          // DELMETHOD 3: the destination folder
  std::string dataDir;                   // the data folder, which delivery never goes into
  std::string setFile;                   // the merged file's name (with ".pdf")
  std::vector<std::string> reportFiles;  // each report's file name, in order
};

// Plans the files of a set for company `orgId`, fiscal year and period
// (as text). A merged set (PDF, SWSINGLE 1, folder or e-mail) gets
// "00000001.PDF"... per report and the set's FILENAME (its $REPORT is the
// set's ID; blank is the default pattern) + ".pdf"; any other set with
// delivery 3 or 4 gets each report's own FILENAME expanded (blank: the
// default pattern) with the format's extension. DELMETHOD 3 expands
// PRINTDIR (expandFolder; a blank one is refused there too, but a set is
// verified by its view, which names it, before its files are planned).
// Two reports whose names are equal are refused, naming both. True, or
// false and *why.
bool planSetFiles(const SetSettings& set, const std::vector<SetReport>& reports,
                  const std::string& orgId, const std::string& year, const std::string& period,
                  FilePlan* plan, std::string* why);

// The e-mail rules for a message, in order, with their values: the set's
// request values (GROUPID, FISCYR, FISCPER) from `request`, the others
// read from the views. Fails naming the view and field that cannot be read.
Failure emailRules(RunState& run, const std::map<std::string, std::string>& request,
                   VariableRules* rules);

// Reads what an e-mailed set needs before its first report: the SMTP
// settings (a user without a password is refused here), the sender by
// SWEMAIL, the recipients (one, or a group's active members joined by
// ';', at least one), and the message's subject and body as stored. The
// options, each recipient mailed and the message are verified by their
// views first (verifyRecord): a value a view refuses stops the set in the
// line `klvadmin check` names it with.
Failure prepareMail(RunState& run, const SetSettings& set, SmtpSettings* smtp, Mail* mail);

// Delivers a set whose reports were written into `runFolder` as
// `written` (in report order, named as `plan` says): DELMETHOD 3 moves
// them (merged first when the set is merged) into the plan's folder whole
// or not at all; DELMETHOD 4 sends one e-mail (`mail` with its variables
// expanded by `rules`) with the merged file or every report's file
// attached; other methods deliver nothing here. kExitDelivery on failure.
Failure deliverSet(const SetSettings& set, const FilePlan& plan,
                   const std::filesystem::path& runFolder,
                   const std::vector<std::filesystem::path>& written, const SmtpSettings& smtp,
                   const Mail& mail, const VariableRules& rules);

// Runs report set `setId`: the exit status and, for a failure, its line
// already shown.
ExitCode printGroup(RunState& run, const std::string& setId);

// Checks a layout name through the report engine's layout lookup, for a
// report specification of PAGESIZE `pageSize` (a user layout's own paper
// is for PAGESIZE 5 only, host::checkReportLayout), and, for one without
// margins of its own (`ownMargins` false), the side margins the layout
// gives it (sideMarginsFault). True, or false and *why with the engine's
// message or the margins' fault.
bool checkLayout(const std::string& layoutName, const std::string& dataDir, int pageSize,
                 std::string* why, bool ownMargins = true);

}  // namespace runner

#endif  // KLV_RUNNER_REPORT_SET_H
