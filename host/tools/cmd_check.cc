// klvadmin check: runs the product's integrity check (its check view,
// opened by view ID) in one company, signed on as the administrator or
// --user, and prints what it posted: a heading and a summary per group of
// views, the findings between them.
//
// After the check view, klvadmin names the runs a runklv left behind (the
// host's run records whose maker has ended, proven by the maker's lock as
// runklv proves it, host/runs.h), one error each, and a line with their
// number when there are any. Then it names the master records a run of the
// company would stop at (check_masters.h), with a line of their number,
// and the installation's key when it cannot be used (one error line).
//
// The last line is the one closing total, every list counted: the check
// view's closing line (the last message it posted, starting with
// kProduct.checkClosing) is held back and printed last with the number of
// errors it gives plus the left-over runs and the master records; when the
// view posted none (a run that stopped early), klvadmin's line takes its
// place, with the errors the run posted (counted by the host, so that posts
// the message stack dropped past its limit count too).
//
// Exit status: 0 when the check found nothing, 1 when it found errors, 2
// when it could not run (wrong usage, no installation, sign-on refused, a
// company whose application record does not say it is activated at the
// current version and level, the check view not registered or not
// opening, a run that stopped early or was cancelled). A check view
// answers its Process with 0 when it found nothing and VIEW_CHECK_FAILED
// (1140) when it ran through and found errors; any other error status
// means it stopped.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "check_masters.h"
#include "commands.h"
#include "host/crypto.h"
#include "host/host_session.h"
#include "host/longop.h"
#include "host/message.h"
#include "host/runs.h"

