// The recovery of a delivery that a runklv killed after the point of no
// return left half-way, when the folder changed since: a target the user
// replaced, a file another user owns where the new set needs it, a file
// another user put beside the delivery's own. The folder ends with the
// whole new set or the whole old one, the user's own files kept, and
// nothing of another user's touched.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "delivery_journal.h"
#include "delivery_testing.h"
#include "runner.h"
#include "runner_testing.h"

namespace runner {
namespace {
namespace fs = std::filesystem;
using testing::deliverAndKill;
using testing::DeliveryFolders;
using testing::FileSystem;
using testing::folderContents;
using testing::ownerAndText;
using testing::ScratchFolder;
using testing::snapshotTree;
using testing::userNamed;
using testing::writeText;

constexpr uid_t kOther = 64302;
constexpr char kLeft[] = " left behind by a runklv that ended";

// The journal a delivery left in `dest`.
fs::path JournalIn(const fs::path& dest) {
  for (const auto& e : fs::directory_iterator(dest)) {
    const std::string name = e.path().filename().string();
    if (name.size() == std::strlen(kJournalPrefix) + 6 && name.rfind(kJournalPrefix, 0) == 0)
      return e.path();
  }
  return fs::path();
}

// Recovers `dest`: its lines.
std::vector<std::string> Recover(const fs::path& dest) {
  std::vector<std::string> lines;
  recoverFolder(dest, &lines);
  return lines;
}

// How often `line` is among `lines`.
size_t Count(const std::vector<std::string>& lines, const std::string& line) {
  return static_cast<size_t>(std::count(lines.begin(), lines.end(), line));
}

std::string TheirsAlone(const fs::path& file) {
  return "left alone " + file.string() + ": it belongs to " + userNamed(kOther) + ", not to " +
         userNamed(::geteuid()) + " who runs this runklv";
}

// A runklv killed after the commit, with or without the exchange of
// names, the old A.PDF set aside (under ".1" after an exchange, ".1.old"
// without one), and the user then put a file of their own at A.PDF, or
// made one where the kill left none. The next runklv keeps the user's
// file, says so in one line, finishes the rest of the set and leaves no
// file of the delivery; a later runklv has nothing to say.
TEST(RecoverFolder, ATargetTheUserReplacedIsKept) {
  ScratchFolder dir("recover-user-file");
  DeliveryFolders f(dir.path());
  struct Case {
    const char* name;
    bool exchange;
    int placeAt;   // the kill comes before this place (0: never)
    int renameAt;  // or before this rename of the placements
  } const kCases[] = {
      {"the old file waits after an exchange", true, 2, 0},
      {"the old file lies aside", false, 2, 0},
      {"the old file aside, the new one not yet in", false, 0, 2},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    f.Reset();
    FileSystem answers;
    answers.exchange = c.exchange;
    answers.stopAt = c.renameAt;
    deliverAndKill(f, answers, c.placeAt);
    writeText(f.dest / "A.PDF", "the user's own A");
    auto expected = f.newSet;
    expected["A.PDF"] = "the user's own A";
    const std::vector<std::string> lines = Recover(f.dest);
    EXPECT_EQ(folderContents(f.dest), expected);
    EXPECT_EQ(Count(lines, "kept " + (f.dest / "A.PDF").string() +
                               ": it is neither the new file of the delivery" + kLeft +
                               " nor the earlier one, so it is the user's own"),
              1u)
        << ::testing::PrintToString(lines);
    EXPECT_EQ(Recover(f.dest), std::vector<std::string>{});
  }
}

// A file of the set that the next runklv may not put in its place,
// because another user owns its waiting file (or its target, in a folder
// open to all): the set is taken back, the files already in place giving
// way to their old ones (an old file with the new one's bytes too), so
// that the folder holds the old set and the other user's file as it was,
// named in one line. A target the user replaced is kept all the same.
TEST(RecoverFolder, AFileThatCannotTakeItsPlaceTakesTheSetBack) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give files to another user";
  ScratchFolder dir("recover-take-back");
  DeliveryFolders f(dir.path());
  enum A { kAsDelivered, kTheUsersOwn, kOldWithTheNewBytes };
  struct Case {
    const char* name;
    bool exchange;
    int placeAt;         // the kill comes before this place
    const char* theirs;  // ".N", the waiting file of file N, or a target
    A a;                 // what A.PDF holds
  } const kCases[] = {
      {"their waiting file, after an exchange", true, 2, ".2", kAsDelivered},
      {"their waiting file, without an exchange", false, 2, ".2", kAsDelivered},
      {"their waiting file of a new name", true, 3, ".3", kAsDelivered},
      {"their target", true, 2, "B.PDF", kAsDelivered},
      {"their waiting file, the user's own A kept", true, 2, ".2", kTheUsersOwn},
      {"their waiting file, the old A as the new", true, 2, ".2", kOldWithTheNewBytes},
      {"their waiting file, the old A as the new, no exchange", false, 2, ".2",
       kOldWithTheNewBytes},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    f.Reset();
    auto expected = f.oldSet;
    if (c.a == kOldWithTheNewBytes) {
      writeText(f.dest / "A.PDF", f.newSet["A.PDF"]);
      expected["A.PDF"] = f.newSet["A.PDF"];
    }
    FileSystem answers;
    answers.exchange = c.exchange;
    deliverAndKill(f, answers, c.placeAt);
    const fs::path journal = JournalIn(f.dest);
    ASSERT_FALSE(journal.empty());
    const fs::path theirs =
        c.theirs[0] == '.' ? fs::path(journal.string() + c.theirs) : f.dest / c.theirs;
    ASSERT_EQ(::chown(theirs.c_str(), kOther, kOther), 0);
    const std::string theirsBefore = ownerAndText(theirs);
    if (c.a == kTheUsersOwn) {
      writeText(f.dest / "A.PDF", "the user's own A");
      expected["A.PDF"] = "the user's own A";
    }
    expected[theirs.filename().string()] = theirsBefore.substr(theirsBefore.find(':') + 1);
    const std::vector<std::string> lines = Recover(f.dest);
    EXPECT_EQ(folderContents(f.dest), expected) << ::testing::PrintToString(lines);
    EXPECT_EQ(ownerAndText(theirs), theirsBefore);
    EXPECT_EQ(Count(lines, TheirsAlone(theirs)), 1u) << ::testing::PrintToString(lines);
    EXPECT_EQ(Count(lines, "removed " + journal.string() + kLeft), 1u);
  }
}

// Where the set can be neither finished nor taken back (another user owns
// a waiting file, and the old file that would come back in place of a new
// one is theirs too: their A.PDF in a folder open to all, which the
// killed runklv had replaced), nothing is touched: the folder refuses the
// next set before its first report with one line saying what stops it,
// and the journal stays until that changes.
TEST(RecoverFolder, WhatCanBeNeitherFinishedNorTakenBackStopsTheSet) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give files to another user";
  ScratchFolder dir("recover-stuck");
  DeliveryFolders f(dir.path());
  f.Reset();
  fs::permissions(f.dest, fs::perms::all);
  ASSERT_EQ(::chown((f.dest / "A.PDF").c_str(), kOther, kOther), 0);
  deliverAndKill(f, FileSystem{}, 2);
  const fs::path journal = JournalIn(f.dest);
  ASSERT_FALSE(journal.empty());
  ASSERT_EQ(::chown((journal.string() + ".2").c_str(), kOther, kOther), 0);
  const auto before = snapshotTree(f.dest);
  const std::string alone = ": it belongs to " + userNamed(kOther) + ", not to " +
                            userNamed(::geteuid()) + " who runs this runklv";
  for (int attempt = 1; attempt <= 2; ++attempt) {
    SCOPED_TRACE(attempt);
    DestinationFolder d;
    std::string why;
    EXPECT_FALSE(d.prepare(f.dest, {"A.PDF", "B.PDF", "C.PDF"}, &why));
    EXPECT_EQ(why, "the delivery" + std::string(kLeft) + " in " + f.dest.string() +
                       " can be neither finished nor taken back: the new " +
                       (f.dest / "B.PDF").string() + " waits in " + journal.string() + ".2" +
                       alone + "; the earlier " + (f.dest / "A.PDF").string() + " lies in " +
                       journal.string() + ".1" + alone + "; its journal " + journal.string() +
                       " stays until that changes");
    EXPECT_EQ(snapshotTree(f.dest), before);
  }
}

