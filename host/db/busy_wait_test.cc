// The wait for another program's write lock: a writer waits its turn,
// past the bound it says how long it waited, and the setting of the bound.
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "host/message.h"
#include "host/runs.h"
#include "test_fixture.h"

namespace host::dbtest {
namespace {

// A writer that finds the company held waits its turn: another connection
// holds the write lock with a table it made, and commits while this link's
// begin waits; the link's transaction then sees that table. Past the bound
// the begin answers 124, and the link's error says in the user's words
// that the company is busy and how long it waited (at least the bound).
TEST_F(DbTest, AWriterWaitsItsTurnAndPastTheBoundSaysHowLongItWaited) {
  sqlite3* holder = nullptr;
  ASSERT_EQ(sqlite3_open((dir_ / "SAMINC.db").c_str(), &holder), SQLITE_OK);
  ASSERT_EQ(
      sqlite3_exec(holder, "BEGIN IMMEDIATE; CREATE TABLE HELD (x);", nullptr, nullptr, nullptr),
      SQLITE_OK);
  dbSetBusyTimeout(60000);
  LinkId waiter = 0;
  ASSERT_EQ(lnkOpen(session_, "SAMINC", true, &waiter), 0);
  std::thread commit([holder] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr);
  });
  int16_t lv = 0;
  uint32_t id = 0;
  const Status begun = lnkBeginTrans(waiter, &lv, &id);
  commit.join();
  ASSERT_EQ(begun, 0);
  EXPECT_EQ(sqlExecute(waiter, "INSERT INTO HELD VALUES (1)"), 0);
  ASSERT_EQ(lnkCommitTrans(waiter, &lv, id), 0);
  ASSERT_EQ(lnkClose(waiter), 0);

  // Held past a bound of a quarter of a second.
  ASSERT_EQ(sqlite3_exec(holder, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  dbSetBusyTimeout(250);
  ASSERT_EQ(lnkOpen(session_, "SAMINC", true, &waiter), 0);
  dbSetBusyTimeout(2000);
  EXPECT_EQ(lnkBeginTrans(waiter, &lv, &id), DB_LOCKED);
  DbErrorBlock b{};
  b.size = sizeof b;
  ASSERT_EQ(lnkLastError(waiter, &b), 0);
  const std::string text = b.text;
  const std::string head =
      "begin transaction: company SAMINC is busy: another program is writing to it; waited ";
  ASSERT_EQ(text.substr(0, head.size()), head) << text;
  double seconds = -1;
  char unit[64] = {};
  ASSERT_EQ(std::sscanf(text.c_str() + head.size(), "%lf %63[^\n]", &seconds, unit), 2) << text;
  EXPECT_GE(seconds, 0.2) << text;  // at least the bound, shown to a tenth
  EXPECT_EQ(std::string(unit), "seconds (KLV_BUSY_TIMEOUT)") << text;
  EXPECT_EQ(lnkWriteProblem(waiter), text.substr(std::string("begin transaction: ").size()));
  // A later failure of another kind forgets the wait.
  EXPECT_EQ(sqlExecute(waiter, "NO SUCH STATEMENT"), DB_ERROR);
  EXPECT_EQ(lnkWriteProblem(waiter), "");
  sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(holder);
  ASSERT_EQ(lnkClose(waiter), 0);
}

// A company another program holds in exclusive locking mode cannot even be
// read: opening it waits for the lock once, up to the bound (not once for
// each step of the open), and then fails in the words of every other lock,
// naming the file and the wait. Let go, the company opens.
TEST_F(DbTest, ACompanyHeldInExclusiveLockingModeIsBusyAtOpen) {
  // A company of its own: the fixture's link holds SAMINC open.
  LinkId held = 0;
  ASSERT_EQ(lnkOpen(session_, "HELD", true, &held), 0);
  ASSERT_EQ(tblCreate(held, &mixed_.ts, mixed_.fields.data(), mixed_.keys.data()), 0);
  ASSERT_EQ(lnkClose(held), 0);
  sqlite3* holder = nullptr;
  ASSERT_EQ(sqlite3_open((dir_ / "HELD.db").c_str(), &holder), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(holder,
                         "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE; "
                         "SELECT count(*) FROM sqlite_master;",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  const int boundMs = 1000;
  dbSetBusyTimeout(boundMs);
  msgClear(session_);
  EXPECT_EQ(lnkOpen(session_, "HELD", false, &held), DB_LOCKED);
  EXPECT_EQ(held, 0);
  ASSERT_EQ(msgCount(session_), 1);
  Message m;
  ASSERT_TRUE(msgRead(session_, 0, &m));
  const std::string head = "Cannot open database file " + (dir_ / "HELD.db").string() +
                           ": company HELD is busy: another program is writing to it; waited ";
  ASSERT_EQ(m.text.substr(0, head.size()), head) << m.text;
  double seconds = -1;
  char unit[64] = {};
  ASSERT_EQ(std::sscanf(m.text.c_str() + head.size(), "%lf %63[^\n]", &seconds, unit), 2) << m.text;
  EXPECT_EQ(std::string(unit), "seconds (KLV_BUSY_TIMEOUT).") << m.text;
  // At least the bound, shown to a tenth; one wait, not one per step.
  EXPECT_GE(seconds, 0.9) << m.text;
  EXPECT_LT(seconds, 1.9) << m.text;
  sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(holder);
  dbSetBusyTimeout(2000);
  ASSERT_EQ(lnkOpen(session_, "HELD", false, &held), 0) << msgAll(session_).back().text;
  ASSERT_EQ(lnkClose(held), 0);
}

// KLV_BUSY_TIMEOUT: whole seconds from 0 to a day, the default when unset
// or empty; anything else is refused in one line naming the setting.
TEST(BusyTimeoutSetting, TakesWholeSecondsAndRefusesTheRest) {
  const struct {
    const char* value;  // nullptr: unset
    bool ok;
    int ms;
  } cases[] = {
      {nullptr, true, kBusyTimeoutDefaultSeconds * 1000},
      {"", true, kBusyTimeoutDefaultSeconds * 1000},
      {"0", true, 0},
      {"2", true, 2000},
      {"86400", true, 86400000},
      {"86401", false, 0},
      {"100000", false, 0},
      {"-1", false, 0},
      {"1.5", false, 0},
      {" 5", false, 0},
      {"5m", false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "(unset)");
    if (c.value) setenv("KLV_BUSY_TIMEOUT", c.value, 1);
    else unsetenv("KLV_BUSY_TIMEOUT");
    int ms = -1;
    std::string why;
    EXPECT_EQ(dbBusyTimeoutSetting(&ms, &why), c.ok);
    if (c.ok) {
      EXPECT_EQ(ms, c.ms);
      EXPECT_EQ(why, "");
    } else {
      EXPECT_EQ(why, std::string("KLV_BUSY_TIMEOUT \"") + c.value +
                         "\" is no number of seconds: give how long a writer waits for another "
                         "one as whole seconds from 0 to 86400, or leave it unset for 300");
    }
  }
  unsetenv("KLV_BUSY_TIMEOUT");
}

}  // namespace
}  // namespace host::dbtest
