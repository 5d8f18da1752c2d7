// klvadmin: the host's admin command line.
//
//   klvadmin [--data DIR] COMMAND [ARGUMENTS]
//
// The commands are one table below: name, arguments, one line of help and
// the function that runs it. The global options come before the command.
#include <sys/prctl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "commands.h"
#include "host/link.h"
#include "host/message.h"
#include "host/runtime.h"
#include "host/session.h"
#include "host/trace.h"

namespace klvadmin {
namespace {

// One row of the command table. main finds a row by its exact name and refuses a row with
// needsData set when no data directory is known. It then hands run the arguments after the command
// name and returns run's result as the exit code.
struct Command {
  const char* name;
  const char* usage;  // the arguments after the name
  const char* help;   // one line
  // When true and neither --data nor KLV_DATA gave a directory, main exits with 2 before run is
  // called. In the table only demo has it false.
  bool needsData;     // --data is required
  // Called once, after the settings checks. The host session is closed afterwards whatever it
  // returns.
  int (*run)(Context&, const Args&);
  // More of `klvadmin COMMAND --help` after the help line, or nullptr.
  void (*moreHelp)(FILE* out, const Context& ctx);
};

// The order here is both the order usage prints the commands and the order findCommand searches
// them. Names match exactly, so a second row with the same name would never be found.
const Command kCommands[] = {
    {"init", "[--check]",
     "create the installation: data directory, system database, user store, the "
     "administrator ADMIN (password from KLV_ADMIN_PASSWORD or KLV_ADMIN_PASSWORD_FILE) and "
     "the registrations of the installed view lists; what exists is kept, so a second run "
     "finishes a half-made installation. --check says whether it is complete (exit 0) or "
     "not (exit 1)",
     true, cmdInstall, nullptr},
    {"register", "VIEWID MODULE [--base VIEWID]",
     "register the plug-in module serving a view (MODULE is a file in the plug-in "
     "directory, which must exist)",
     true, cmdRegister, nullptr},
    {"identify", "VIEWID", "load a view's plug-in and print its build, level and description", true,
     cmdIdentify, nullptr},
    {"demo", "",
     "in a scratch folder of its own (removed afterwards): register and identify the test "
     "view, open and close an instance",
     false, cmdDemo, nullptr},
    {"sample", "[--companies N] [--accounts N] [--years N] [--check]",
     "write the sample companies SAMINC, SAMLTD and SAMEUR into the installation and "
     "prepare them for the installed views; finishes an interrupted run, says so when the "
     "samples exist. With --companies, --accounts or --years it writes the large ledger of "
     "the benchmarks instead: companies LG0001 onward (USD, CAD, EUR in turn), N accounts "
     "each, N fiscal years from 2023 (defaults 1 company, 2000 accounts, 2 years). --check "
     "says whether they are complete (exit 0) or not (exit 1)",
     true, cmdSample, nullptr},
    {"company", "create ORGID --name NAME --currency CUR | list",
     "add a company (its database and tables, the views every company gets, then its row; "
     "ORGID 1 to 6 of A-Z, 0-9, _) or list the companies",
     true, cmdCompany, nullptr},
    {"user",
     "add USERID [--name NAME] | grant USERID RESOURCE... --company ORGID | "
     "admin USERID [--revoke] | password USERID | lock USERID | unlock USERID",
     "add a user or set a user's new password (from KLV_PASSWORD or standard input), "
     "grant resources in a company, give a user the administrator's rights or take them "
     "away (the last administrator keeps them), or lock a user out of sign-on and let them "
     "in again",
     true, cmdUser, nullptr},
    {"secret", "set NAME | check NAME",
     "store a value under NAME in the installation's store of secrets, sealed under the "
     "installation's key (value from KLV_SECRET_VALUE, set but empty to clear it, or typed at "
     "the terminal), or check that the secret NAME opens with the key in use; values are never "
     "printed. NAME is a name of your choosing, 1 to 16 of A-Z, 0-9 and _. KLV itself reads no "
     "secret of this store: the one secret it reads is the SMTP password of a company's "
     "options, the field EMAILPSWD, set with the view console (view ORGID QX0001 init read "
     "putsecret EMAILPSWD update). A secret stored here serves as a proof of the key: secret "
     "check tells whether the key in use (KLV_SECRET_KEY or DATA/secret.key) is the one that "
     "sealed the installation's secrets, after a restore or a move",
     true, cmdSecret, nullptr},
    {"view", "ORGID VIEWID [--user USERID] [--system] (OPS... | --script FILE)",
     "the view console: sign on (ADMIN, or USERID with the password from KLV_PASSWORD or "
     "standard input) and run view operations in order (klvadmin view --help lists them "
     "and the views). --system opens the view on the system database (currencies, rates, "
     "companies, users) instead of the company's; views AS* always are",
     true, cmdView, viewHelp},
    {"activate", "ORGID [--user USERID] | --check ORGID",
     "activate the product in a company through its activation view QX0100: create its "
     "tables with their predefined records, or bring older data up to the current version "
     "(signed on as ADMIN, or USERID with the password from KLV_PASSWORD or standard "
     "input; a progress line on a terminal). --check says whether the company is activated "
     "at the current version (exit 0) or not (exit 1). Exit 3 when the installation has no "
     "activation view registered",
     true, cmdActivate, nullptr},
    {"deactivate", "ORGID [--user USERID] [--yes]",
     "remove the product's tables from a company through its activation view (the G/L data "
     "stay); when the company holds records its activation did not write (report sets, "
     "specifications, row and column sets, runs ...), it names them and drops nothing unless "
     "given --yes; sign-on and exit 3 as activate",
     true, cmdDeactivate, nullptr},
    {"check", "ORGID [--user USERID]",
     "run the integrity check QX0999 in a company and print its headings, findings and "
     "summaries, then the number of errors found; exit 0 when it found nothing, 1 when it "
     "found errors, 2 when it could not run",
     true, cmdCheck, nullptr},
    {"print",
     "ORGID SEQNO [--layout NAME] [--format pdf|rtf|xls|xls-data|xlsx] --out FILE "
     "[--user USERID]",
     "print a generated run through the report engine into FILE (default format pdf; "
     "default layout the standard one of the paper the run was laid out for)",
     true, cmdPrint, nullptr},
};

// The settings klvadmin reads, with what each does.
constexpr const char* kSettings[][2] = {
    {"KLV_DATA", "the data directory when --data is not given (every command)"},
    {"KLV_ADMIN_PASSWORD",
     "the administrator's password (init, and every view, activate, deactivate and check "
     "command without --user)"},
    {"KLV_ADMIN_PASSWORD_FILE", "a file (mode 0600) holding the administrator's password"},
    {"KLV_PASSWORD",
     "the password of user add, user password and --user of view, activate, deactivate and "
     "check (else standard input)"},
    {"KLV_SECRET_VALUE",
     "the value of secret set and of the console's putsecret, set but empty to clear the "
     "secret (else typed at the terminal; without a terminal both are refused)"},
    {"KLV_TEST_INSTALLATION",
     "1: init makes a new installation for tests, its password hashes at the lowest cost "
     "(kept in the installation; a real one refuses such hashes at sign-on)"},
    {"KLV_SECRET_KEY", "64 hex digits: the key sealing secrets (else DATA/secret.key)"},
    {"KLV_PLUGIN_DIR",
     "the plug-in directory (default: the lib directory of the "
     "installation), where the view lists are read too"},
    {"KLV_RESOURCES", "the folder of the product's texts"},
    {"KLV_LAYOUTS", "the folder of the report layout files (print)"},
    {"KLV_SESSION_DATE",
     "the session date as YYYYMMDD (default: today); any other value is refused"},
    {"KLV_BUSY_TIMEOUT",
     "seconds a write waits for another program writing to the same company (default 300)"},
    {"KLV_TRACE", "a file the host trace is appended to"},
    {"KLV_DEBUG_OUTPUT", "1 copies trace lines to stderr"},
};

// Prints the global options, then each command (name and usage at indent 2, help at 6), then the
// settings, then the resources user grant accepts. main calls it on stdout for help (exit 0) and
// on stderr when no command is given (exit 2).
void usage(FILE* out, const Context& ctx) {
  std::fprintf(out,
               "usage: klvadmin [--data DIR] COMMAND [ARGUMENTS]\n"
               "\n"
               "options:\n"
               "  --data DIR   the data directory (one host installation); default KLV_DATA\n"
               "  --help       this text\n"
               "\n"
               "commands:\n");
  for (const Command& c : kCommands) {
    // A space separates name and usage only when usage is non-empty, so demo's line has no
    // trailing blank.
    Wrap(out, std::string(c.name) + (*c.usage ? " " : "") + c.usage, 2);
    Wrap(out, c.help, 6);
  }
  std::fprintf(out, "\nsettings:\n");
  for (const auto& s : kSettings) {
    std::fprintf(out, "  %s\n", s[0]);
    Wrap(out, s[1], 6);
  }
  std::fprintf(out, "\nresources that user grant accepts:\n");
  std::string list;
  // The resources are listed only when a data directory is known and the registry attaches with 0.
  // Any other case leaves the list empty and prints the hint instead, so usage itself never fails.
  if (!ctx.dataDir.empty() && host::rvRegistryAttach(ctx.dataDir) == 0) {
    // Joins with single spaces and no leading separator, e.g. resources A, B and C give "A B C".
    for (const std::string& r : grantableResources(ctx)) list += (list.empty() ? "" : " ") + r;
  }
  Wrap(out,
       list.empty() ? "(those of the registered views: give --data or KLV_DATA of an "
                      "installation to list them)"
                    : list,
       2);
}

// Linear, case-sensitive scan of kCommands. It returns nullptr for a name not in the table, which
// main reports as an unknown command with exit 2.
const Command* findCommand(const std::string& name) {
  for (const Command& c : kCommands)
    if (name == c.name) return &c;
  return nullptr;
}

}  // namespace
}  // namespace klvadmin

