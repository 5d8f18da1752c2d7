// Delivery into folders without an exchange of names (FAT, shares and
// sticks answer EINVAL) and without inode numbers that last across a
// mount: the folder holds the old set or the new one all the same.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <set>
#include <string>

#include "delivery_journal.h"
#include "delivery_testing.h"
#include "runner.h"
#include "runner_testing.h"

namespace runner {
namespace {
namespace fs = std::filesystem;
using testing::deliverAndKill;
using testing::DeliveryFolders;
using testing::FatMount;
using testing::FileSystem;
using testing::folderContents;
using testing::readFile;
using testing::RenameSeam;
using testing::ScratchFolder;
using testing::writeText;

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
  testing::g_fs.failing.clear();
  std::vector<std::string> lines;
  recoverFolder(f.dest, &lines);
  EXPECT_EQ(folderContents(f.dest), f.newSet);
  EXPECT_FALSE(lines.empty());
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
    deliverAndKill(f, fat, c.placeAt, c.failAt);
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

// The programs of a FAT mount are found where Debian installs them when
// PATH lacks those folders, as a plain user's PATH does (mkfs.vfat lies in
// /usr/sbin): the FAT tests run there rather than skip as if dosfstools
// were not installed. The image made is a FAT one (its boot sector's
// signature).
TEST(DeliveryOnFat, TheProgramsAreFoundOutsideAPlainUsersPath) {
  if (::access("/usr/sbin/mkfs.vfat", X_OK) != 0 && ::access("/sbin/mkfs.vfat", X_OK) != 0)
    GTEST_SKIP() << "dosfstools is not installed";
  ScratchFolder dir("fat-path");
  const char* path = std::getenv("PATH");
  const std::string saved = path != nullptr ? path : "";
  ::setenv("PATH", "/usr/local/bin:/usr/bin:/bin", 1);
  FatMount fat(dir.path() / "fat.img", dir.path() / "fat");
  std::string why;
  const bool made = fat.Make(&why);
  ::setenv("PATH", saved.c_str(), 1);
  EXPECT_EQ(why.find("mkfs.vfat"), std::string::npos) << why;
  if (made) {
    const std::string image = readFile(dir.path() / "fat.img");
    ASSERT_GE(image.size(), 512u);
    EXPECT_EQ(image.substr(510, 2), "\x55\xAA");
  }
}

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
  deliverAndKill(f, FileSystem{}, 2);
  fat.Unmount();
  ASSERT_TRUE(fat.Mount(&why)) << why;
  std::vector<std::string> lines;
  recoverFolder(f.dest, &lines);
  EXPECT_EQ(folderContents(f.dest), f.newSet);
  EXPECT_FALSE(lines.empty());
}

}  // namespace
}  // namespace runner
