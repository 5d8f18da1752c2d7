// Delivery into folders without an exchange of names (FAT, shares and
// sticks answer EINVAL) and without inode numbers that last across a
// mount: the folder holds the old set or the new one all the same.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "delivery_journal.h"
#include "runner.h"
#include "runner_testing.h"

namespace runner {
namespace {
namespace fs = std::filesystem;
using testing::DeliveryFolders;
using testing::folderContents;
using testing::readFile;
using testing::ScratchFolder;
using testing::writeText;

// The renames of a delivery as a file system answers them: with or
// without the exchange of names, failing (EIO) at the renames numbered in
// `failing` or stopping the process (SIGSTOP) before the rename numbered
// `stopAt` (from 1, counted over the renames and exchanges it carries out
// or fails; an exchange refused with EINVAL does not count).
struct FileSystem {
  bool exchange = true;
  std::set<int> failing;
  int stopAt = 0;
  int calls = 0;
};
FileSystem g_fs;

int Rename(const char* from, const char* to, unsigned flags) {
  if (flags != 0 && !g_fs.exchange) {
    errno = EINVAL;
    return -1;
  }
  ++g_fs.calls;
  if (g_fs.calls == g_fs.stopAt) ::raise(SIGSTOP);
  if (g_fs.failing.count(g_fs.calls) != 0) {
    errno = EIO;
    return -1;
  }
  return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, flags);
}

// The renames of `fs` for the test's life, then the system's again.
struct RenameSeam {
  explicit RenameSeam(const FileSystem& answers) {
    g_fs = answers;
    setDeliveryRename(&Rename);
  }
  ~RenameSeam() { setDeliveryRename(nullptr); }
};

// What a new mount of FAT does to a folder: each file keeps its name and
// bytes and gets another inode number. Every copy is made before any old
// file goes, so that no number comes back.
void Remount(const fs::path& folder) {
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(folder))
    if (e.is_regular_file()) files.push_back(e.path());
  for (const fs::path& f : files) fs::copy_file(f, f.string() + "~copy");
  for (const fs::path& f : files) fs::rename(f.string() + "~copy", f);
}

// A placement that fails part-way (the hook before a file's place, or
// either rename of a placement without exchange) puts every earlier file
// back, byte for byte, and says so.
TEST(DeliveryWithoutExchange, AFailurePartWayLeavesTheOldSet) {
  ScratchFolder dir("deliver-noexchange");
  DeliveryFolders f(dir.path());
  struct Case {
    const char* name;
    int failingPlace;   // 1-based, by the hook; 0 none
    int failingRename;  // 1-based, among the renames; 0 none
  } const kCases[] = {
      {"the second place fails", 2, 0},
      {"the third place fails", 3, 0},
      {"the first file's old one cannot go aside", 0, 1},
      {"the first new file cannot go in", 0, 2},
      {"the second file's old one cannot go aside", 0, 3},
      {"the second new file cannot go in", 0, 4},
      {"the third (new) file cannot go in", 0, 5},
  };
  static int places = 0;
  static int failingPlace = 0;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    f.Reset();
    places = 0;
    failingPlace = c.failingPlace;
    auto hook = [](DeliveryStep step, const fs::path&, const fs::path&, std::error_code* ec) {
      if (step != DeliveryStep::kPlace || ++places != failingPlace) return true;
      *ec = std::make_error_code(std::errc::io_error);
      return false;
    };
    FileSystem fat;
    fat.exchange = false;
    if (c.failingRename != 0) fat.failing = {c.failingRename};
    RenameSeam seam(fat);
    std::string why;
    EXPECT_FALSE(deliverToFolder(f.files, f.dest, &why, hook));
    EXPECT_NE(why.find("Input/output error; the folder keeps its earlier files"), std::string::npos)
        << why;
    EXPECT_EQ(folderContents(f.dest), f.oldSet);
  }
  // Nothing failing: the new set, and no old file left aside.
  f.Reset();
  FileSystem fat;
  fat.exchange = false;
  RenameSeam seam(fat);
  std::string why;
  ASSERT_TRUE(deliverToFolder(f.files, f.dest, &why)) << why;
  EXPECT_EQ(folderContents(f.dest), f.newSet);
}