namespace klvadmin {
namespace {

constexpr int kFound = 1;
constexpr int kCouldNotRun = 2;

// Names each run of the company whose maker has ended (a runklv that was
// killed or could not delete its run's output), one error line each, and
// answers their number. The next runklv on the company removes them.
uint64_t LeftOverRuns(host::HostSession& hs, const std::string& org) {
  std::vector<host::RunRecord> runs;
  if (host::isError(host::runRecordList(hs.companyLink(), &runs))) {
    for (const std::string& m : hs.errors())
      std::printf("Error: the run records of %s cannot be read: %s\n", org.c_str(), m.c_str());
    hs.clearErrors();
    return 1;
  }
  uint64_t found = 0;
  for (const host::RunRecord& r : runs) {
    if (host::runMakerState(r.maker, hs.dataDirectory()) != host::MakerState::kEnded) continue;
    ++found;
    std::printf(
        "Error: run %lld (report %s, made %s UTC by user %s) was left behind by runklv process "
        "%lld, which has ended; the next runklv on %s removes it\n",
        static_cast<long long>(r.seqno), r.reportId.c_str(), r.made.c_str(), r.user.c_str(),
        static_cast<long long>(r.maker.pid), org.c_str());
  }
  return found;
}

// A closing line of the check view ("Integrity check: 3 Error(s) found
// ..."): the number of errors it gives and its words after the number;
// false when it gives no number.
bool ParseClosing(const std::string& line, uint64_t* count, std::string* rest) {
  const char* at = line.c_str() + std::strlen(kProduct.checkClosing);
  char* end = nullptr;
  const unsigned long long n = std::strtoull(at, &end, 10);
  if (end == at) return false;
  *count = n;
  *rest = end;
  return true;
}

// Prints what the check view posted, in order, and answers its closing
// line, held back ("" when it posted none); a heading or summary ends in a
// line feed of its own, which the line printed here stands for. `dropped`
// posts the message stack did not keep are told after them.
std::string PrintPosted(host::HostSession& hs, uint64_t dropped) {
  std::vector<host::Message> posted = host::msgAll(hs.id());
  std::string closing;
  if (!posted.empty() && posted.back().text.rfind(kProduct.checkClosing, 0) == 0) {
    closing = posted.back().text;
    posted.pop_back();
  }
  for (const host::Message& m : posted) {
    std::string text = m.text;
    if (!text.empty() && text.back() == '\n') text.pop_back();
    std::printf("%s\n", text.c_str());
  }
  hs.clearErrors();
  if (dropped > 0) {
    std::printf("(%llu more messages were posted than the message stack keeps)\n",
                static_cast<unsigned long long>(dropped));
  }
  return closing;
}

// Names the installation's key in one error line when it cannot be used
// (a key file that is not whole, one others may read: its path, the cause
// and the remedy), which leaves every stored secret unopened. Answers 1
// then, else 0.
uint64_t KeyFault(const host::HostSession& hs) {
  std::string why;
  if (host::secretKeyCheck(hs.dataDirectory(), &why) == 0) return 0;
  std::printf("Error: the installation's key, which opens the stored secrets, cannot be used: %s\n",
              why.c_str());
  return 1;
}

// Prints klvadmin's own lists, each with a line of its number when it has
// any: the left-over runs, then the master records; then the key's line.
// Answers their errors.
uint64_t PrintLists(host::HostSession& hs, const std::string& org) {
  const uint64_t leftOver = LeftOverRuns(hs, org);
  if (leftOver > 0) {
    std::printf("left-over runs of %s: %llu error(s) found\n", org.c_str(),
                static_cast<unsigned long long>(leftOver));
  }
  const uint64_t masters = MasterRecordFaults(hs, org);
  if (masters > 0) {
    std::printf("master records of %s: %llu error(s) found\n", org.c_str(),
                static_cast<unsigned long long>(masters));
  }
  return leftOver + masters + KeyFault(hs);
}

// Prints the one closing total, last, and answers it: the errors of the
// view's closing line `closing` (its words after the count, "Error(s)
// found before it was cancelled", kept), or when it gave none the errors
// the host counted, `posted`; and the lists' `lists`.
uint64_t PrintTotal(const std::string& org, const std::string& closing, uint64_t posted,
                    uint64_t lists) {
  uint64_t viewErrors = posted;
  std::string rest;
  const bool viewClosed = !closing.empty() && ParseClosing(closing, &viewErrors, &rest);
  const uint64_t total = viewErrors + lists;
  if (viewClosed) {
    std::printf("%s%llu%s\n", kProduct.checkClosing, static_cast<unsigned long long>(total),
                rest.c_str());
  } else {
    std::printf("integrity check of %s: %llu error(s) found\n", org.c_str(),
                static_cast<unsigned long long>(total));
  }
  return total;
}

// Whether the product's application record says `org` is activated at
// the current version and level; else one line saying where it stands and
// what makes it so, and nothing is checked.
bool Activated(host::HostSession& hs, const std::string& org) {
  std::string version;
  int16_t level = 0;
  std::string why;
  switch (readStanding(hs.id(), org, &version, &level)) {
    case Standing::kCurrent: return true;
    case Standing::kNone:
      why = "company " + org + " is not activated: klvadmin activate " + org +
            " makes the product's tables";
      break;
    case Standing::kOther:
      why = "company " + org + " holds version " + version + " level " + std::to_string(level) +
            ", not " + kProduct.version + " level " + std::to_string(kProduct.level) +
            ": klvadmin activate " + org + " brings it up to date";
      break;
    case Standing::kFailed:
      why = "the application record of " + org + " cannot be read";
      for (const std::string& m : hs.errors()) why += ": " + m;
      hs.clearErrors();
      break;
  }
  std::fprintf(stderr, "klvadmin: check: %s; nothing was checked\n", why.c_str());
  return false;
}

}  // namespace

int cmdCheck(Context& ctx, const Args& args) {
  std::string org, user;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--user" && i + 1 < args.size()) {
      user = args[++i];
    } else if (args[i].rfind("--", 0) == 0) {
      return usageError("check", "unknown option or missing value: " + args[i]);
    } else if (org.empty()) {
      org = args[i];
    } else {
      return usageError("check", "one ORGID expected, also given: " + args[i]);
    }
  }
  if (org.empty()) return usageError("check", "ORGID expected");
  if (!useInstallation(ctx, "check") || !attachRegistry(ctx, "check")) return kCouldNotRun;
  if (!viewAvailable(ctx, "check", "the integrity check", kProduct.checkView)) return kCouldNotRun;

  host::HostSession hs;
  if (signOnCompany(ctx, "check", org, user, &hs, kCouldNotRun) != 0) return kCouldNotRun;
  if (!Activated(hs, org)) return kCouldNotRun;
  std::unique_ptr<host::HostView> view;
  host::Status st = hs.openView(kProduct.checkView, hs.companyLink(), &view);
  if (host::isError(st)) {
    for (const std::string& m : hs.errors())
      std::fprintf(stderr, "klvadmin: check: %s\n", m.c_str());
    std::fprintf(stderr, "klvadmin: check: view %s does not open (status %d)\n", kProduct.checkView,
                 st);
    return kCouldNotRun;
  }
  hs.clearErrors();
  const uint64_t errorsBefore = host::msgErrorsPosted(hs.id());
  const uint64_t droppedBefore = host::msgDropped(hs.id());
  st = view->process();
  const uint64_t errors = host::msgErrorsPosted(hs.id()) - errorsBefore;
  const uint64_t dropped = host::msgDropped(hs.id()) - droppedBefore;

  const std::string closing = PrintPosted(hs, dropped);
  const uint64_t lists = PrintLists(hs, org);
  const uint64_t total = PrintTotal(org, closing, errors, lists);
  std::fflush(stdout);
  if (st == host::VIEW_CANCELLED) {
    std::fprintf(stderr, "klvadmin: check: the check was cancelled\n");
    return kCouldNotRun;
  }
  if (host::isError(st) && st != host::VIEW_CHECK_FAILED) {
    std::fprintf(stderr, "klvadmin: check: the check stopped before its end (status %d)\n", st);
    return kCouldNotRun;
  }
  return st == host::VIEW_CHECK_FAILED || total > 0 ? kFound : 0;
}

}  // namespace klvadmin
