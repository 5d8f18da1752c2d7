// Run records (host/runs.h): what a run keeps of its request and its
// maker, in the link's transaction, and which makers count as ended.
#include "host/runs.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "host/owner_lock.h"
#include "test_fixture.h"

namespace host::dbtest {
namespace {

class RunsTest : public DbTest {
 protected:
  // A request of a text, a number, a decimal and a date field.
  std::vector<FieldEntry> fields_ = {
      field("ACCTFROM", 0, 12, kTypeText), field("SORTBY", 12, 2, kTypeInt16),
      field("SEQNO", 14, 10, kTypeDecimal), field("SECRET", 24, 4, kTypeText, kFieldSecret)};
  std::vector<uint8_t> image_ = std::vector<uint8_t>(28, ' ');

  void SetUp() override {
    DbTest::SetUp();
    memcpy(image_.data(), "A\\b\n\xe9", 5);  // a backslash, a line break, Latin-1 e-acute
    const int16_t sortBy = 3;
    memcpy(&image_[12], &sortBy, 2);
    decFromScaled(&image_[14], 10, 42);
    memcpy(&image_[24], "pw", 2);
  }
};

TEST_F(RunsTest, KeepsTheRequestAndTheMakerOfATemporarySession) {
  RunRecord r;
  EXPECT_EQ(runRecordRead(link_, 42, &r), DB_NOT_FOUND);  // no table yet
  std::vector<RunRecord> all;
  ASSERT_EQ(runRecordList(link_, &all), 0);
  EXPECT_TRUE(all.empty());

  ASSERT_EQ(runRecordWrite(link_, 41, "KEPT", fields_.data(), fields_.size(), image_.data()), 0);
  runSetTemporary(session_, true);
  ASSERT_EQ(runRecordWrite(link_, 42, "BSCYPY  ", fields_.data(), fields_.size(), image_.data()),
            0);
  runSetTemporary(session_, false);

  ASSERT_EQ(runRecordRead(link_, 42, &r), 0);
  EXPECT_EQ(r.seqno, 42);
  EXPECT_EQ(r.reportId, "BSCYPY");
  EXPECT_EQ(r.user, "TESTER");
  EXPECT_EQ(r.value("ACCTFROM"), "A\\b\n\xc3\xa9");
  EXPECT_EQ(r.value("SORTBY"), "3");
  EXPECT_EQ(r.value("SEQNO"), "42");
  EXPECT_EQ(r.value("SECRET"), "");  // never stored
  EXPECT_EQ(r.request.size(), 4u);
  EXPECT_EQ(r.maker.pid, getpid());
  EXPECT_NE(r.maker.start, 0u);
  EXPECT_EQ(runMakerState(r.maker), MakerState::kRunning);

  ASSERT_EQ(runRecordRead(link_, 41, &r), 0);
  EXPECT_TRUE(r.maker.none());
  EXPECT_EQ(runMakerState(r.maker), MakerState::kNone);

  ASSERT_EQ(runRecordList(link_, &all), 0);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].seqno, 41);
  EXPECT_EQ(all[1].seqno, 42);
  EXPECT_TRUE(all[1].request.empty());

  ASSERT_EQ(runRecordDelete(link_, 42), 0);
  EXPECT_EQ(runRecordRead(link_, 42, &r), DB_NOT_FOUND);
  EXPECT_EQ(runRecordDelete(link_, 42), 0);
  EXPECT_EQ(runRecordWrite(link_, 0, "X", nullptr, 0, nullptr), HOST_BAD_ARGUMENT);
}

