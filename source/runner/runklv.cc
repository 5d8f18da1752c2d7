// The command line of runklv and its exit status:
//
//   runklv USER PASSWORD COMPANY REPORTSET
//   runklv --help
//
// PASSWORD "-" reads the password from one line of standard input, so that
// it need not stand in the process list; a password given in the command
// line is overwritten there as soon as it is copied.
#include <sys/prctl.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "host/crypto.h"
#include "host/link.h"
#include "host/password_input.h"
#include "host/runs.h"
#include "host/session.h"
#include "runner.h"
#include "stop_signals.h"

namespace runner {
namespace {

volatile std::sig_atomic_t g_interrupted = 0;

// SIGINT only raises the flag. Every other stop signal raises it too and
// then passes itself on as SIGINT: during a generation the generator's
// meter holds SIGINT and turns it into a cancel at its next poll, so a
// hang-up, a closed pipe or a TERM stops a long generation as Ctrl-C does.
extern "C" void OnInterrupt(int signal) {
  g_interrupted = 1;
  if (signal != SIGINT) ::raise(SIGINT);
}

// What runklv --help prints: the command line, the settings it reads, the
// rights it needs and its exit codes.
constexpr const char kHelp[] =
    "usage: runklv USER PASSWORD COMPANY REPORTSET\n"
    "\n"
    "Runs every active report of one report set of a company: each report is\n"
    "generated, printed or exported in the set's format, and the set is delivered\n"
    "as it asks (printer, folder or e-mail). The fiscal year and period reported\n"
    "are those of the session date.\n"
    "\n"
    "arguments:\n"
    "  USER       the user ID to sign on with\n"
    "  PASSWORD   the user's password; \"-\" reads it from one line of standard\n"
    "             input, so that it stands in no process list\n"
    "  COMPANY    the company's ID, exactly (letter case included)\n"
    "  REPORTSET  the report set (report group) ID\n"
    "\n"
    "settings:\n"
    "  KLV_DATA          the data directory of the installation (required)\n"
    "  KLV_SESSION_DATE  the session date as YYYYMMDD (default: today); it names\n"
    "                    the fiscal year and period reported\n"
    "  KLV_LAYOUTS       the folder of the standard report layouts\n"
    "  KLV_BUSY_TIMEOUT  seconds a generation waits for another program writing\n"
    "                    to the company (default 300)\n"
    "  KLV_PRINTER       the printer of a printed set (default: the spooler's\n"
    "                    default printer); dir:FOLDER keeps one PDF per job\n"
    "  KLV_SMTP_CA_FILE  a CA certificate file trusted besides the system's when\n"
    "                    a set is e-mailed\n"
    "  KLV_SMTP_WAIT_PERCENT\n"
    "                    how long the SMTP server may take to answer, in percent\n"
    "                    of the standard bounds (1 to 100, default 100: five\n"
    "                    minutes for the greeting, ten after the message; for\n"
    "                    tests)\n"
    "  KLV_SECRET_KEY    the key of the stored secrets (else DATA/secret.key)\n"
    "  KLV_RESOURCES     the folder of the product's texts\n"
    "  KLV_PLUGIN_DIR    the folder of the view plug-ins\n"
    "  KLV_TRACE         a file the host trace is appended to\n"
    "  KLV_DEBUG_OUTPUT  1 copies the trace lines to stderr\n"
    "  TMPDIR            where the private folder of a run's files is made\n"
    "\n"
    "rights the user needs in the company (the administrator, and any user of a\n"
    "company without security, needs none):\n"
    "  QXREPORTER                  to generate the reports\n"
    "  QXCOMMINQ, or QXSETUP and QXDESIGNER\n"
    "                              to read the set, its e-mail, the options and\n"
    "                              the report specifications\n"
    "  QXSETUP                     for an e-mailed set whose SMTP server takes a\n"
    "                              user name and password\n"
    "\n"
    "exit codes:\n"
    "  0  every report produced and delivered\n"
    "  1  any other failure (a set, record, name or setting that cannot be used)\n"
    "  2  wrong usage: other than four arguments, or KLV_SESSION_DATE no date\n"
    "  3  sign-on refused, or the company not found\n"
    "  4  a report failed or was cancelled, the company or the system database\n"
    "     was busy past KLV_BUSY_TIMEOUT, or the set has no active report: nothing\n"
    "     delivered\n"
    "  5  the destination folder or the SMTP server cannot take the set, or the\n"
    "     merge, the move into the folder or the e-mail failed\n";

// Ends this process's maker lock when the set is done.
struct MakerLockRelease {
  std::string dataDir;
  ~MakerLockRelease() { host::runReleaseMakerLock(dataDir); }
};

// The command line, before anything else: --help prints the help (exit
// 0), and other than four words is wrong usage (exit 2), in one line.
// True with *code when the program ends there.
bool CommandLineEnds(int argc, char** argv, int* code) {
  if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(kHelp, stdout);
    *code = std::fflush(stdout) == 0 && !std::ferror(stdout) ? kExitOk : kExitFailure;
    return true;
  }
  if (argc < 5) {
    std::fprintf(stderr,
                 "usage: runklv USER PASSWORD COMPANY REPORTSET  (PASSWORD \"-\" reads it from "
                 "standard input; runklv --help tells more)\n");
    *code = kExitUsage;
    return true;
  }
  // A word more is refused rather than passed over: it is most often a
  // value with a blank that was meant as one word. The words are not
  // shown, since a password split at a blank would be among them.
  if (argc > 5) {
    if (std::strcmp(argv[2], "-") != 0) std::memset(argv[2], 0, std::strlen(argv[2]));
    std::fprintf(stderr,
                 "runklv takes four arguments, USER PASSWORD COMPANY REPORTSET, and was given "
                 "%d: quote a value that holds a blank (runklv --help tells more)\n",
                 argc - 1);
    *code = kExitUsage;
    return true;
  }
  return false;
}

// The settings read before sign-on: kExitOk, or the exit status with its
// line shown. A session date that is no day stops the run: a report set
// run for today's period instead would overwrite that month's files. So
// does a bound of the wait for the company that is no number of seconds.
ExitCode CheckSettings(RunState& run) {
  int32_t date = 0;
  std::string why;
  if (!host::sessionDateSetting(&date, &why)) {
    showLine(run, why);
    return kExitUsage;
  }
  int busyMs = 0;
  if (!host::dbBusyTimeoutSetting(&busyMs, &why)) {
    showLine(run, why);
    return kExitFailure;
  }
  return kExitOk;
}

// A stop signal that came before the set's first report (while the
// program started, while it waited for the password, during sign-on and
// its checks): one line, and the exit status of a cancelled report.
ExitCode StoppedBeforeTheSet(RunState& run, const std::string& setId) {
  showLine(run, "Report set " + setId +
                    ": interrupted before its first report; nothing was generated or delivered");
  return kExitReport;
}

// Sign-on as `user` to `company` and the checks of the user's rights and
// the ledger, the password wiped. kExitOk, or the exit status with its
// line shown.
ExitCode SignOnAndCheck(RunState& run, const std::string& user, std::string* password,
                        const std::string& company, const std::string& setId) {
  Failure f = signOn(run, user, password, company);
  if (f.failed()) {
    showLine(run, f.message.empty() ? "Sign-on failed" : f.message);
    return f.code;
  }
  if (interrupted()) return StoppedBeforeTheSet(run, setId);
  f = checkRights(run);
  if (!f.failed()) f = checkLedger(run);
  if (f.failed()) {
    showLine(run, f.message);
    return f.code;
  }
  return kExitOk;
}

// The set `setId` once signed on: the maker's lock that marks the runs as
// this process's, the views, what runklvs that were killed left behind,
// then the set itself. Its exit status, its lines shown.
ExitCode RunTheSet(RunState& run, const std::string& setId) {
  // The runs this program makes are its own: each is deleted before it
  // ends, and one it leaves behind (killed) is the next runklv's to remove.
  // The maker's lock in the data folder proves this process alive to
  // every other runklv and klvadmin, whatever process IDs they can see.
  std::string why;
  if (!host::runHoldMakerLock(run.session.dataDirectory(), &why)) {
    showLine(run, "runklv cannot mark its runs as its own: " + why);
    return kExitFailure;
  }
  // At a normal exit the lock file goes (host/runs.h keeps it while a run
  // of this process is left behind).
  const MakerLockRelease release{run.session.dataDirectory()};
  host::runSetTemporary(run.session.id(), true);
  const Failure f = openViews(run);
  if (f.failed()) {
    showLine(run, f.message);
    closeViews(run);
    return f.code;
  }
  removeLeftOverRuns(run);
  // The lock files of runklvs that were killed and left no run.
  host::runForgetEndedMakers(run.session.dataDirectory());
  // The private folders of this user's runklvs that were killed.
  std::vector<std::string> removed;
  removeLeftRunFolders(&removed);
  for (const std::string& line : removed) std::printf("%s\n", line.c_str());
  const ExitCode code = interrupted() ? StoppedBeforeTheSet(run, setId) : printGroup(run, setId);
  closeViews(run);
  run.session.signOff();
  return code;
}

// The installed handler of SIGTERM is this program's.
bool CatchingInterrupts() {
  struct sigaction now {};
  return sigaction(SIGTERM, nullptr, &now) == 0 && now.sa_handler == OnInterrupt;
}

}  // namespace

