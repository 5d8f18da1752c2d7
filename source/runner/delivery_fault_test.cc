// Delivery into a folder against what others put in its way: files another
// user planted for the recovery, a folder made at a target's name while
// the files go in, and a destination that is or leads into the data
// folder; and against a device that does not put the folder's new names
// on it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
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
using testing::DeliveryFolders;
using testing::FileSystem;
using testing::FolderSync;
using testing::ownerAndText;
using testing::readFile;
using testing::ScratchFolder;
using testing::snapshotTree;
using testing::userNamed;
using testing::writeText;

// Recovery in a folder shared by several users acts only on what its own
// user owns. Another user who plants a journal with its commit and a
// waiting file (the runner's notes as the target), or who owns a waiting
// file or a target of the runner's own journal, finds it left alone and
// named in one line; the runner's own files of the delivery are finished
// as before. Run by root and by a plain user alike.
TEST(RecoverFolder, LeavesWhatAnotherUserOwnsAlone) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as two other users";
  testing::ReachableScratchFolder dir("recover-other-user");
  fs::permissions(dir.path(), fs::perms::all);
  const fs::path dest = dir.path() / "shared";
  const uid_t other = 64302;
  const fs::path journal = dest / ".klv-delivery-ZZZZZZ";
  const fs::path waiting = dest / ".klv-delivery-ZZZZZZ.1";
  enum Plant { kTheirJournal, kTheirWaitingFile, kTheirTarget };
  struct Case {
    const char* name;
    uid_t runner;
    Plant plant;
  } const kCases[] = {
      {"their journal, run by root", 0, kTheirJournal},
      {"their journal, run by a plain user", 64301, kTheirJournal},
      {"their waiting file, run by root", 0, kTheirWaitingFile},
      {"their waiting file, run by a plain user", 64301, kTheirWaitingFile},
      {"their target, run by root", 0, kTheirTarget},
      {"their target, run by a plain user", 64301, kTheirTarget},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dest);
    fs::create_directories(dest);
    // A shared folder with the sticky bit, as /tmp; their target in one
    // open to all, where the runner's delivery may replace it.
    fs::permissions(
        dest, c.plant == kTheirTarget ? fs::perms::all : fs::perms::all | fs::perms::sticky_bit);
    const fs::path target = dest / "SAMINC_notes.pdf";
    writeText(target, "the runner's notes");
    writeText(waiting, c.plant == kTheirJournal ? "their bytes" : "the runner's new notes");
    struct stat st {};
    ASSERT_EQ(::stat(waiting.c_str(), &st), 0);
    writeText(journal, "file SAMINC_notes.pdf\ncommit " + std::to_string(st.st_ino) + "\n");
    const uid_t journalOwner = c.plant == kTheirJournal ? other : c.runner;
    const uid_t waitingOwner = c.plant == kTheirTarget ? c.runner : other;
    const uid_t targetOwner = c.plant == kTheirTarget ? other : c.runner;
    ASSERT_EQ(::chown(journal.c_str(), journalOwner, journalOwner), 0);
    ASSERT_EQ(::chown(waiting.c_str(), waitingOwner, waitingOwner), 0);
    ASSERT_EQ(::chown(target.c_str(), targetOwner, targetOwner), 0);
    const auto before = snapshotTree(dest);
    const std::string targetBefore = ownerAndText(target);
    std::string out;
    testing::asAnotherUser(
        c.runner,
        [&](std::string* text) {
          std::vector<std::string> lines;
          recoverFolder(dest, &lines);
          for (const std::string& line : lines) *text += line + "\n";
          return true;
        },
        &out);
    const std::string alone = ": it belongs to " + userNamed(other) + ", not to " +
                              userNamed(c.runner) + " who runs this runklv\n";
    const std::string left = " left behind by a runklv that ended\n";
    switch (c.plant) {
      case kTheirJournal:
        EXPECT_EQ(out, "left alone " + journal.string() + alone);
        EXPECT_EQ(snapshotTree(dest), before);
        break;
      case kTheirWaitingFile:
        EXPECT_EQ(out,
                  "left alone " + waiting.string() + alone + "removed " + journal.string() + left);
        EXPECT_EQ(ownerAndText(waiting), std::to_string(other) + ":the runner's new notes");
        break;
      case kTheirTarget:
        EXPECT_EQ(out, "left alone " + target.string() + alone + "removed " + waiting.string() +
                           left + "removed " + journal.string() + left);
        EXPECT_FALSE(fs::exists(waiting));
        break;
    }
    EXPECT_EQ(ownerAndText(target), targetBefore);
    if (c.plant != kTheirJournal) {
      EXPECT_FALSE(fs::exists(journal));
    }
  }
}