// The user makes a folder, with a file in it, at the name of an old file
// just before the new one takes its place: with the exchange of names and
// without it (where the folder would go aside under the journal's name),
// the folder is put back at once, the delivery stops with the line naming
// it, and the folder keeps its earlier files and nothing hidden.
TEST(DeliveryWithoutExchange, AFolderMadeAtATargetIsPutBack) {
  ScratchFolder dir("deliver-folder-aside");
  DeliveryFolders f(dir.path());
  static fs::path madeAt;
  static int places = 0;
  auto hook = [](DeliveryStep step, const fs::path&, const fs::path&, std::error_code*) {
    if (step == DeliveryStep::kPlace && ++places == 2) {
      fs::remove(madeAt);
      fs::create_directory(madeAt);
      writeText(madeAt / "mine.txt", "the user's own file");
    }
    return true;
  };
  for (const bool exchange : {true, false}) {
    SCOPED_TRACE(exchange ? "with the exchange" : "without the exchange");
    f.Reset();
    madeAt = f.dest / "B.PDF";
    places = 0;
    FileSystem answers;
    answers.exchange = exchange;
    RenameSeam seam(answers);
    std::string why;
    EXPECT_FALSE(deliverToFolder(f.files, f.dest, &why, hook));
    EXPECT_EQ(why, "cannot write " + madeAt.string() +
                       ": a folder of that name is in the way; the folder keeps its earlier files");
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(f.dest)) names.insert(e.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string>{"A.PDF", "B.PDF", "keep.txt"}));
    EXPECT_EQ(readFile(f.dest / "A.PDF"), f.oldSet["A.PDF"]);
    EXPECT_EQ(readFile(f.dest / "keep.txt"), f.oldSet["keep.txt"]);
    EXPECT_EQ(readFile(madeAt / "mine.txt"), "the user's own file");
  }
}

// A file that cannot be taken back after a failure: the message says that
// the folder holds a mix until the next runklv, and the next one finishes
// the new set.
TEST(DeliveryWithoutExchange, AFileThatCannotBeTakenBackIsFinishedByTheNextRunklv) {
  ScratchFolder dir("deliver-stuck");
  DeliveryFolders f(dir.path());
  f.Reset();
  // A aside (1), A in (2), B aside (3), B in fails (4), B back (5), the
  // new A back fails (6).
  FileSystem fat;
  fat.exchange = false;
  fat.failing = {4, 6};
  RenameSeam seam(fat);
  std::string why;
  EXPECT_FALSE(deliverToFolder(f.files, f.dest, &why));
  EXPECT_EQ(why, "cannot write " + (f.dest / "B.PDF").string() +
                     ": Input/output error; cannot take back " + (f.dest / "A.PDF").string() +
                     ": Input/output error: the folder holds some new files and some earlier "
                     "ones until the next runklv finishes the delivery of the new set");
  EXPECT_EQ(readFile(f.dest / "A.PDF"), "new A.PDF");
  EXPECT_EQ(readFile(f.dest / "B.PDF"), "old B");
  g_fs.failing.clear();
  std::vector<std::string> lines;
  recoverFolder(f.dest, &lines);
  EXPECT_EQ(folderContents(f.dest), f.newSet);
  EXPECT_FALSE(lines.empty());
}

