// The lock files that mark a runklv's delivery journal and private run
// folder as live are never seen unlocked: a runklv stopped while it makes
// one (at the fchmod that gives the new file its mode, before the lock) is
// not taken for one that ended.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "runner.h"
#include "runner_testing.h"

namespace {
// Set in a child process: its next fchmod stops it (SIGSTOP) first.
volatile sig_atomic_t g_stopAtFchmod = 0;
}  // namespace

// This program's fchmod, in place of the C library's for the whole test
// program (the host library's calls included): the system call, after a
// stop when a test asked for one.
extern "C" int fchmod(int fd, mode_t mode) noexcept {
  if (g_stopAtFchmod != 0) {
    g_stopAtFchmod = 0;
    ::raise(SIGSTOP);
  }
  return static_cast<int>(::syscall(SYS_fchmod, fd, mode));
}

namespace runner {
namespace {
namespace fs = std::filesystem;
using testing::readFile;
using testing::ScratchFolder;
using testing::snapshotTree;
using testing::writeText;

// Forks a process that runs `body` with its next fchmod stopping it: its
// process ID once it stands stopped there.
template <typename Body>
pid_t StoppedAtFchmod(Body body) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    g_stopAtFchmod = 1;
    ::_exit(body() ? 0 : 1);
  }
  int status = 0;
  ::waitpid(pid, &status, WUNTRACED);
  EXPECT_TRUE(WIFSTOPPED(status)) << "never reached an fchmod";
  return pid;
}

// Lets the stopped process `pid` go on: its exit status, -1 when it did
// not end normally.
int Continue(pid_t pid) {
  ::kill(pid, SIGCONT);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A delivery stopped as its journal is made: the next runklv's recovery
// finds nothing to do and leaves the folder as it is; the delivery then
// goes on and ends whole.
TEST(DeliveryLock, AJournalBeingMadeIsNotTakenForADeadOne) {
  ScratchFolder dir("lock-journal");
  const fs::path run = dir.path() / "run";
  const fs::path dest = dir.path() / "dest";
  fs::create_directories(run);
  fs::create_directories(dest);
  writeText(dest / "A.PDF", "old A");
  std::vector<StagedFile> files;
  std::map<std::string, std::string> newSet;
  for (const char* name : {"A.PDF", "B.PDF", "C.PDF", "D.PDF"}) {
    writeText(run / name, std::string("new ") + name);
    files.push_back({run / name, name});
    newSet[name] = std::string("new ") + name;
  }
  const pid_t pid = StoppedAtFchmod([&] {
    std::string why;
    return deliverToFolder(files, dest, &why);
  });
  const auto during = snapshotTree(dest);
  std::vector<std::string> lines;
  recoverFolder(dest, &lines);
  EXPECT_EQ(lines, std::vector<std::string>{});
  EXPECT_EQ(snapshotTree(dest), during);
  EXPECT_EQ(Continue(pid), 0);
  EXPECT_EQ(snapshotTree(dest), newSet);
}

// A runklv stopped as it makes its private run folder's lock: the next
// runklv's clean-up leaves the folder alone, and the run goes on in it.
TEST(DeliveryLock, ARunFolderBeingMadeIsNotTakenForADeadOne) {
  ScratchFolder tmp("lock-run-folder");
  const char* saved = std::getenv("TMPDIR");
  const std::string savedValue = saved ? saved : "";
  ::setenv("TMPDIR", tmp.path().c_str(), 1);
  const pid_t pid = StoppedAtFchmod([] {
    RunFolder folder;
    std::string why;
    if (!folder.make(&why)) return false;
    writeText(folder.path() / "00000001.PDF", "a report");
    return readFile(folder.path() / "00000001.PDF") == "a report";
  });
  const auto during = snapshotTree(tmp.path());
  std::vector<std::string> lines;
  removeLeftRunFolders(&lines);
  EXPECT_EQ(lines, std::vector<std::string>{});
  EXPECT_EQ(snapshotTree(tmp.path()), during);
  EXPECT_EQ(Continue(pid), 0);
  // The run folder went with its run.
  EXPECT_EQ(testing::listFolder(tmp.path()), std::vector<std::string>{});
  if (saved) {
    ::setenv("TMPDIR", savedValue.c_str(), 1);
  } else {
    ::unsetenv("TMPDIR");
  }
}

}  // namespace
}  // namespace runner
