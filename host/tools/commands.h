// klvadmin's commands and what every command is given.
//
// A command gets the parsed global options and its own arguments; it prints
// what it did on stdout and its failures as one line each on stderr, and
// returns the process exit code (0 done, 1 failed, 2 wrong usage).
#ifndef HOST_TOOLS_COMMANDS_H
#define HOST_TOOLS_COMMANDS_H

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "host/host_session.h"
#include "host/link.h"
#include "host/session.h"
#include "host/status.h"
#include "host/view_list.h"

namespace klvadmin {

struct Context {
  std::string dataDir;          // --data DIR ("" when not given)
  host::SessionId session = 0;  // the administrator's session for this run
};

using Args = std::vector<std::string>;

int cmdRegister(Context& ctx, const Args& args);
int cmdIdentify(Context& ctx, const Args& args);
int cmdDemo(Context& ctx, const Args& args);
int cmdSample(Context& ctx, const Args& args);      // cmd_sample.cc
int cmdInstall(Context& ctx, const Args& args);     // cmd_install.cc: init with the user store
int cmdCompany(Context& ctx, const Args& args);     // cmd_company.cc
int cmdUser(Context& ctx, const Args& args);        // cmd_user.cc
int cmdView(Context& ctx, const Args& args);        // cmd_view.cc
int cmdSecret(Context& ctx, const Args& args);      // cmd_secret.cc
int cmdActivate(Context& ctx, const Args& args);    // cmd_activate.cc
int cmdDeactivate(Context& ctx, const Args& args);  // cmd_deactivate.cc
int cmdCheck(Context& ctx, const Args& args);       // cmd_check.cc
int cmdPrint(Context& ctx, const Args& args);       // cmd_print.cc

// What klvadmin view --help prints after its usage (cmd_view.cc): every
// operation with what it does, then the views of the installed view lists
// (the host's, then each product's), each with its name when --data or
// KLV_DATA names an installation that has them registered.
void viewHelp(FILE* out, const Context& ctx);

// Sign-on (signon.cc) of the commands that work as a user of company
// `org`: the administrator ADMIN with the password from
// KLV_ADMIN_PASSWORD or KLV_ADMIN_PASSWORD_FILE when `user` is empty, else
// `user` with the password from KLV_PASSWORD or one line of standard
// input. Initialises `hs` on the data directory and signs on. 0, or
// `failure` after one line on stderr per reason ("klvadmin: COMMAND: ...").
int signOnCompany(const Context& ctx, const char* command, const std::string& org,
                  const std::string& user, host::HostSession* hs, int failure);

// Data activation and the integrity check (activation.cc).

// What klvadmin knows of the product it activates: the application whose
// record tells the data version, the activation view (its module exports
// the activate* entry points, host/activate.h), the integrity check view
// with the start of the closing line it posts last (its error count), and
// the data version and level this release's activation writes.
struct ProductData {
  const char* app;             // "QX"
  const char* activationView;  // "QX0100"
  const char* checkView;       // "QX0999"
  const char* checkClosing;    // "Integrity check: "
  const char* version;         // "69A"
  int16_t level;               // 3
};
extern const ProductData kProduct;

// Where a company stands, by the product's application record: at the
// current version and level, at another one, without the record (not
// activated), or the record could not be read.
enum class Standing { kCurrent, kOther, kNone, kFailed };

// Reads the product's application record of company `org` on session `s`;
// *version and *level get what it holds. Messages of a failure stay on `s`.
Standing readStanding(host::SessionId s, const std::string& org, std::string* version,
                      int16_t* level);

// The exit status of activate and deactivate (and of activate --check)
// when the installation has no activation view registered.
inline constexpr int kNotAvailable = 3;

// True when `viewId` is registered in the attached registry; otherwise
// prints "klvadmin: COMMAND: WHAT is not available in this installation:
// view VIEWID is not registered" and answers false.
bool viewAvailable(const Context& ctx, const char* command, const char* what,
                   const std::string& viewId);

// activate and deactivate: parses ORGID [--user USERID] (activate also
// --check ORGID, deactivate also --yes), makes sure the activation view is
// registered (else kNotAvailable), signs on and runs the activation
// driver; the messages posted go out as errors and warnings on stderr, the
// rest on stdout, and an activation is done when the product's application
// record holds the current version and level. A deactivation without --yes
// first looks for what it would drop that activation did not write
// (userMadeRecords) and, when there is any, refuses in one line naming it,
// nothing dropped (exit 1).
int runActivation(Context& ctx, const char* command, const Args& args, bool deactivate);

// What deactivating the company `hs` is signed on to would drop that
// activation did not write (deactivation.cc), as phrases in this order:
// "N report sets", report specifications, row sets, column sets, data
// definitions, company groups, recipients, recipient groups, e-mail
// messages and generated runs (each kind but the records activation writes
// for it, by their keys), then "the options set in QX0001" when the
// options record holds anything a new one does not. A view whose tables
// do not exist has none. 0, or the status of a view that cannot be read
// with *why naming it.
host::Status userMadeRecords(host::HostSession& hs, std::vector<std::string>* found,
                             std::string* why);

// Passwords (password.cc). The administrator's password from the setting
// KLV_ADMIN_PASSWORD, else from the file KLV_ADMIN_PASSWORD_FILE names
// (mode 0600 or stricter); "" when neither is set. On a file that cannot
// be used, *error says why (never the content).
std::string adminPassword(std::string* error);
// A user's password: the setting KLV_PASSWORD, else one line of standard
// input (without echo on a terminal, after `prompt` on stderr); "" when
// there is none.
std::string userPassword(const char* prompt);
// One line of standard input, read without echo on a terminal (the prompt
// goes to stderr then); no setting is consulted.
std::string hiddenLine(const char* prompt);
// The value of secret `name` (secret set, the console's putsecret):
// KLV_SECRET_VALUE when it is set, even empty (the way to clear a
// secret); else one line typed at the terminal of standard input without
// echo. True with *value; false with *why, one sentence naming
// KLV_SECRET_VALUE, when standard input is no terminal (a pipe, a file,
// /dev/null: a scheduled run must not wipe a secret with what it reads
// there) or when the line typed is empty. Nothing else is consulted.
bool secretValue(const std::string& name, std::string* value, std::string* why);

// Shared helpers (common.cc).

// Reports a failure of `command` on stderr, one line each: the messages
// the host posted to the session ("klvadmin: <command>: <message>"), or
// `what` when there are none. Clears the messages and returns 1.
int fail(const Context& ctx, const char* command, const std::string& what);

// Prints the messages posted on session `s` in order and takes them off
// the stack, each as one line (line ends inside it become blanks, Latin-1
// texts UTF-8): information on stdout as it is, a warning on stderr as
// "klvadmin: WHERE: warning: TEXT", an error as "klvadmin: WHERE:
// ERRORLABEL TEXT" (`errorLabel` "" or "warning: "). Standard output is
// flushed before each line on stderr, so that joined streams keep the
// order.
void printMessages(const std::string& where, host::SessionId s, const char* errorLabel);

// Prints `text` as words filled to 80 columns, each line after `indent`.
void Wrap(FILE* out, const std::string& text, size_t indent);

// Reports wrong usage of `command` as one line and returns 2.
int usageError(const char* command, const std::string& what);

// Reports on stderr why the data directory cannot serve as an installation
// (missing, not writable, damaged: one line naming the file and the cause).
void failInstallation(const Context& ctx, const char* command);

// Attaches the registry of --data; on failure prints why and returns false.
bool attachRegistry(const Context& ctx, const char* command);

// Parses a view ID of two letters and four digits; 0 when malformed.
uint32_t parseViewId(const std::string& text);

// Prints the identity of the loaded view (module, base, build, level,
// description) on stdout; returns 0 or the status of a failed question.
host::Status printIdentity(const Context& ctx, uint32_t viewId);

// Installations (installation.cc).

// The view lists installed beside the plug-ins (host.views first); on
// failure prints why and returns false.
bool installedLists(const Context& ctx, const char* command, std::vector<host::ViewList>* lists);

// The views of `lists` whose tables every company gets.
std::vector<std::string> companyViews(const std::vector<host::ViewList>& lists);

// Prepares the company open on `link`: every company view of `lists`
// whose tables do not all exist is created by view ID, each in one
// transaction of the link (its tables and what its create writes appear
// together). 0, or the failing status with *why one line.
host::Status prepareCompany(const Context& ctx, const std::vector<host::ViewList>& lists,
                            host::LinkId link, std::string* why);

// The security resources of every view the installed lists name, asked of
// their modules (identify request ID_RESOURCES), sorted; empty when no
// registry is attached. These are the names `user grant` accepts.
std::vector<std::string> grantableResources(const Context& ctx);

// True when every company view of `lists` has its tables on `link`.
bool companyPrepared(const Context& ctx, const std::vector<host::ViewList>& lists,
                     host::LinkId link);

// Makes --data the data directory of this run; false (with the line
// printed) when it holds no installation.
bool useInstallation(const Context& ctx, const char* command);

}  // namespace klvadmin

#endif  // HOST_TOOLS_COMMANDS_H