// Delivers `f` in a child process on the file system `fat`, stopped
// (SIGSTOP) before place `placeAt` of the delivery's hook or before rename
// `fat.stopAt`, then killed: the folder as that runklv left it. Place
// `failAt` (0 none) fails, so that the delivery takes its files back.
void DeliverAndKill(const DeliveryFolders& f, const FileSystem& fat, int placeAt, int failAt = 0) {
  static int places = 0;
  static int stopAt = 0;
  static int failing = 0;
  places = 0;
  stopAt = placeAt;
  failing = failAt;
  const pid_t pid = ::fork();
  if (pid == 0) {
    RenameSeam seam(fat);
    auto hook = [](DeliveryStep step, const fs::path&, const fs::path&, std::error_code* ec) {
      if (step != DeliveryStep::kPlace) return true;
      if (++places == stopAt) ::raise(SIGSTOP);
      if (places != failing) return true;
      *ec = std::make_error_code(std::errc::io_error);
      return false;
    };
    std::string why;
    deliverToFolder(f.files, f.dest, &why, hook);
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(pid, &status, WUNTRACED);
  ASSERT_TRUE(WIFSTOPPED(status));
  ::kill(pid, SIGKILL);
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
}

// A runklv killed after the point of no return, the folder's file system
// mounted anew (every inode number another): the next runklv tells the new
// files from the old ones by what the journal recorded and ends with the
// whole new set, with or without the exchange of names, wherever the kill
// came: before a file's place, between the two renames of a placement
// without exchange, or while a failure part-way takes the files back.
TEST(DeliveryAfterARemount, AKillAfterTheCommitEndsWithTheNewSet) {
  ScratchFolder dir("deliver-remount");
  DeliveryFolders f(dir.path());
  struct Case {
    const char* name;
    bool exchange;
    int placeAt;   // the hook stops before this place (1-based; 0 never)
    int renameAt;  // the file system stops before this rename (0 never)
    int failAt;    // this place fails (0 none)
  } const kCases[] = {
      {"exchange, before the second place", true, 2, 0, 0},
      {"exchange, before the third place", true, 3, 0, 0},
      {"no exchange, before the second place", false, 2, 0, 0},
      {"no exchange, before the third place", false, 3, 0, 0},
      {"no exchange, the first old file aside", false, 0, 2, 0},
      {"no exchange, the second old file aside", false, 0, 4, 0},
      {"no exchange, before the third file", false, 0, 5, 0},
      // The third place fails; the first file is back (rename 3), the
      // second not yet.
      {"exchange, taking the files back", true, 0, 4, 3},
      // The first new file back under its waiting name (5), its old one
      // still aside.
      {"no exchange, taking the files back", false, 0, 6, 3},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    f.Reset();
    FileSystem fat;
    fat.exchange = c.exchange;
    fat.stopAt = c.renameAt;
    DeliverAndKill(f, fat, c.placeAt, c.failAt);
    Remount(f.dest);
    fat.stopAt = 0;
    RenameSeam seam(fat);
    testing::expectRecoveredOnce(f.dest, f.newSet);
  }
}

// A journal of the earlier form names the waiting files by inode number:
// where the numbers are the ones recorded the delivery is finished; after
// a new mount they tell nothing, and every file stays as it is.
TEST(DeliveryAfterARemount, AJournalWithInodeNumbersIsFinishedOnlyWhereTheyTell) {
  ScratchFolder dir("deliver-inode-journal");
  const fs::path dest = dir.path() / "dest";
  const fs::path journal = dest / ".klv-delivery-Ab12Cd";
  for (const bool remounted : {false, true}) {
    SCOPED_TRACE(remounted ? "remounted" : "the same mount");
    fs::remove_all(dest);
    fs::create_directories(dest);
    // Killed after A's exchange: the old A waits under .1, the new B under
    // .2 beside the old B.
    writeText(dest / "A.PDF", "new A");
    writeText(journal.string() + ".1", "old A");
    writeText(journal.string() + ".2", "new B");
    writeText(dest / "B.PDF", "old B");
    struct stat a {
    }, b{};
    ASSERT_EQ(::stat((dest / "A.PDF").c_str(), &a), 0);
    ASSERT_EQ(::stat((journal.string() + ".2").c_str(), &b), 0);
    writeText(journal, "file A.PDF\nfile B.PDF\ncommit " + std::to_string(a.st_ino) + " " +
                           std::to_string(b.st_ino) + "\n");
    if (remounted) Remount(dest);
    const auto before = folderContents(dest);
    std::vector<std::string> lines;
    recoverFolder(dest, &lines);
    if (!remounted) {
      EXPECT_EQ(folderContents(dest),
                (std::map<std::string, std::string>{{"A.PDF", "new A"}, {"B.PDF", "new B"}}));
      continue;
    }
    EXPECT_EQ(folderContents(dest), before);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "cannot tell whether " + journal.string() +
                            ".1 left behind by a runklv that ended is the new " +
                            (dest / "A.PDF").string() + " or the earlier one; it is left as it is");
  }
}