TEST_F(RunsTest, WrittenAndDeletedInTheLinksTransaction) {
  int16_t lv = 0;
  uint32_t id = 0;
  ASSERT_EQ(lnkBeginTrans(link_, &lv, &id), 0);
  ASSERT_EQ(runRecordWrite(link_, 7, "R", fields_.data(), fields_.size(), image_.data()), 0);
  ASSERT_EQ(lnkRollbackTrans(link_, &lv, id), 0);
  RunRecord r;
  EXPECT_EQ(runRecordRead(link_, 7, &r), DB_NOT_FOUND);

  ASSERT_EQ(runRecordWrite(link_, 7, "R", fields_.data(), fields_.size(), image_.data()), 0);
  ASSERT_EQ(lnkBeginTrans(link_, &lv, &id), 0);
  ASSERT_EQ(runRecordDelete(link_, 7), 0);
  ASSERT_EQ(lnkRollbackTrans(link_, &lv, id), 0);
  EXPECT_EQ(runRecordRead(link_, 7, &r), 0);
}

// A maker counts as ended only when it is known to be: a process that
// exited, a reused process ID with another start time, an earlier boot;
// a maker on another machine is left alone.
TEST_F(RunsTest, MakerStates) {
  const RunMaker self = runThisProcess();
  const pid_t child = fork();
  if (child == 0) _exit(0);
  ASSERT_GT(child, 0);
  ASSERT_EQ(waitpid(child, nullptr, 0), child);
  RunMaker exited = self;
  exited.pid = child;
  RunMaker reused = self;
  reused.start = self.start + 1;
  RunMaker rebooted = self;
  rebooted.boot = "another boot";
  RunMaker elsewhere = self;
  elsewhere.machine = self.machine + "-other";
  elsewhere.pid = child;
  const struct {
    const char* what;
    RunMaker maker;
    MakerState want;
  } cases[] = {{"this process", self, MakerState::kRunning},
               {"an exited process", exited, MakerState::kEnded},
               {"a reused process ID", reused, MakerState::kEnded},
               {"an earlier boot", rebooted, MakerState::kEnded},
               {"another machine", elsewhere, MakerState::kRunning},
               {"no maker", RunMaker{}, MakerState::kNone}};
  for (const auto& c : cases) EXPECT_EQ(runMakerState(c.maker), c.want) << c.what;
}

// A process that holds the lock of a maker in the data folder until
// Release(): a maker alive elsewhere. It ends without removing the lock
// file, which stays behind as after a kill.
class HeldMakerLock {
 public:
  HeldMakerLock() = default;
  HeldMakerLock(const HeldMakerLock&) = delete;
  HeldMakerLock& operator=(const HeldMakerLock&) = delete;
  ~HeldMakerLock() {
    if (child_ > 0) {
      (void)!write(go_[1], "x", 1);
      waitpid(child_, nullptr, 0);
    }
    for (int fd : {go_[0], go_[1], ready_[0], ready_[1]})
      if (fd >= 0) close(fd);
  }

  // Starts the process on the lock of `maker` in `data`; answers once it
  // holds it (a failure to take it fails the test).
  void Start(const std::string& data, const RunMaker& maker) {
    ASSERT_EQ(pipe(go_), 0);
    ASSERT_EQ(pipe(ready_), 0);
    child_ = fork();
    if (child_ == 0) {
      OwnerLock lock;
      std::string why;
      const char held = lock.hold(runMakerLockPath(data, maker), &why) ? 'y' : 'n';
      (void)!write(ready_[1], &held, 1);
      char c = 0;
      (void)!read(go_[0], &c, 1);
      _exit(0);  // the lock file stays, as after a kill
    }
    ASSERT_GT(child_, 0);
    char held = 0;
    ASSERT_EQ(read(ready_[0], &held, 1), 1);
    ASSERT_EQ(held, 'y');
  }

  // Tells the process to end and waits until it has.
  void Release() {
    ASSERT_EQ(write(go_[1], "x", 1), 1);
    ASSERT_EQ(waitpid(child_, nullptr, 0), child_);
    child_ = 0;
  }

 private:
  int go_[2] = {-1, -1};
  int ready_[2] = {-1, -1};
  pid_t child_ = 0;
};