bool interrupted() { return g_interrupted != 0; }

void catchInterrupts() {
  g_interrupted = 0;
  struct sigaction sa {};
  sa.sa_handler = OnInterrupt;
  sigemptyset(&sa.sa_mask);
  for (const int signal : kStopSignals) sigaction(signal, &sa, nullptr);
  // Held by runklv until now (launch.cc): one that came meanwhile is
  // taken here.
  const sigset_t stops = stopSignalSet();
  sigprocmask(SIG_UNBLOCK, &stops, nullptr);
}

int runMain(int argc, char** argv) {
  // Ctrl-C, TERM, a hang-up or a closed output pipe stops the run between
  // its steps, with the clean-up of every other failure (during a
  // generation the generator's meter takes them and cancels the run; an
  // e-mail being sent is aborted). runklv catches them from its start
  // (main.cc), and one that came since is kept.
  if (!CatchingInterrupts()) catchInterrupts();
  // The passwords it holds (the user's from the command line or standard
  // input, the SMTP server's) must not end up in a core file: no core is
  // written for this process, and no core handler gets its memory.
  ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
  // Every file and folder the run makes is its user's alone; a delivered
  // file takes the mode the umask it was started with gives, as other
  // programs' output does.
  setDeliveredUmask(::umask(077));
  // A file-size limit (ulimit -f) fails the write that passes it (EFBIG,
  // reported as a full disk is) instead of killing the run half-way.
  std::signal(SIGXFSZ, SIG_IGN);
  if (int code = kExitOk; CommandLineEnds(argc, argv, &code)) return code;
  RunState run;
  if (const ExitCode code = CheckSettings(run); code != kExitOk) return code;
  const std::string user = argv[1];
  const std::string company = argv[3];
  const std::string setId = argv[4];
  std::string password;
  if (std::strcmp(argv[2], "-") == 0) {
    // A stop signal ends the wait for the password; the part read is no
    // password to sign on with.
    if (!interrupted()) password = host::hiddenLine("password: ");
  } else {
    password = argv[2];
    std::memset(argv[2], 0, std::strlen(argv[2]));
  }
  if (interrupted()) {
    host::secretWipe(&password);
    return StoppedBeforeTheSet(run, setId);
  }
  try {
    const ExitCode code = SignOnAndCheck(run, user, &password, company, setId);
    return code != kExitOk ? code : RunTheSet(run, setId);
  } catch (const std::exception& e) {
    host::secretWipe(&password);
    showLine(run, std::string("runklv stopped: ") + e.what());
    closeViews(run);
    return kExitFailure;
  }
}

}  // namespace runner