// The program `name` as found on PATH, or empty.
std::string OnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::istringstream folders(path != nullptr ? path : "/usr/bin:/bin");
  for (std::string folder; std::getline(folders, folder, ':');)
    if (::access((fs::path(folder) / name).c_str(), X_OK) == 0) return (fs::path(folder) / name);
  return std::string();
}

// A FAT file system in an image file, mounted on a folder through fusefat
// run in the foreground as this test's own child process, so that an
// unmount ends when the image is written. A real FAT answers EINVAL to the
// exchange of names and numbers its files anew at each mount.
class FatMount {
 public:
  FatMount(const fs::path& image, const fs::path& folder) : image_(image), folder_(folder) {}
  ~FatMount() { Unmount(); }
  // Makes the image; false and *why where the programs or FUSE are missing.
  bool Make(std::string* why) {
    for (const char* program : {"mkfs.vfat", "fusefat", "fusermount"})
      if (OnPath(program).empty()) *why += std::string(program) + " is not installed; ";
    if (::access("/dev/fuse", R_OK | W_OK) != 0) *why += "/dev/fuse cannot be opened; ";
    if (!why->empty()) return false;
    fs::create_directories(folder_);
    std::ofstream(image_, std::ios::binary).close();
    fs::resize_file(image_, 8 << 20);
    int status = 0;
    testing::runProgram({"mkfs.vfat", image_.string()}, &status);
    if (status != 0) *why = "mkfs.vfat failed";
    return status == 0;
  }
  // Mounts it: true once the folder is the mount's root; false and *why
  // when fusefat ended first (no FUSE mounts here).
  bool Mount(std::string* why) {
    struct stat outer {};
    ::stat(folder_.parent_path().c_str(), &outer);
    pid_ = ::fork();
    if (pid_ == 0) {
      const int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, 1);
      ::dup2(null, 2);
      ::execlp("fusefat", "fusefat", "-f", "-o", "rw+", image_.c_str(), folder_.c_str(),
               static_cast<char*>(nullptr));
      ::_exit(127);
    }
    for (;;) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        *why = "fusefat cannot mount a FAT image here";
        return false;
      }
      struct stat inner {};
      if (::stat(folder_.c_str(), &inner) == 0 && inner.st_dev != outer.st_dev) return true;
      ::usleep(1000);
    }
  }
  void Unmount() {
    if (pid_ < 0) return;
    int status = 0;
    testing::runProgram({"fusermount", "-u", folder_.string()}, &status);
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
  }

 private:
  fs::path image_, folder_;
  pid_t pid_ = -1;
};

// The same on a real FAT (fusefat), the run folder on another file system:
// a failure part-way keeps the old set; a runklv killed after the commit,
// the file system unmounted and mounted again, the next runklv ends with
// the new set.
TEST(DeliveryOnFat, TheOldSetOrTheNewAcrossAMount) {
  ScratchFolder dir("deliver-fat");
  FatMount fat(dir.path() / "fat.img", dir.path() / "fat");
  std::string why;
  if (!fat.Make(&why) || !fat.Mount(&why)) GTEST_SKIP() << "no FAT file system: " << why;
  DeliveryFolders f(dir.path());
  f.dest = dir.path() / "fat" / "dest";
  f.Reset();
  static int places = 0;
  places = 0;
  auto failSecond = [](DeliveryStep step, const fs::path&, const fs::path&, std::error_code* ec) {
    if (step != DeliveryStep::kPlace || ++places != 2) return true;
    *ec = std::make_error_code(std::errc::io_error);
    return false;
  };
  EXPECT_FALSE(deliverToFolder(f.files, f.dest, &why, failSecond));
  EXPECT_NE(why.find("; the folder keeps its earlier files"), std::string::npos) << why;
  EXPECT_EQ(folderContents(f.dest), f.oldSet);

  f.Reset();
  DeliverAndKill(f, FileSystem{}, 2);
  fat.Unmount();
  ASSERT_TRUE(fat.Mount(&why)) << why;
  std::vector<std::string> lines;
  recoverFolder(f.dest, &lines);
  EXPECT_EQ(folderContents(f.dest), f.newSet);
  EXPECT_FALSE(lines.empty());
}

}  // namespace
}  // namespace runner
