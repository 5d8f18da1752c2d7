// runklv, the report-set runner: one module of plain procedures over the
// run's state, in files by concern.
//
// Map of the module:
//   variables.cc      text variables of file names, folders and e-mails;
//                     the checks that keep an expanded name one file name
//                     and a folder where it was meant to be
//   layout_params.cc  the report layout choice and the report parameters,
//                     as pure functions over the values read from the views
//   pdf_merge.cc      merging PDF files with libqpdf, in process
//   delivery.cc       the private run folder and delivery into a folder,
//                     whole or not at all
//   smtp.cc           one e-mail with attachments through libcurl
//   startup.cc        sign-on, the views, checked reads, failure reports
//   report_set.cc     one report set: its settings, its active reports, the
//                     checks made before the first report, the delivery
//   runklv.cc         the command line and the exit status
//
// Nothing here runs a command interpreter: files are merged in process,
// moved and removed with std::filesystem, mail goes through libcurl.
#ifndef KLV_RUNNER_RUNNER_H
#define KLV_RUNNER_RUNNER_H

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/crypto.h"
#include "host/host_session.h"

namespace runner {

// --- exit status ---------------------------------------------------------------
// What the exit status of runklv tells a scheduler.
enum ExitCode : int {
  kExitOk = 0,        // every report produced and delivered
  kExitFailure = 1,   // any other failure
  kExitUsage = 2,     // wrong command line: nothing opened
  kExitSignOn = 3,    // sign-on refused or company not found
  kExitReport = 4,    // a report failed or was cancelled, or no active report
  kExitDelivery = 5,  // merge, move or send failed
};

// A failure of one step: the exit status it ends the run with and the one
// line that says what went wrong (empty when the line went out already).
struct Failure {
  ExitCode code = kExitOk;
  std::string message;
  bool failed() const { return code != kExitOk; }
};

// A list of variable rules: each variable and its value, applied in order.
using VariableRules = std::vector<std::pair<std::string, std::string>>;

// --- variables.cc --------------------------------------------------------------

// Applies `rules` in order to `text`: each rule replaces every occurrence
// of its variable, scanning the whole text from the start, exactly and
// case-sensitively; a later rule sees the values the earlier ones put in
// (a value holding "$USER_NAME" is expanded again by that rule when it
// comes later). No escape for "$".
std::string replaceVariables(const std::string& text, const VariableRules& rules);

// The file-name variables: $ORGID, $REPORT, $YEAR, $PERIOD, in that order.
VariableRules fileNameRules(const std::string& orgId, const std::string& report,
                            const std::string& year, const std::string& period);

// The report group's default file name pattern.
inline constexpr char kDefaultFileName[] = "$ORGID_$REPORT_$YEAR_$PERIOD";

// The e-mail variables in their order: the variable and where its value
// comes from (view and field; an empty view for a fixed text in `field`).
struct EmailVariable {
  const char* variable;
  const char* view;
  const char* field;
};
const std::vector<EmailVariable>& emailVariables();

// True when `name` is one plain file name: not empty, at most 255 bytes of
// UTF-8, no '/' or '\\', no "..", no NUL or other control character, not
// starting with '-' or '.'. Otherwise false with *why saying which rule.
bool plainFileName(const std::string& name, std::string* why);

// Expands a file name pattern (a blank one is the default pattern) and
// checks the result with plainFileName. True and *name set, or false and
// *why the refusal naming the pattern.
bool expandFileName(const std::string& pattern, const VariableRules& rules, std::string* name,
                    std::string* why);

// Expands a destination folder. The folder must be absolute (a POSIX path:
// "C:\\..." is refused), hold no "." or ".." component, and the values put
// in by the variables may add no '/' and no ".." (the expanded folder has
// as many separators as its pattern). True and *folder set (lexically
// normal, no trailing '/'), or false and *why.
bool expandFolder(const std::string& pattern, const VariableRules& rules,
                  std::filesystem::path* folder, std::string* why);

// --- layout_params.cc ------------------------------------------------------------

// The report specification's fields that choose the layout (QX0190).
struct LayoutFields {
  std::string rptFile;  // RPTFILE
  int swRptFile = 0;    // SWRPTFILE: 1 prints with the user layout RPTFILE
  int orientation = 0;  // ORIENTATN: 0 portrait, 1 landscape
  int pageSize = 0;     // PAGESIZE: 0 letter, 1 legal, 2 A4, 3 A3, 5 user layout
};

// The layout name for a report: a standard layout by orientation and page
// size, or a user layout file in brackets behind the letter layout of the
// report's orientation ("QXLTRP01[name.rpt]", "QXLTRL01[name.rpt]"; the
// name gets ".rpt" unless it ends in ".rpt" in any case). Empty when no
// rule applies (PAGESIZE 4, an orientation other than 0 and 1).
std::string reportLayoutName(const LayoutFields& f);

// The fields of the generation request (QX0900) the report parameters take.
const std::vector<std::string>& reportParameterFields();

// The report parameters, in their order, from the request's field values
// as text (`request` must hold every field of reportParameterFields) and
// the company's multicurrency switch: 57 pairs, or 56 when SORTBY is none
// of 0 to 3. False and *why naming the field when a value is missing.
bool reportParameters(const std::map<std::string, std::string>& request, bool multicurrency,
                      VariableRules* params, std::string* why);

// The format of a report file, by FORMAT 0 to 4: the number the report
// object takes (1 to 5) and the extension. False for any other FORMAT.
bool reportFormat(int format, int* number, std::string* extension);

// --- pdf_merge.cc --------------------------------------------------------------

// Writes the pages of `inputs`, in list order, into one PDF `output`: the
// pages go into a temporary file beside `output`, which is renamed over it
// at the end, so `output` is whole or untouched. True, or false with *why
// naming the file that failed (the temporary file removed).
bool mergePdf(const std::vector<std::filesystem::path>& inputs, const std::filesystem::path& output,
              std::string* why);

// --- delivery.cc ---------------------------------------------------------------

// A private folder for one run's files: made with mode 0700 under $TMPDIR
// (or /tmp), removed with everything in it when the object goes, on every
// way out.
class RunFolder {
 public:
  RunFolder() = default;
  ~RunFolder();
  RunFolder(const RunFolder&) = delete;
  RunFolder& operator=(const RunFolder&) = delete;
  // Makes the folder. True, or false and *why.
  bool make(std::string* why);
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// One file to deliver: where it lies now and the name it gets.
struct StagedFile {
  std::filesystem::path from;
  std::string name;  // a plain file name (plainFileName)
};

// Moves `files` into `folder` (absolute, made with mode 0700 when missing)
// whole or not at all: each file first goes under a temporary name in the
// folder (a rename, or a copy when the two folders lie on different file
// systems), and only when every one is there are they renamed to their
// names, replacing files of the same names. On failure the temporary files
// are removed and the folder is as it was. True, or false and *why.
bool deliverToFolder(const std::vector<StagedFile>& files, const std::filesystem::path& folder,
                     std::string* why);

// True when `path`, resolved, lies directly in `folder`, resolved.
bool insideFolder(const std::filesystem::path& path, const std::filesystem::path& folder);

// --- smtp.cc -------------------------------------------------------------------

// The SMTP settings of the options record (QX0001).
struct SmtpSettings {
  std::string host;      // EMAILHOST
  int port = 0;          // EMAILPORT
  std::string user;      // EMAILUSER: blank for no AUTH
  std::string password;  // EMAILPSWD, in the clear only in memory
  int ssl = 0;           // EMAILSSL: 1 TLS (SMTPS on port 465, else STARTTLS)
  std::string caFile;    // an extra CA file (the setting KLV_SMTP_CA_FILE)
  ~SmtpSettings() { host::secretWipe(&password); }
};

// One message.
struct Mail {
  std::string from;
  std::string to;  // addresses separated by ';'
  std::string subject;
  std::string body;  // UTF-8; line ends become CRLF
  std::vector<std::filesystem::path> attachments;
};

// Splits a ";"-separated address list; blank entries are dropped.
std::vector<std::string> splitAddresses(const std::string& list);

// True when `address` is one plain mail address (local@domain, printable
// ASCII, no blanks, no <>()[],;:\" and no CR or LF). Else false and *why.
bool plainAddress(const std::string& address, std::string* why);

// Checks settings and message without connecting: a host and port, the
// sender and every recipient, no CR or LF in the subject, every attachment
// readable. True, or false and *why.
bool checkMail(const SmtpSettings& smtp, const Mail& mail, std::string* why);

// The subject as a header value: as it is when ASCII, else RFC 2047
// encoded words (UTF-8, base64), each at most 75 characters.
std::string encodeSubject(const std::string& subject);

// Sends `mail`: SMTPS when ssl is 1 and the port 465, else STARTTLS when
// ssl is 1 or a user is set (a server without STARTTLS is refused before
// anything is sent); AUTH only with a user; certificates and host names
// always verified. True, or false and *why ("Error from
// Functions.SendEmail" and the reason; never the password).
bool sendMail(const SmtpSettings& smtp, const Mail& mail, std::string* why);

// --- startup.cc ----------------------------------------------------------------

// The views the runner holds open, by ID.
struct Views {
  std::map<std::string, std::unique_ptr<host::HostView>> open;
  host::HostView* operator[](const std::string& id) const;
};

// The state of one run of runklv.
struct RunState {
  host::HostSession session;
  Views views;
  std::string setId;                    // the report set (word 4)
  std::filesystem::path defaultFolder;  // DATA/USER/<user>/KLV
  int32_t reportCounter = 0;            // the current report within the set
  std::string runSeqNo;                 // SEQNO of the set's first report
};

// Reports one failure: the session's collected messages, one line each
// (then cleared), or `fallback` when there are none; through host::msgBox.
void showSessionErrors(RunState& run, const std::string& fallback);

// One line through host::msgBox.
void showLine(RunState& run, const std::string& text);

// Signs on: initialises the session on KLV_DATA, finds `company` in the
// organisation list (exactly, case-sensitive), signs on with the session
// date. The password is wiped afterwards.
Failure signOn(RunState& run, const std::string& user, std::string* password,
               const std::string& company);

// Opens the views and reads the company's records: QX0001, CS0001, GL0005,
// the user in AS0003; composes the header and detail views.
Failure openViews(RunState& run);

// Closes the views.
void closeViews(RunState& run);

// Gets `field` of `view` as text; a failure says which view and field.
Failure getField(RunState& run, const std::string& view, const std::string& field,
                 std::string* value);
// The same for a whole number field.
Failure getNumber(RunState& run, const std::string& view, const std::string& field, int* value);

// Puts `value` into the key field `field` of `view` and reads the record; a
// record not found or a refused put ends the run, naming view and key.
Failure readRecord(RunState& run, const std::string& view, const std::string& field,
                   const std::string& value);

// --- report_set.cc ------------------------------------------------------------

// The delivery settings of a report set, as the request holds them.
struct SetSettings {
  std::string groupId;
  std::string desc;
  int delMethod = 0;  // 1 printer, 3 folder, 4 e-mail; 0 and 2 the engine's own
  int format = 0;     // 0 PDF, 1 RTF, 2 and 3 XLS, 4 XLSX
  int single = 0;     // SWSINGLE: 1 one merged PDF
  std::string fileName;
  std::string printDir;
  int recipientType = 0;  // SWETYPE: 0 one recipient, else a group
  std::string recipient;
  std::string recipientGroup;
  std::string messageId;
  int copies = 1;
  int collate = 0;
  bool merged() const { return format == 0 && single == 1; }
};

// One active report of the set, with what its file name and layout need.
struct SetReport {
  std::string reportId;  // REPTDEFID
  std::string fileName;  // QX0190 FILENAME (the report's own pattern)
  LayoutFields layout;
  std::string layoutName;  // chosen by reportLayoutName
};

// The sender by SWEMAIL: 0 the user's EMAIL1, 1 EMAIL2, each or EMAILADDR
// when blank; 2 EMAILADDR; any other value none (false).
bool chooseSender(int swEmail, const std::string& email1, const std::string& email2,
                  const std::string& emailAddr, std::string* sender);

// Where a set's files go, worked out before the first report so that a
// name that cannot be used stops the set before anything is generated.
struct FilePlan {
  std::filesystem::path folder;          // DELMETHOD 3: the destination folder
  std::string setFile;                   // the merged file's name (with ".pdf")
  std::vector<std::string> reportFiles;  // each report's file name, in order
};

// Plans the files of a set for company `orgId`, fiscal year and period
// (as text). A merged set (PDF, SWSINGLE 1, folder or e-mail) gets
// "00000001.PDF"... per report and the set's FILENAME (its $REPORT is the
// set's ID; blank is the default pattern) + ".pdf"; any other set with
// delivery 3 or 4 gets each report's own FILENAME expanded (blank: the
// default pattern) with the format's extension. DELMETHOD 3 expands
// PRINTDIR (blank: `defaultFolder`). Two reports whose names are equal are
// refused, naming both. True, or false and *why.
bool planSetFiles(const SetSettings& set, const std::vector<SetReport>& reports,
                  const std::string& orgId, const std::string& year, const std::string& period,
                  const std::filesystem::path& defaultFolder, FilePlan* plan, std::string* why);

// The e-mail rules for a message, in order, with their values: the set's
// request values (GROUPID, FISCYR, FISCPER) from `request`, the others
// read from the views. Fails naming the view and field that cannot be read.
Failure emailRules(RunState& run, const std::map<std::string, std::string>& request,
                   VariableRules* rules);

// Reads what an e-mailed set needs before its first report: the SMTP
// settings (a user without a password is refused here), the sender by
// SWEMAIL, the recipients (one, or a group's active members joined by
// ';', at least one), and the message's subject and body as stored.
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

// --- runklv.cc -----------------------------------------------------------------

// The whole program over argv (the password word is overwritten in place).
int runMain(int argc, char** argv);

}  // namespace runner

#endif  // KLV_RUNNER_RUNNER_H