// With the data folder's maker locks, a maker runs while its lock is
// held, whatever its process ID says here (a process in another PID
// namespace records an ID that names another process, or none, in this
// one), and has ended once the lock can be taken; a maker without a lock
// file is judged by its process as before.
TEST_F(RunsTest, AMakersLockProvesItAliveWhateverItsProcessId) {
  const std::string data = dir_.string();
  const RunMaker self = runThisProcess();
  // A child that takes the lock of a maker whose process ID is no process
  // here, and waits until it is told to end.
  RunMaker hidden = self;
  hidden.pid = 1 << 22;  // beyond pid_max's default
  hidden.start = 12345;
  HeldMakerLock holder;
  ASSERT_NO_FATAL_FAILURE(holder.Start(data, hidden));
  RunMaker unlocked = self;
  unlocked.pid = hidden.pid;
  const struct {
    const char* what;
    RunMaker maker;
    MakerState want;
  } live[] = {{"a maker whose lock is held", hidden, MakerState::kRunning},
              {"no lock file: its process has ended", unlocked, MakerState::kEnded},
              {"no lock file: this process", self, MakerState::kRunning},
              {"no maker", RunMaker{}, MakerState::kNone}};
  for (const auto& c : live) EXPECT_EQ(runMakerState(c.maker, data), c.want) << c.what;
  // Its lock file is kept while it lives.
  runForgetMaker(data, hidden);
  EXPECT_EQ(ownerLockState(runMakerLockPath(data, hidden)), LockState::kHeld);
  ASSERT_NO_FATAL_FAILURE(holder.Release());
  EXPECT_EQ(runMakerState(hidden, data), MakerState::kEnded);
  runForgetMaker(data, hidden);
  EXPECT_EQ(ownerLockState(runMakerLockPath(data, hidden)), LockState::kMissing);
}

// Makes the lock file of `maker` in `data`, unlocked, as a maker that was
// killed leaves it.
void PlantLockFile(const std::string& data, const RunMaker& maker) {
  const int fd = open(runMakerLockPath(data, maker).c_str(), O_CREAT | O_WRONLY, 0644);
  ASSERT_GE(fd, 0);
  close(fd);
}

// Names `maker` as the maker of run `seqno` in the company file, as a run
// of that process recorded it.
void SetRunMaker(const std::filesystem::path& file, int64_t seqno, const RunMaker& maker) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  sqlite3_busy_timeout(db, 5000);
  const std::string sql = "UPDATE RUNREC SET MACHINE = '" + maker.machine + "', BOOTID = '" +
                          maker.boot + "', PID = " + std::to_string(maker.pid) +
                          ", PSTART = " + std::to_string(maker.start) +
                          " WHERE SEQNO = " + std::to_string(seqno);
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  EXPECT_EQ(sqlite3_changes(db), 1);
  sqlite3_close(db);
}

// The lock files of makers that ended go, unless a run still names them
// (they prove its maker's end) or a company file cannot be read; a held
// lock, a maker of this machine whose process runs and a file of another
// name are kept.
TEST_F(RunsTest, TheLockFilesOfEndedMakersGoOnceNoRunNamesThem) {
  const std::string data = dir_.string();
  RunMaker ended{"elsewhere", "a-boot", 4242, 17};
  RunMaker named{"elsewhere", "a-boot", 4343, 18};
  RunMaker held{"elsewhere", "a-boot", 4444, 19};
  const RunMaker running = runThisProcess();  // unlocked, its process runs
  for (const RunMaker& m : {ended, named, running}) PlantLockFile(data, m);
  const std::vector<std::string> others = {data + "/.runklv-tmpAbC123",
                                           data + "/.runklv-x-y-12-ab.lock"};
  for (const std::string& other : others) std::ofstream(other).put('x');
  runSetTemporary(session_, true);
  ASSERT_EQ(runRecordWrite(link_, 9, "R", fields_.data(), fields_.size(), image_.data()), 0);
  runSetTemporary(session_, false);
  SetRunMaker(dir_ / "SAMINC.db", 9, named);
  HeldMakerLock holder;
  ASSERT_NO_FATAL_FAILURE(holder.Start(data, held));

  // A company file that cannot be read: nothing is known, nothing goes.
  std::ofstream(dir_ / "BROKEN.db") << std::string(4096, 'x');
  EXPECT_EQ(runForgetEndedMakers(data), 0);
  EXPECT_EQ(ownerLockState(runMakerLockPath(data, ended)), LockState::kFree);
  std::filesystem::remove(dir_ / "BROKEN.db");

  EXPECT_EQ(runForgetEndedMakers(data), 1);
  const struct {
    const char* what;
    RunMaker maker;
    LockState want;
  } cases[] = {{"ended, no run", ended, LockState::kMissing},
               {"ended, a run names it", named, LockState::kFree},
               {"held by a live process", held, LockState::kHeld},
               {"this machine, its process runs", running, LockState::kFree}};
  for (const auto& c : cases)
    EXPECT_EQ(ownerLockState(runMakerLockPath(data, c.maker)), c.want) << c.what;
  for (const std::string& other : others) EXPECT_TRUE(std::filesystem::exists(other)) << other;

  // Once its run is gone, the named maker's file goes too; the held one
  // once its process has ended.
  ASSERT_EQ(runRecordDelete(link_, 9), 0);
  ASSERT_NO_FATAL_FAILURE(holder.Release());
  EXPECT_EQ(runForgetEndedMakers(data), 2);
  EXPECT_EQ(ownerLockState(runMakerLockPath(data, named)), LockState::kMissing);
  EXPECT_EQ(ownerLockState(runMakerLockPath(data, held)), LockState::kMissing);
  EXPECT_EQ(ownerLockState(runMakerLockPath(data, running)), LockState::kFree);
}

