// The PDF merge, the private run folder and delivery into a folder.
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <functional>

#include <algorithm>
#include <fstream>
#include <map>
#include <string>

#include "runner.h"
#include "runner_testing.h"

namespace runner {
namespace {
namespace fs = std::filesystem;
using testing::DeliveryFolders;
using testing::folderContents;
using testing::listFolder;
using testing::readFile;
using testing::ScratchFolder;
using testing::writeText;

TEST(MergePdf, PagesInListOrder) {
  ScratchFolder dir("merge");
  testing::writePdf(dir.path() / "00000001.PDF", "Balance Sheet", 2);
  testing::writePdf(dir.path() / "00000002.PDF", "Income Statement", 3);
  std::string why;
  const fs::path out = dir.path() / "SAMINC_MONTHEND_2025_12.pdf";
  ASSERT_TRUE(mergePdf({dir.path() / "00000002.PDF", dir.path() / "00000001.PDF"}, out, &why))
      << why;
  EXPECT_EQ(testing::pdfPages(out), 5);
  const std::string text = testing::pdfText(out);
  const size_t income = text.find("Income Statement page 1");
  const size_t income3 = text.find("Income Statement page 3");
  const size_t balance = text.find("Balance Sheet page 1");
  ASSERT_NE(income, std::string::npos) << text;
  ASSERT_NE(balance, std::string::npos) << text;
  EXPECT_LT(income, income3);
  EXPECT_LT(income3, balance);
  // Nothing but the inputs and the merged file: no temporary file left.
  EXPECT_EQ(listFolder(dir.path()), (std::vector<std::string>{"00000001.PDF", "00000002.PDF",
                                                              "SAMINC_MONTHEND_2025_12.pdf"}));
}

// A file that is no PDF, or is missing, fails the merge; an output that
// was there before stays as it was, and no temporary file is left.
TEST(MergePdf, AFailureLeavesTheOutputAlone) {
  ScratchFolder dir("merge-fail");
  testing::writePdf(dir.path() / "a.pdf", "A", 1);
  writeText(dir.path() / "b.pdf", "this is no PDF");
  writeText(dir.path() / "out.pdf", "earlier");
  struct Case {
    const char* name;
    std::vector<fs::path> inputs;
    const char* named;
  } const kCases[] = {
      {"not a PDF", {dir.path() / "a.pdf", dir.path() / "b.pdf"}, "b.pdf"},
      {"missing", {dir.path() / "a.pdf", dir.path() / "none.pdf"}, "none.pdf"},
      {"nothing to merge", {}, "no PDF file"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::string why;
    EXPECT_FALSE(mergePdf(c.inputs, dir.path() / "out.pdf", &why));
    EXPECT_NE(why.find(c.named), std::string::npos) << why;
    EXPECT_EQ(readFile(dir.path() / "out.pdf"), "earlier");
    EXPECT_EQ(listFolder(dir.path()), (std::vector<std::string>{"a.pdf", "b.pdf", "out.pdf"}));
  }
}

TEST(RunFolder, PrivateAndRemovedWithItsFiles) {
  ScratchFolder tmp("runfolder");
  const char* saved = std::getenv("TMPDIR");
  const std::string savedValue = saved ? saved : "";
  ::setenv("TMPDIR", tmp.path().c_str(), 1);
  fs::path made;
  {
    RunFolder folder;
    std::string why;
    ASSERT_TRUE(folder.make(&why)) << why;
    made = folder.path();
    EXPECT_EQ(made.parent_path(), tmp.path());
    struct stat st {};
    ASSERT_EQ(::stat(made.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    fs::create_directories(made / "sub");
    writeText(made / "sub" / "00000001.PDF", "x");
    writeText(made / "report.XLSX", "y");
  }
  EXPECT_FALSE(fs::exists(made));
  if (saved) {
    ::setenv("TMPDIR", savedValue.c_str(), 1);
  } else {
    ::unsetenv("TMPDIR");
  }
}

TEST(DeliverToFolder, WholeSetReplacesEarlierFiles) {
  ScratchFolder dir("deliver");
  const fs::path run = dir.path() / "run";
  const fs::path dest = dir.path() / "dest" / "2025";
  fs::create_directories(run);
  fs::create_directories(dest);
  writeText(run / "1", "first report");
  writeText(run / "2", "second report");
  writeText(dest / "B.XLSX", "last month");
  writeText(dest / "keep.txt", "other");
  std::string why;
  ASSERT_TRUE(deliverToFolder({{run / "1", "A.XLSX"}, {run / "2", "B.XLSX"}}, dest, &why)) << why;
  EXPECT_EQ(listFolder(dest), (std::vector<std::string>{"A.XLSX", "B.XLSX", "keep.txt"}));
  EXPECT_EQ(readFile(dest / "A.XLSX"), "first report");
  EXPECT_EQ(readFile(dest / "B.XLSX"), "second report");
  EXPECT_EQ(readFile(dest / "keep.txt"), "other");
}

TEST(DeliverToFolder, MakesAMissingFolderPrivate) {
  ScratchFolder dir("deliver-new");
  writeText(dir.path() / "1", "report");
  const fs::path dest = dir.path() / "USER" / "ADMIN" / "KLV";
  std::string why;
  ASSERT_TRUE(deliverToFolder({{dir.path() / "1", "R.PDF"}}, dest, &why)) << why;
  EXPECT_EQ(readFile(dest / "R.PDF"), "report");
  EXPECT_EQ(fs::status(dest).permissions() & fs::perms::all, fs::perms::owner_all);
}

// Refusals leave the destination exactly as it was: no file of the set, no
// temporary file, nothing written outside it.
TEST(DeliverToFolder, RefusalsChangeNothing) {
  ScratchFolder dir("deliver-refuse");
  const fs::path run = dir.path() / "run";
  const fs::path dest = dir.path() / "dest";
  fs::create_directories(run);
  fs::create_directories(dest);
  writeText(run / "1", "one");
  writeText(dest / "old.PDF", "old");
  struct Case {
    const char* name;
    std::vector<StagedFile> files;
    fs::path folder;
    const char* why;
  } const kCases[] = {
      {"escape", {{run / "1", "../escape.PDF"}}, dest, "no plain file name"},
      {"separator", {{run / "1", "sub/x.PDF"}}, dest, "no plain file name"},
      {"same name twice", {{run / "1", "A.PDF"}, {run / "1", "A.PDF"}}, dest, "both named A.PDF"},
      {"second file missing", {{run / "1", "A.PDF"}, {run / "none", "B.PDF"}}, dest, "none"},
      {"relative folder", {{run / "1", "A.PDF"}}, "dest", "not absolute"},
      {"folder is a file", {{run / "1", "A.PDF"}}, dest / "old.PDF", "not a folder"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::string why;
    EXPECT_FALSE(deliverToFolder(c.files, c.folder, &why));
    EXPECT_NE(why.find(c.why), std::string::npos) << why;
    EXPECT_EQ(listFolder(dest), (std::vector<std::string>{"old.PDF"}));
    EXPECT_EQ(listFolder(dir.path()), (std::vector<std::string>{"dest", "run"}));
  }
  // The staged file stays where it was after every refusal but the one
  // whose first file had already moved in; the run folder goes anyway.
}

// A failure after some files took their places puts the earlier files back
// and takes the new ones away; a target a folder is in the way of stops the
// set before anything moves. Either way the folder holds what it held.
TEST(DeliverToFolder, AFailurePartWayLeavesTheOldSet) {
  ScratchFolder dir("deliver-partial");
  const fs::path run = dir.path() / "run";
  const fs::path dest = dir.path() / "dest";
  struct Case {
    const char* name;
    int failingRename;  // 1-based; 0 none
    bool folderInTheWay;
    const char* why;
  } const kCases[] = {
      {"third rename fails", 3, false, "keeps its earlier files"},
      {"first rename fails", 1, false, "keeps its earlier files"},
      {"a folder in the way of the third file", 0, true, "a folder of that name is in the way"},
  };
  static int calls = 0;
  static int failing = 0;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(run);
    fs::remove_all(dest);
    fs::create_directories(run);
    fs::create_directories(dest);
    writeText(run / "1", "new A");
    writeText(run / "2", "new B");
    writeText(run / "3", "new C");
    writeText(run / "4", "new D");
    writeText(dest / "A.XLSX", "old A");
    writeText(dest / "B.XLSX", "old B");
    writeText(dest / "keep.txt", "other");
    if (c.folderInTheWay) {
      fs::create_directories(dest / "C.XLSX");
    } else {
      writeText(dest / "C.XLSX", "old C");
    }
    const auto before = folderContents(dest);
    calls = 0;
    failing = c.failingRename;
    auto rename = [](DeliveryStep step, const fs::path&, const fs::path&, std::error_code* ec) {
      if (step == DeliveryStep::kPlace && ++calls == failing) {
        *ec = std::make_error_code(std::errc::io_error);
        return false;
      }
      return true;
    };
    std::string why;
    EXPECT_FALSE(deliverToFolder({{run / "1", "A.XLSX"},
                                  {run / "2", "B.XLSX"},
                                  {run / "3", "C.XLSX"},
                                  {run / "4", "D.XLSX"}},
                                 dest, &why, rename));
    EXPECT_NE(why.find(c.why), std::string::npos) << why;
    EXPECT_EQ(folderContents(dest), before);
  }
}

// Forks a runklv stand-in that delivers `f` and stops itself (SIGSTOP) at
// call `at` of the delivery's hook (the stages first, then the places):
// its process ID, stopped.
pid_t DeliverUntilStopped(const DeliveryFolders& f, int at) {
  static int calls = 0;
  static int stopAt = 0;
  calls = 0;
  stopAt = at;
  const pid_t pid = ::fork();
  if (pid == 0) {
    std::string why;
    auto hook = [](DeliveryStep, const fs::path&, const fs::path&, std::error_code*) {
      if (++calls == stopAt) ::raise(SIGSTOP);
      return true;
    };
    deliverToFolder(f.files, f.dest, &why, hook);
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(pid, &status, WUNTRACED);
  EXPECT_TRUE(WIFSTOPPED(status));
  return pid;
}

// A runklv stopped anywhere in a delivery keeps its files: the next one
// does not touch them while it lives. Killed there, it leaves the folder
// to the next runklv, which takes the delivery back (before the point of
// no return, the three stages) or finishes it (after, the three places):
// the folder then holds the old set or the new one, byte for byte, and no
// file of the delivery, each left-over file named in one line.
TEST(DeliverToFolder, AKillAtAnyStepLeavesTheOldSetOrTheNew) {
  ScratchFolder dir("deliver-kill");
  DeliveryFolders f(dir.path());
  for (int at = 1; at <= 6; ++at) {
    SCOPED_TRACE("stopped and killed at move " + std::to_string(at));
    f.Reset();
    const auto before = folderContents(f.dest);
    const pid_t pid = DeliverUntilStopped(f, at);
    const auto during = folderContents(f.dest);
    EXPECT_GT(during.size(), before.size()) << "no journal or waiting file";
    std::vector<std::string> lines;
    recoverFolder(f.dest, &lines);
    EXPECT_EQ(lines, std::vector<std::string>{}) << "a live delivery was touched";
    EXPECT_EQ(folderContents(f.dest), during);
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    testing::expectRecoveredOnce(f.dest, at <= 3 ? before : f.newSet);
  }
}

// A stop signal while the files go into the folder, before the point of
// no return, takes the delivery back; one after it (during the places)
// lets the delivery end whole.
TEST(DeliverToFolder, AStopSignalCancelsOnlyBeforeThePointOfNoReturn) {
  ScratchFolder dir("deliver-signal");
  DeliveryFolders f(dir.path());
  struct Case {
    const char* name;
    DeliveryStep step;
    int signal;
    bool delivered;
  } const kCases[] = {
      {"TERM while staging", DeliveryStep::kStage, SIGTERM, false},
      {"INT while staging", DeliveryStep::kStage, SIGINT, false},
      {"TERM while placing", DeliveryStep::kPlace, SIGTERM, true},
      {"HUP while placing", DeliveryStep::kPlace, SIGHUP, true},
  };
  static DeliveryStep signalStep;
  static int signalNumber = 0;
  static bool sent = false;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    f.Reset();
    const auto before = folderContents(f.dest);
    catchInterrupts();
    signalStep = c.step;
    signalNumber = c.signal;
    sent = false;
    auto hook = [](DeliveryStep step, const fs::path&, const fs::path&, std::error_code*) {
      if (step == signalStep && !sent) {
        sent = true;
        ::raise(signalNumber);
      }
      return true;
    };
    std::string why;
    EXPECT_EQ(deliverToFolder(f.files, f.dest, &why, hook), c.delivered) << why;
    EXPECT_TRUE(interrupted());
    EXPECT_EQ(folderContents(f.dest), c.delivered ? f.newSet : before);
    if (!c.delivered) {
      EXPECT_NE(why.find("interrupted"), std::string::npos) << why;
      EXPECT_NE(why.find("nothing was delivered"), std::string::npos) << why;
    }
  }
  // The flag down again and the signals' own actions back.
  catchInterrupts();
  for (const int s : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) std::signal(s, SIG_DFL);
}

// A delivered file takes the mode the umask gives (the run's own files are
// 0600 whatever it is).
TEST(DeliverToFolder, ADeliveredFileTakesTheUmask) {
  ScratchFolder dir("deliver-mode");
  DeliveryFolders f(dir.path());
  const struct {
    unsigned umask;
    unsigned mode;
  } kCases[] = {{022, 0644}, {077, 0600}, {002, 0664}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.umask);
    f.Reset();
    for (const StagedFile& s : f.files)
      fs::permissions(s.from, fs::perms::owner_read | fs::perms::owner_write);
    setDeliveredUmask(c.umask);
    std::string why;
    ASSERT_TRUE(deliverToFolder(f.files, f.dest, &why)) << why;
    for (const char* name : {"A.PDF", "C.PDF"}) {
      struct stat st {};
      ASSERT_EQ(::stat((f.dest / name).c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 07777, c.mode) << name;
    }
  }
  setDeliveredUmask(077);
}

// Another user's file in the destination: where a rename over it works
// (a folder open to all, hard links to others' files refused by
// fs.protected_hardlinks) the set is delivered over it; where it does not
// (a folder with the sticky bit) the check before the first report refuses
// it, naming the file and its owner, and the folder is untouched.
TEST(DeliverToFolder, AnotherUsersFileInTheDestination) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as two other users";
  testing::ReachableScratchFolder dir("deliver-other-user");
  const uid_t runner = 64301, other = 64302;
  const fs::path run = dir.path() / "run";
  fs::permissions(dir.path(), fs::perms::all);
  struct Case {
    const char* name;
    fs::perms folderMode;
    bool delivered;
  } const kCases[] = {
      {"a folder open to all", fs::perms::all, true},
      {"a folder with the sticky bit", fs::perms::all | fs::perms::sticky_bit, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const fs::path dest = dir.path() / "dest";
    fs::remove_all(dest);
    fs::remove_all(run);
    fs::create_directories(dest);
    fs::create_directories(run);
    fs::permissions(dest, c.folderMode);
    writeText(dest / "A.PDF", "their A");
    ASSERT_EQ(::chown((dest / "A.PDF").c_str(), other, other), 0);
    writeText(run / "A.PDF", "new A");
    ASSERT_EQ(::chown(run.c_str(), runner, runner), 0);
    ASSERT_EQ(::chown((run / "A.PDF").c_str(), runner, runner), 0);
    const auto before = folderContents(dest);
    std::string why;
    const bool ok = testing::asAnotherUser(
        runner,
        [&](std::string* text) {
          DestinationFolder d;
          if (!d.prepare(dest, {"A.PDF"}, text)) return false;
          return deliverToFolder({{run / "A.PDF", "A.PDF"}}, dest, text);
        },
        &why);
    EXPECT_EQ(ok, c.delivered) << why;
    if (c.delivered) {
      EXPECT_EQ(readFile(dest / "A.PDF"), "new A");
      EXPECT_EQ(listFolder(dest), std::vector<std::string>{"A.PDF"});
    } else {
      EXPECT_EQ(why, "cannot replace " + (dest / "A.PDF").string() + ": it belongs to user " +
                         std::to_string(other) + ", and in " + dest.string() +
                         " (a folder with the sticky bit) only its owner may replace it");
      EXPECT_EQ(folderContents(dest), before);
    }
  }
}

// Before the first report: the folder made (and removed again when the
// set is not delivered), proved writable, its targets checked.
TEST(DestinationFolder, PreparedBeforeTheFirstReport) {
  ScratchFolder dir("destination");
  writeText(dir.path() / "file", "a file");
  fs::create_directories(dir.path() / "busy" / "R.PDF");
  struct Case {
    const char* name;
    fs::path folder;
    bool ok;
    const char* why;
  } const kCases[] = {
      {"a new folder", dir.path() / "new" / "deeper", true, ""},
      {"a file", dir.path() / "file", false, "is not a folder"},
      {"under a file", dir.path() / "file" / "sub", false, "cannot make destination folder"},
      {"a target taken by a folder", dir.path() / "busy", false, "in the way"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const auto before = folderContents(dir.path());
    std::string why;
    {
      DestinationFolder d;
      EXPECT_EQ(d.prepare(c.folder, {"R.PDF"}, &why), c.ok) << why;
      EXPECT_NE(why.find(c.why), std::string::npos) << why;
      if (c.ok) {
        EXPECT_TRUE(fs::is_directory(c.folder));
        EXPECT_EQ(listFolder(c.folder), std::vector<std::string>{}) << "the probe was left";
      }
    }
    // Nothing delivered: what it made is gone again.
    EXPECT_EQ(folderContents(dir.path()), before);
  }
  // Kept once the set is delivered.
  {
    DestinationFolder d;
    std::string why;
    ASSERT_TRUE(d.prepare(dir.path() / "kept" / "KLV", {"R.PDF"}, &why)) << why;
    d.keep();
  }
  EXPECT_TRUE(fs::is_directory(dir.path() / "kept" / "KLV"));
}

// A link at a target's name stops the set before the first report, the
// line naming the link and where it leads, unless it leads to a regular
// file in the folder: then the delivery replaces the link itself and the
// file it led to stays as it was.
TEST(DestinationFolder, ALinkAtATargetNamesWhereItLeads) {
  ScratchFolder dir("destination-link");
  const fs::path dest = dir.path() / "out";
  const fs::path link = dest / "R.PDF";
  fs::create_directories(dest / "sub");
  writeText(dest / "kept.pdf", "a file of the folder");
  writeText(dir.path() / "elsewhere.pdf", "a file outside");
  const std::string d = dest.string();
  struct Case {
    const char* name;
    fs::path to;      // the link's text
    std::string why;  // after "cannot write .../R.PDF: "; "" when it is replaced
  } const kCases[] = {
      {"outside the folder", dir.path() / "elsewhere.pdf",
       "it is a link to " + (dir.path() / "elsewhere.pdf").string() + ", which does not lie in " +
           d},
      {"up and out", "../elsewhere.pdf",
       "it is a link to " + (dir.path() / "elsewhere.pdf").string() + ", which does not lie in " +
           d},
      {"nowhere outside", "/nonexistent/x.pdf",
       "it is a link to /nonexistent/x.pdf, which does not exist"},
      {"nowhere inside", "gone.pdf", "it is a link to " + d + "/gone.pdf, which does not exist"},
      {"a folder inside", "sub", "it is a link to " + d + "/sub, which is a folder"},
      {"a folder outside", dir.path(),
       "it is a link to " + dir.path().string() + ", which does not lie in " + d},
      {"itself", "R.PDF",
       "it is a link to R.PDF, which cannot be followed: Too many levels of symbolic links"},
      {"a file inside", "kept.pdf", ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    fs::remove(link);
    fs::create_symlink(c.to, link);
    const auto before = testing::snapshotTree(dir.path());
    DestinationFolder folder;
    std::string why;
    EXPECT_EQ(folder.prepare(dest, {"R.PDF"}, &why), c.why.empty()) << why;
    if (!c.why.empty()) {
      EXPECT_EQ(why, "cannot write " + link.string() + ": " + c.why);
      EXPECT_EQ(testing::snapshotTree(dir.path()), before);
      continue;
    }
    writeText(dir.path() / "new", "the new report");
    ASSERT_TRUE(deliverToFolder({{dir.path() / "new", "R.PDF"}}, dest, &why)) << why;
    EXPECT_FALSE(fs::is_symlink(link));
    EXPECT_EQ(readFile(link), "the new report");
    EXPECT_EQ(readFile(dest / "kept.pdf"), "a file of the folder");
  }
}

// A set's delivery into a folder after its last report: one merged PDF, or
// each report's file; a failure leaves the folder as it was.
TEST(DeliverSet, IntoAFolder) {
  ScratchFolder dir("deliver-set");
  const fs::path dest = dir.path() / "out";
  fs::create_directories(dest);
  writeText(dest / "earlier.pdf", "last month");
  SetSettings merged;
  merged.groupId = "MONTHEND";
  merged.delMethod = 3;
  merged.format = 0;
  merged.single = 1;
  merged.printDir = "/unused";
  SetSettings each = merged;
  each.single = 0;
  const std::vector<SetReport> reports(2);
  FilePlan mergedPlan, eachPlan;
  std::string why;
  ASSERT_TRUE(planSetFiles(merged, reports, "SAMINC", "2025", "12", &mergedPlan, &why));
  mergedPlan.folder = dest;
  eachPlan = mergedPlan;
  eachPlan.reportFiles = {"SAMINC_BSCYPY_2025_12.PDF", "SAMINC_ISCYPY_2025_12.PDF"};

  struct Case {
    const char* name;
    const SetSettings* set;
    const FilePlan* plan;
    bool secondIsPdf;
    std::vector<std::string> want;  // the folder afterwards
    int pages;                      // of the first new file
  } const kCases[] = {
      {"merged", &merged, &mergedPlan, true, {"SAMINC_MONTHEND_2025_12.pdf", "earlier.pdf"}, 5},
      {"merge fails", &merged, &mergedPlan, false, {"earlier.pdf"}, 0},
      {"each report",
       &each,
       &eachPlan,
       true,
       {"SAMINC_BSCYPY_2025_12.PDF", "SAMINC_ISCYPY_2025_12.PDF", "earlier.pdf"},
       2},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    for (const std::string& name : listFolder(dest))
      if (name != "earlier.pdf") fs::remove(dest / name);
    RunFolder run;
    ASSERT_TRUE(run.make(&why)) << why;
    const fs::path first = run.path() / "00000001.PDF";
    const fs::path second = run.path() / "00000002.PDF";
    testing::writePdf(first, "Balance Sheet", 2);
    if (c.secondIsPdf) {
      testing::writePdf(second, "Income Statement", 3);
    } else {
      writeText(second, "the engine stopped half-way");
    }
    const Failure f = deliverSet(*c.set, *c.plan, run.path(), {first, second}, SmtpSettings{},
                                 Mail{}, VariableRules{});
    EXPECT_EQ(f.failed(), c.pages == 0) << f.message;
    if (f.failed()) {
      EXPECT_EQ(f.code, kExitDelivery);
    }
    EXPECT_EQ(listFolder(dest), c.want);
    if (c.pages > 0) {
      const fs::path out = dest / c.want[0];
      EXPECT_EQ(testing::pdfPages(out), c.pages);
      if (c.pages == 5) {
        const std::string text = testing::pdfText(out);
        EXPECT_LT(text.find("Balance Sheet page 2"), text.find("Income Statement page 1"));
      }
    }
    EXPECT_EQ(readFile(dest / "earlier.pdf"), "last month");
  }
}

TEST(InsideFolder, Cases) {
  ScratchFolder dir("inside");
  fs::create_directories(dir.path() / "d");
  fs::create_symlink("/etc", dir.path() / "d" / "link");
  EXPECT_TRUE(insideFolder(dir.path() / "d" / "x.pdf", dir.path() / "d"));
  EXPECT_FALSE(insideFolder(dir.path() / "d" / ".." / "x.pdf", dir.path() / "d"));
  EXPECT_FALSE(insideFolder(dir.path() / "d" / "link" / "x.pdf", dir.path() / "d"));
  EXPECT_FALSE(insideFolder(dir.path() / "d" / "sub" / "x.pdf", dir.path() / "d"));
}

}  // namespace
}  // namespace runner