// A file another user put beside a delivery under the name of an old file
// set aside (".N.old"): the next runklv's recovery, finishing the set
// after a kill, and the delivery itself, where it removes the old files
// at its end, leave it alone; the recovery names it once.
TEST(RecoverFolder, AnotherUsersFileAsideIsLeftAlone) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give files to another user";
  ScratchFolder dir("recover-theirs-aside");
  DeliveryFolders f(dir.path());
  for (const char* planted : {".1.old", ".2.old", ".3.old"}) {
    SCOPED_TRACE(std::string("killed, theirs at ") + planted);
    f.Reset();
    deliverAndKill(f, FileSystem{}, 2);
    const fs::path journal = JournalIn(f.dest);
    ASSERT_FALSE(journal.empty());
    const fs::path theirs = journal.string() + planted;
    writeText(theirs, "their file");
    ASSERT_EQ(::chown(theirs.c_str(), kOther, kOther), 0);
    auto expected = f.newSet;
    expected[theirs.filename().string()] = "their file";
    const std::vector<std::string> lines = Recover(f.dest);
    EXPECT_EQ(folderContents(f.dest), expected) << ::testing::PrintToString(lines);
    EXPECT_EQ(ownerAndText(theirs), std::to_string(kOther) + ":their file");
    EXPECT_EQ(Count(lines, TheirsAlone(theirs)), 1u) << ::testing::PrintToString(lines);
    EXPECT_EQ(Recover(f.dest), std::vector<std::string>{});
  }
  // Planted while the delivery runs, as its first file takes its place.
  f.Reset();
  static fs::path plantedAt;
  auto plant = [](DeliveryStep step, const fs::path& from, const fs::path&, std::error_code*) {
    if (step != DeliveryStep::kPlace || !plantedAt.empty()) return true;
    const std::string waiting = from.string();  // the journal's name and ".1"
    plantedAt = waiting.substr(0, waiting.size() - 1) + "2.old";
    writeText(plantedAt, "their file");
    return ::chown(plantedAt.c_str(), kOther, kOther) == 0;
  };
  plantedAt.clear();
  std::string why;
  ASSERT_TRUE(deliverToFolder(f.files, f.dest, &why, plant)) << why;
  auto expected = f.newSet;
  expected[plantedAt.filename().string()] = "their file";
  EXPECT_EQ(folderContents(f.dest), expected);
  EXPECT_EQ(ownerAndText(plantedAt), std::to_string(kOther) + ":their file");
}

}  // namespace
}  // namespace runner