// A normal exit removes the maker's lock file, unless a run of its own is
// left in a company file: then the file stays, free, until the run goes.
TEST_F(RunsTest, AMakersLockFileGoesAtANormalExitUnlessItsRunIsLeft) {
  const std::string data = dir_.string();
  const std::string path = runMakerLockPath(data, runThisProcess());
  std::string why;
  ASSERT_TRUE(runHoldMakerLock(data, &why)) << why;
  EXPECT_EQ(ownerLockState(path), LockState::kHeld);
  runSetTemporary(session_, true);
  ASSERT_EQ(runRecordWrite(link_, 5, "R", fields_.data(), fields_.size(), image_.data()), 0);
  runSetTemporary(session_, false);
  runReleaseMakerLock(data);
  EXPECT_EQ(ownerLockState(path), LockState::kFree);  // a run of its own is left
  ASSERT_EQ(runRecordDelete(link_, 5), 0);
  runForgetMaker(data, runThisProcess());
  EXPECT_EQ(ownerLockState(path), LockState::kMissing);

  ASSERT_TRUE(runHoldMakerLock(data, &why)) << why;
  EXPECT_EQ(ownerLockState(path), LockState::kHeld);
  runReleaseMakerLock(data);
  EXPECT_EQ(ownerLockState(path), LockState::kMissing);
  runReleaseMakerLock(data);  // nothing held: nothing happens
  EXPECT_EQ(ownerLockState(path), LockState::kMissing);
}

TEST_F(RunsTest, ABusyCompanyIsNamedInTheUsersWords) {
  dbSetBusyTimeout(20);
  LinkId other = 0;
  // The fixture's company holds no host tables yet: open it as its making.
  ASSERT_EQ(lnkOpen(session_, "SAMINC", true, &other), 0);
  dbSetBusyTimeout(2000);
  int16_t lv = 0;
  uint32_t id = 0, id2 = 0;
  ASSERT_EQ(lnkBeginTrans(link_, &lv, &id), 0);
  EXPECT_EQ(lnkBeginTrans(other, &lv, &id2), DB_LOCKED);
  EXPECT_TRUE(
      std::regex_match(lnkWriteProblem(other),
                       std::regex("company SAMINC is busy: another program is writing to it; "
                                  "waited [0-9]+\\.[0-9] seconds \\(KLV_BUSY_TIMEOUT\\)")))
      << lnkWriteProblem(other);
  ASSERT_EQ(lnkCommitTrans(link_, &lv, id), 0);
  EXPECT_EQ(lnkWriteProblem(link_), "");
}

}  // namespace
}  // namespace host::dbtest
