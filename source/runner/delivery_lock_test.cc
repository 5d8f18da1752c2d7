// The lock files that mark a runklv's delivery journal and private run
// folder as live are never seen unlocked: a runklv stopped while it makes
// one (at the fchmod that gives the new file its mode, before the lock) is
// not taken for one that ended. What a runklv killed there leaves (an
// empty run folder, a lock file under the name it is made under on FAT)
// is removed by the next one.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "delivery_testing.h"
#include "runner.h"
#include "runner_testing.h"

namespace {
// Set in a child process: its next fchmod, or link, stops it (SIGSTOP)
// first.
volatile sig_atomic_t g_stopAtFchmod = 0;
volatile sig_atomic_t g_stopAtLink = 0;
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

// The same for link, which a lock file made under a name of its own is
// given its name with once it is locked (FAT refuses it, and a rename
// follows).
extern "C" int link(const char* from, const char* to) noexcept {
  if (g_stopAtLink != 0) {
    g_stopAtLink = 0;
    ::raise(SIGSTOP);
  }
  return ::linkat(AT_FDCWD, from, AT_FDCWD, to, 0);
}

namespace runner {
namespace {
namespace fs = std::filesystem;
using testing::readFile;
using testing::ScratchFolder;
using testing::snapshotTree;
using testing::writeText;

// A child process stopped where a test asked: let go on (Continue) or
// killed (Kill); killed when the object goes, so that a failed check
// leaves no stopped process behind.
class StoppedChild {
 public:
  explicit StoppedChild(pid_t pid) : pid_(pid) {}
  ~StoppedChild() {
    if (pid_ > 0) Kill();
  }
  StoppedChild(const StoppedChild&) = delete;
  StoppedChild& operator=(const StoppedChild&) = delete;
  // Lets it go on: its exit status, -1 when it did not end normally.
  int Continue() {
    ::kill(pid_, SIGCONT);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  void Kill() {
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    EXPECT_TRUE(WIFSIGNALED(status));
  }

 private:
  pid_t pid_;
};

// Forks a process that runs `body` with its next call that `stopAt` marks
// (g_stopAtFchmod, g_stopAtLink) stopping it: once it stands stopped
// there.
template <typename Body>
std::unique_ptr<StoppedChild> StoppedAt(volatile sig_atomic_t* stopAt, Body body) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    *stopAt = 1;
    ::_exit(body() ? 0 : 1);
  }
  int status = 0;
  ::waitpid(pid, &status, WUNTRACED);
  EXPECT_TRUE(WIFSTOPPED(status)) << "never reached the call it was to stop at";
  return std::make_unique<StoppedChild>(WIFSTOPPED(status) ? pid : -1);
}

// TMPDIR set to `folder` for the object's life, then as it was.
class TmpDirSetting {
 public:
  explicit TmpDirSetting(const fs::path& folder) {
    const char* saved = std::getenv("TMPDIR");
    saved_ = saved != nullptr;
    if (saved_) value_ = saved;
    ::setenv("TMPDIR", folder.c_str(), 1);
  }
  ~TmpDirSetting() {
    if (saved_) {
      ::setenv("TMPDIR", value_.c_str(), 1);
    } else {
      ::unsetenv("TMPDIR");
    }
  }