// The user makes a folder, with a file in it, at a target's name while the
// files go into the folder: before the commit (while the last file waits
// to go in, in place of an old file or at a new name), or after it (just
// before that file takes its place). The delivery stops with the line
// naming the folder in the way; the folder keeps its old files and the
// user's folder stays where it was made, with its file, and nothing hidden
// is left.
TEST(DeliverToFolder, AFolderMadeAtATargetIsNeverExchanged) {
  ScratchFolder dir("deliver-folder-made");
  DeliveryFolders f(dir.path());
  struct Case {
    const char* name;
    DeliveryStep step;
    const char* target;
    const char* why;
  } const kCases[] = {
      {"at a new name before the commit", DeliveryStep::kStage, "C.PDF", ""},
      {"at an old file's name before the commit", DeliveryStep::kStage, "A.PDF", ""},
      {"at a new name after the commit", DeliveryStep::kPlace, "C.PDF",
       "; the folder keeps its earlier files"},
  };
  static DeliveryStep makeAt;
  static fs::path madeAt;
  static int calls = 0;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    f.Reset();
    makeAt = c.step;
    madeAt = f.dest / c.target;
    calls = 0;
    // At the third move of that step: the last file's.
    auto hook = [](DeliveryStep step, const fs::path&, const fs::path&, std::error_code*) {
      if (step == makeAt && ++calls == 3) {
        fs::remove(madeAt);
        fs::create_directory(madeAt);
        writeText(madeAt / "mine.txt", "the user's own file");
      }
      return true;
    };
    auto expected = snapshotTree(f.dest);
    expected[c.target] = "<folder>";
    expected[std::string(c.target) + "/mine.txt"] = "the user's own file";
    std::string why;
    EXPECT_FALSE(deliverToFolder(f.files, f.dest, &why, hook));
    EXPECT_EQ(why,
              "cannot write " + madeAt.string() + ": a folder of that name is in the way" + c.why);
    EXPECT_EQ(snapshotTree(f.dest), expected);
  }
}

// The folder's sync after the files took their places fails (the device
// reports an input/output error, or is full), with or without the
// exchange of names: the set is not reported delivered, the line names
// the device's cause and says that the next runklv finishes the delivery,
// and the journal stays committed. The next runklv's recovery finishes it
// whole, once; where its own sync fails too, the journal stays again and
// the recovery after that finishes it.
TEST(DeliverToFolder, ANewNameTheDeviceDoesNotKeepIsNotDelivered) {
  ScratchFolder dir("deliver-sync");
  DeliveryFolders f(dir.path());
  const std::string dest = f.dest.string();
  struct Case {
    const char* name;
    bool exchange;
    int err;
    std::string cause;
  } const kCases[] = {
      {"an input/output error", true, EIO,
       "the device of " + dest + " reports an input/output error"},
      {"an input/output error, no exchange of names", false, EIO,
       "the device of " + dest + " reports an input/output error"},
      {"a full disk", true, ENOSPC, "no space left on the device of " + dest},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    f.Reset();
    std::string why;
    {
      FileSystem answers;
      answers.exchange = c.exchange;
      testing::RenameSeam renames(answers);
      testing::SyncSeam syncs(FolderSync{c.err, 0});
      EXPECT_FALSE(deliverToFolder(f.files, f.dest, &why));
      EXPECT_EQ(testing::g_sync.calls, 1);
    }
    EXPECT_EQ(why, "the files of the set took their places in " + dest + ", but " + c.cause +
                       ": they are not known to be on the device, and the next runklv "
                       "finishes their delivery");
    // The new files in their places, the journal and the old files beside
    // them until the next runklv.
    for (const auto& [name, text] : f.newSet) EXPECT_EQ(readFile(f.dest / name), text) << name;
    EXPECT_GT(testing::folderContents(f.dest).size(), f.newSet.size());
    testing::expectRecoveredOnce(f.dest, f.newSet);
  }
  // A runklv killed before the second file took its place, then a
  // recovery whose sync fails.
  f.Reset();
  testing::deliverAndKill(f, FileSystem{}, 2);
  std::vector<std::string> lines;
  std::string why;
  {
    testing::SyncSeam syncs(FolderSync{EIO, 0});
    EXPECT_FALSE(recoverFolder(f.dest, &lines, &why));
  }
  EXPECT_NE(why.find(" is not known to be on the device: the device of " + dest +
                     " reports an input/output error; its journal "),
            std::string::npos)
      << why;
  EXPECT_NE(why.find(" stays, and the next runklv finishes it"), std::string::npos) << why;
  testing::expectRecoveredOnce(f.dest, f.newSet);
}