// Exit codes: 2 for a usage error (bad option, --data without a value, no command, unknown
// command, missing data directory), 1 when no host session opens or a setting is invalid, else the
// command's own result.
int main(int argc, char** argv) {
  using namespace klvadmin;
  // Most commands read a password or open a secret: none of it may end up
  // in a core file, so no core is written for this process and no core
  // handler gets its memory.
  ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
  Context ctx;
  // KLV_DATA is read before the options, so a later --data replaces it.
  if (const char* env = std::getenv("KLV_DATA"); env != nullptr) ctx.dataDir = env;
  bool help = false;
  int i = 1;
  // Global options are the arguments before the first one not starting with '-'. That argument is
  // the command name, and every later dashed argument belongs to the command. An empty argument
  // starts with '\0', so it is taken as the command name.
  for (; i < argc && argv[i][0] == '-'; ++i) {
    const std::string opt = argv[i];
    if (opt == "--help" || opt == "-h") {
      // --help does not stop the scan, so "--help --data DIR" still sets the directory, and usage
      // can then list the grantable resources.
      help = true;
      continue;
    }
    if (opt == "--data") {
      // An empty value is refused like a missing one, since an empty dataDir means "no data
      // directory" to the later checks.
      if (i + 1 >= argc || !*argv[i + 1]) {
        std::fprintf(stderr, "klvadmin: --data needs a directory\n");
        return 2;
      }
      // The pre-increment consumes the value, so the loop resumes after it.
      ctx.dataDir = argv[++i];
      continue;
    }
    std::fprintf(stderr, "klvadmin: unknown option %s (see klvadmin --help)\n", opt.c_str());
    return 2;
  }
  // The trace keeps out of the data folder from its first line on.
  host::traceSetDataFolder(ctx.dataDir);
  // The session is opened before help is handled. Even klvadmin --help therefore exits with 1 when
  // no host session can be opened.
  ctx.session = host::sessionOpen("ADMIN", "");
  if (ctx.session == 0) {
    std::fprintf(stderr, "klvadmin: cannot open a host session\n");
    return 1;
  }
  // "help" is not a row of kCommands, so it must be caught here before findCommand. Both forms
  // print the full usage on stdout with exit 0.
  if (help || (i < argc && std::string(argv[i]) == "help")) {
    usage(stdout, ctx);
    return 0;
  }
  // Options only, or nothing at all: the full usage goes to stderr with exit 2.
  if (i >= argc) {
    usage(stderr, ctx);
    return 2;
  }
  const std::string name = argv[i++];
  const Command* command = findCommand(name);
  if (!command) {
    std::fprintf(stderr, "klvadmin: unknown command '%s' (see klvadmin --help)\n", name.c_str());
    return 2;
  }
  // The command's arguments start after its name. Global options never reach run.
  Args args(argv + i, argv + argc);
  // A --help or -h anywhere among the command's arguments wins over running it. For example
  // "klvadmin user add X --help" prints the user help and exits 0 without adding X. This check
  // comes before the needsData test, so per-command help works without a data directory.
  for (const std::string& a : args) {
    if (a == "--help" || a == "-h") {
      // For demo, whose usage is empty, this line ends in a blank.
      Wrap(stdout,
           std::string("usage: klvadmin [--data DIR] ") + command->name + " " + command->usage, 0);
      Wrap(stdout, command->help, 2);
      if (command->moreHelp != nullptr) command->moreHelp(stdout, ctx);
      return 0;
    }
  }
  // The command's name in the message comes from the table, not from argv.
  if (command->needsData && ctx.dataDir.empty()) {
    std::fprintf(stderr, "klvadmin: %s needs --data DIR (or KLV_DATA)\n", command->name);
    return 2;
  }
  // A session date that is no day is refused before any command signs on,
  // rather than taken as today.
  int32_t date = 0;
  std::string why;
  int busyMs = 0;
  // The busy-timeout setting is validated here too. Because of the short-circuit, a bad session
  // date is reported without the busy timeout being read, and why holds the message of the first
  // setting that failed. The values read are not used further here.
  if (!host::sessionDateSetting(&date, &why) || !host::dbBusyTimeoutSetting(&busyMs, &why)) {
    std::fprintf(stderr, "klvadmin: %s\n", why.c_str());
    host::sessionClose(ctx.session);
    return 1;
  }
  // The command's result is returned unchanged after the session closes.
  const int rc = command->run(ctx, args);
  host::sessionClose(ctx.session);
  return rc;
}