 private:
  bool saved_ = false;
  std::string value_;
};

// The names in `folder` that start with `prefix`.
std::vector<fs::path> Named(const fs::path& folder, const std::string& prefix) {
  std::vector<fs::path> found;
  for (const auto& e : fs::directory_iterator(folder))
    if (e.path().filename().string().rfind(prefix, 0) == 0) found.push_back(e.path());
  return found;
}

// Dates `path` back by two minutes, as if it had stood that long.
void Age(const fs::path& path) {
  const struct timespec back[2] = {{::time(nullptr) - 120, 0}, {::time(nullptr) - 120, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), back, AT_SYMLINK_NOFOLLOW), 0);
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
  const auto child = StoppedAt(&g_stopAtFchmod, [&] {
    std::string why;
    return deliverToFolder(files, dest, &why);
  });
  const auto during = snapshotTree(dest);
  std::vector<std::string> lines;
  recoverFolder(dest, &lines);
  EXPECT_EQ(lines, std::vector<std::string>{});
  EXPECT_EQ(snapshotTree(dest), during);
  EXPECT_EQ(child->Continue(), 0);
  EXPECT_EQ(snapshotTree(dest), newSet);
}

// A runklv stopped as it makes its private run folder's lock: the next
// runklv's clean-up leaves the folder alone, and the run goes on in it.
TEST(DeliveryLock, ARunFolderBeingMadeIsNotTakenForADeadOne) {
  ScratchFolder tmp("lock-run-folder");
  const TmpDirSetting setting(tmp.path());
  const auto child = StoppedAt(&g_stopAtFchmod, [] {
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
  EXPECT_EQ(child->Continue(), 0);
  // The run folder went with its run.
  EXPECT_EQ(testing::listFolder(tmp.path()), std::vector<std::string>{});
}

// A runklv killed as it makes its private run folder, before the folder's
// lock file has its name, leaves the folder empty. The next runklv leaves
// a new one alone (its runklv may be making it right now) and removes one
// that has stood empty for a minute, naming it; another user's stays. A
// runklv stopped there for that long, whose folder was removed meanwhile,
// makes another and runs on.
TEST(DeliveryLock, AnEmptyRunFolderLeftByAKillIsRemoved) {
  ScratchFolder tmp("lock-empty-run-folder");
  const TmpDirSetting setting(tmp.path());
  auto makeAndUse = [] {
    RunFolder folder;
    std::string why;
    if (!folder.make(&why)) return false;
    writeText(folder.path() / "00000001.PDF", "a report");
    return readFile(folder.path() / "00000001.PDF") == "a report";
  };
  const auto removedLine = [](const fs::path& folder) {
    return std::vector<std::string>{"removed the private folder " + folder.string() +
                                    " left behind by a runklv that ended"};
  };
  StoppedAt(&g_stopAtFchmod, makeAndUse)->Kill();
  std::vector<fs::path> left = Named(tmp.path(), "klv-");
  ASSERT_EQ(left.size(), 1u);
  std::vector<std::string> lines;
  removeLeftRunFolders(&lines);
  EXPECT_EQ(lines, std::vector<std::string>{});
  EXPECT_TRUE(fs::exists(left[0]));
  Age(left[0]);
  removeLeftRunFolders(&lines);
  EXPECT_EQ(lines, removedLine(left[0]));
  EXPECT_EQ(testing::listFolder(tmp.path()), std::vector<std::string>{});

  const auto stopped = StoppedAt(&g_stopAtFchmod, makeAndUse);
  left = Named(tmp.path(), "klv-");
  ASSERT_EQ(left.size(), 1u);
  Age(left[0]);
  lines.clear();
  removeLeftRunFolders(&lines);
  EXPECT_EQ(lines, removedLine(left[0]));
  EXPECT_EQ(stopped->Continue(), 0);
  EXPECT_EQ(testing::listFolder(tmp.path()), std::vector<std::string>{});

  if (::geteuid() == 0) {
    const fs::path theirs = tmp.path() / "klv-Theirs";
    fs::create_directory(theirs);
    ASSERT_EQ(::chown(theirs.c_str(), 64302, 64302), 0);
    Age(theirs);
    lines.clear();
    removeLeftRunFolders(&lines);
    EXPECT_EQ(lines, std::vector<std::string>{});
    EXPECT_TRUE(fs::exists(theirs));
  }
}

// On FAT, which can make no file without a name, a delivery's journal is
// made as a lock file under a name of its own (".klv-lock-" and six
// characters), locked, and then given its name. A runklv stopped there
// keeps that file from the next one's recovery; killed there, it leaves
// the file, which the next recovery removes, naming it, the folder
// keeping its old set. A runklv stopped before it locked the file, which
// a recovery removed meanwhile, makes another and delivers its set whole.
TEST(DeliveryLock, ALockFileLeftOnFatIsRemovedOnceItsMakerEnded) {
  ScratchFolder dir("lock-fat");
  testing::FatMount fat(dir.path() / "fat.img", dir.path() / "fat");
  std::string why;
  if (!fat.Make(&why) || !fat.Mount(&why)) GTEST_SKIP() << "no FAT file system: " << why;
  testing::DeliveryFolders f(dir.path());
  f.dest = dir.path() / "fat" / "dest";
  const auto deliver = [&f] {
    std::string failed;
    return deliverToFolder(f.files, f.dest, &failed);
  };
  const auto removedLine = [](const fs::path& file) {
    return std::vector<std::string>{"removed " + file.string() +
                                    " left behind by a runklv that ended"};
  };
  f.Reset();
  const auto locked = StoppedAt(&g_stopAtLink, deliver);
  std::vector<fs::path> made = Named(f.dest, ".klv-lock-");
  ASSERT_EQ(made.size(), 1u);
  std::vector<std::string> lines;
  recoverFolder(f.dest, &lines);
  EXPECT_EQ(lines, std::vector<std::string>{});
  EXPECT_TRUE(fs::exists(made[0]));
  locked->Kill();
  recoverFolder(f.dest, &lines);
  EXPECT_EQ(lines, removedLine(made[0]));
  EXPECT_EQ(testing::folderContents(f.dest), f.oldSet);

  f.Reset();
  const auto unlocked = StoppedAt(&g_stopAtFchmod, deliver);
  made = Named(f.dest, ".klv-lock-");
  ASSERT_EQ(made.size(), 1u);
  lines.clear();
  recoverFolder(f.dest, &lines);
  EXPECT_EQ(lines, removedLine(made[0]));
  EXPECT_EQ(unlocked->Continue(), 0);
  EXPECT_EQ(testing::folderContents(f.dest), f.newSet);
}

}  // namespace
}  // namespace runner