// A destination that is the data folder or lies in it is refused before
// the first report, with nothing made or recovered in it: given as it is,
// as a folder below it still missing, through a link. Delivery refuses it
// again where it opens the folder: a link swapped to lead into the data
// folder after the check before the first report stops the delivery; one
// swapped once the delivery opened the folder is not followed, and the
// files go into the folder the link led to before. Nothing is ever written
// into the data folder.
TEST(DestinationFolder, TheDataFolderIsRefused) {
  ScratchFolder dir("destination-data");
  const fs::path data = dir.path() / "data";
  const fs::path outside = dir.path() / "out";
  const fs::path link = dir.path() / "link";
  fs::create_directories(data / "reports");
  fs::create_directories(outside);
  writeText(data / "SAMINC.db", "the company");
  fs::create_directory_symlink(data, link);
  const std::string refusal = " lies in the data folder " + data.string() + "; print outside it";
  for (const fs::path& folder : {data, data / "reports", data / "new" / "KLV", link, link / "x"}) {
    SCOPED_TRACE(folder.string());
    const auto before = snapshotTree(dir.path());
    DestinationFolder d;
    std::string why;
    EXPECT_FALSE(d.prepare(folder, {"R.PDF"}, &why, data.string()));
    EXPECT_EQ(why, "destination folder " + folder.string() + refusal);
    EXPECT_EQ(snapshotTree(dir.path()), before);
  }
  static fs::path swap, into;
  swap = link;
  into = data;
  auto swapLink = [](DeliveryStep, const fs::path&, const fs::path&, std::error_code*) {
    fs::remove(swap);
    fs::create_directory_symlink(into, swap);
    return true;
  };
  const auto dataBefore = snapshotTree(data);
  for (const bool opened : {false, true}) {
    SCOPED_TRACE(opened ? "once the delivery opened the folder" : "before the delivery");
    fs::remove(link);
    fs::create_directory_symlink(outside, link);
    fs::remove_all(dir.path() / "run");
    fs::create_directories(dir.path() / "run");
    writeText(dir.path() / "run" / "1", "new report");
    DestinationFolder d;
    std::string why;
    ASSERT_TRUE(d.prepare(link, {"R.PDF"}, &why, data.string())) << why;
    if (!opened) swapLink(DeliveryStep::kStage, {}, {}, nullptr);
    EXPECT_EQ(deliverToFolder({{dir.path() / "run" / "1", "R.PDF"}}, link, &why,
                              opened ? +swapLink : nullptr, data.string()),
              opened)
        << why;
    if (!opened) {
      EXPECT_EQ(why, "destination folder " + link.string() + refusal);
    }
    EXPECT_EQ(snapshotTree(data), dataBefore);
    EXPECT_EQ(snapshotTree(outside),
              opened ? (std::map<std::string, std::string>{{"R.PDF", "new report"}})
                     : (std::map<std::string, std::string>{}));
  }
}

}  // namespace
}  // namespace runner
