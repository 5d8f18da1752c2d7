// Links: nested transactions, sticky failure, a full disk, locks, read
// levels and raw statements.
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#include "host/browse.h"
#include "host/message.h"
#include "host/record.h"
#include "host/runs.h"
#include "test_fixture.h"

namespace host::dbtest {
namespace {

class LinkTest : public DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    h_ = createMixed();
  }
  Status put(const char* code, int32_t seq) {
    std::vector<uint8_t> r = blank(code, seq);
    return tblInsert(link_, h_, r.data(), r.size());
  }
  bool has(const char* code, int32_t seq) {
    std::vector<uint8_t> r = blank(code, seq);
    return tblExists(link_, h_, 0, r.data(), r.size()) == 0;
  }
  int16_t level() {
    int16_t l = -1;
    EXPECT_EQ(lnkGetTransLevel(link_, &l), 0);
    return l;
  }
  // Tables P and C, C's reference to P checked only at commit: inserting
  // "INSERT INTO C VALUES (42)" makes the next commit fail.
  void deferForeignKeyCheck() {
    ASSERT_EQ(sqlExecute(link_, "PRAGMA foreign_keys = ON"), 0);
    ASSERT_EQ(sqlExecute(link_, "CREATE TABLE P (id INTEGER PRIMARY KEY)"), 0);
    ASSERT_EQ(
        sqlExecute(link_,
                   "CREATE TABLE C (pid INTEGER REFERENCES P(id) DEFERRABLE INITIALLY DEFERRED)"),
        0);
  }
  // A trigger that refuses every insert of code BAD into MIXED.
  void refuseCodeBad() {
    ASSERT_EQ(sqlExecute(link_,
                         "CREATE TRIGGER no_bad BEFORE INSERT ON MIXED WHEN NEW.CODE = 'BAD' "
                         "BEGIN SELECT RAISE(ABORT, 'refused'); END"),
              0);
  }
  TableHandle h_ = 0;
};

TEST_F(LinkTest, InnerRollbackKeepsOuterWorkAndOuterRollbackDiscardsAll) {
  int16_t lv = 0;
  uint32_t outer = 0, inner = 0;
  ASSERT_EQ(lnkBeginTrans(link_, &lv, &outer), 0);
  EXPECT_EQ(lv, 1);
  ASSERT_EQ(put("OUT", 1), 0);
  ASSERT_EQ(lnkBeginTrans(link_, &lv, &inner), 0);
  EXPECT_EQ(lv, 2);
  ASSERT_EQ(put("IN", 1), 0);
  ASSERT_EQ(lnkRollbackTrans(link_, &lv, inner), 0);
  EXPECT_EQ(lv, 1);
  EXPECT_TRUE(has("OUT", 1));
  EXPECT_FALSE(has("IN", 1));
  ASSERT_EQ(lnkBeginTrans(link_, &lv, &inner), 0);
  ASSERT_EQ(put("IN", 2), 0);
  ASSERT_EQ(lnkCommitTrans(link_, &lv, inner), 0);
  ASSERT_EQ(lnkRollbackTrans(link_, &lv, outer), 0);
  EXPECT_EQ(lv, 0);
  EXPECT_FALSE(has("OUT", 1));
  EXPECT_FALSE(has("IN", 2));

  // Committed nested work reaches the file (seen by a second link).
  ASSERT_EQ(lnkBeginTrans(link_, &lv, &outer), 0);
  ASSERT_EQ(lnkBeginTrans(link_, &lv, &inner), 0);
  ASSERT_EQ(put("KEEP", 1), 0);
  ASSERT_EQ(lnkCommitTrans(link_, &lv, inner), 0);
  ASSERT_EQ(lnkCommitTrans(link_, &lv, outer), 0);
  LinkId l2 = 0;
  ASSERT_EQ(lnkOpen(session_, "SAMINC", false, &l2), 0);
  TableHandle h2 = 0;
  ASSERT_EQ(tblOpen(l2, &mixed_.ts, 0, &h2), 0);
  std::vector<uint8_t> r = blank("KEEP", 1);
  EXPECT_EQ(tblRead(l2, h2, 0, r.data(), r.size()), 0);
}

// Levels of one depth follow each other without touching the levels
// around them: an inner level committed into a middle one goes with the
// middle one's rollback, a refused insert rolled back at its level leaves
// nothing, and work committed level by level stays.
TEST_F(LinkTest, LevelsOfOneDepthFollowEachOther) {
  int16_t lv = 0;
  uint32_t outer = 0, mid = 0, inner = 0;
  ASSERT_EQ(lnkBeginTrans(link_, &lv, &outer), 0);
  ASSERT_EQ(put("OUT", 1), 0);
  for (int32_t i = 1; i <= 3; ++i) {
    SCOPED_TRACE(i);
    ASSERT_EQ(lnkBeginTrans(link_, &lv, &mid), 0);
    ASSERT_EQ(put("MID", i), 0);
    ASSERT_EQ(lnkBeginTrans(link_, &lv, &inner), 0);
    EXPECT_EQ(lv, 3);
    ASSERT_EQ(put("IN", i), 0);
    ASSERT_EQ(lnkCommitTrans(link_, &lv, inner), 0);
    ASSERT_EQ(lnkRollbackTrans(link_, &lv, mid), 0);
    EXPECT_EQ(lv, 1);
    EXPECT_FALSE(has("MID", i));
    EXPECT_FALSE(has("IN", i));

    ASSERT_EQ(lnkBeginTrans(link_, &lv, &mid), 0);
    ASSERT_EQ(lnkBeginTrans(link_, &lv, &inner), 0);
    ASSERT_EQ(put("KEEP", i), 0);
    EXPECT_EQ(put("OUT", 1), DB_KEY_EXISTS);
    ASSERT_EQ(lnkRollbackTrans(link_, &lv, inner), 0);
    EXPECT_FALSE(has("KEEP", i));
    ASSERT_EQ(lnkBeginTrans(link_, &lv, &inner), 0);
    ASSERT_EQ(put("KEEP", i), 0);
    ASSERT_EQ(lnkCommitTrans(link_, &lv, inner), 0);
    ASSERT_EQ(lnkCommitTrans(link_, &lv, mid), 0);
    EXPECT_EQ(lv, 1);
  }
  ASSERT_EQ(lnkCommitTrans(link_, &lv, outer), 0);
  EXPECT_EQ(lv, 0);
  EXPECT_TRUE(has("OUT", 1));
  for (int32_t i = 1; i <= 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(has("KEEP", i));
    EXPECT_FALSE(has("MID", i));
    EXPECT_FALSE(has("IN", i));
  }
}

TEST_F(LinkTest, CommitAndRollbackMustNameTheInnermostLevel) {
  int16_t lv = 0;
  uint32_t ids[10];
  for (int i = 0; i < 10; ++i) ASSERT_EQ(lnkBeginTrans(link_, &lv, &ids[i]), 0);
  EXPECT_EQ(lv, 10);
  EXPECT_EQ(lnkCommitTrans(link_, &lv, ids[3]), TRANS_NONE);
  EXPECT_EQ(lv, 10);
  EXPECT_EQ(lnkRollbackTrans(link_, &lv, 12345), TRANS_NONE);
  for (int i = 9; i >= 0; --i) ASSERT_EQ(lnkCommitTrans(link_, &lv, ids[i]), 0);
  EXPECT_EQ(lv, 0);
  EXPECT_EQ(lnkCommitTrans(link_, &lv, ids[0]), TRANS_NONE);
}

TEST_F(LinkTest, FailedWriteIsStickyUntilRollback) {
  // Fault injection: the database may not grow, so inserts fail with the
  // engine's "database or disk is full".
  int16_t lv = 0;
  uint32_t id = 0;
  ASSERT_EQ(lnkBeginTrans(link_, &lv, &id), 0);
  ASSERT_EQ(put("BEFORE", 1), 0);
  ASSERT_EQ(sqlExecute(link_, "PRAGMA max_page_count = 1"), 0);  // clamps to the current size
  Status st = 0;
  int i = 0;
  for (; i < 5000 && st == 0; ++i) st = put("FILL", i);
  ASSERT_EQ(st, DB_ERROR);
  EXPECT_EQ(put("AFTER", 1), DB_REFUSED);
  EXPECT_EQ(sqlExecute(link_, "DELETE FROM MIXED"), DB_REFUSED);
  int16_t lv2 = 0;
  uint32_t id2 = 0;
  EXPECT_EQ(lnkBeginTrans(link_, &lv2, &id2), DB_REFUSED);
  // The commit is refused, and it leaves no transaction open and nothing written.
  EXPECT_EQ(lnkCommitTrans(link_, &lv, id), DB_REFUSED);
  EXPECT_EQ(lv, 0);
  EXPECT_EQ(level(), 0);
  ASSERT_EQ(sqlExecute(link_, "PRAGMA max_page_count = 1000000"), 0);
  EXPECT_FALSE(has("BEFORE", 1));
  EXPECT_EQ(put("AFTER", 1), 0);
}

// A write that meets a full disk names the device and the file in the
// words opening a company uses, not the engine's "database or disk is
// full": in the link's last error, in the message a view posts from it,
// and in the link's write problem. Made room again, the next write goes.
TEST_F(LinkTest, AFullDiskIsNamedWithItsFile) {
  ASSERT_EQ(sqlExecute(link_, "PRAGMA max_page_count = 1"), 0);  // clamps to the current size
  Status st = 0;
  for (int i = 0; i < 5000 && st == 0; ++i) st = put("FILL", i);
  ASSERT_EQ(st, DB_ERROR);
  const std::string full = "no space left on the device of " + (dir_ / "SAMINC.db").string();
  DbErrorBlock block{};
  block.size = sizeof block;
  ASSERT_EQ(lnkLastError(link_, &block), 0);
  const std::string text(block.text, strnlen(block.text, sizeof block.text));
  EXPECT_EQ(text.substr(text.size() - std::min(text.size(), full.size())), full) << text;
  msgClear(session_);
  EXPECT_EQ(lnkReportError(link_, "QX", "Test View", st), st);
  ASSERT_EQ(msgCount(session_), 1);
  Message m;
  ASSERT_TRUE(msgRead(session_, 0, &m));
  EXPECT_NE(m.text.find(full), std::string::npos) << m.text;
  EXPECT_EQ(m.text.find("disk is full"), std::string::npos) << m.text;
  EXPECT_EQ(lnkWriteProblem(link_), full);
  ASSERT_EQ(sqlExecute(link_, "PRAGMA max_page_count = 1000000"), 0);
  EXPECT_EQ(put("AFTER", 1), 0);
  EXPECT_TRUE(has("AFTER", 1));
}

TEST_F(LinkTest, OnlyATakenKeyIsAnExpectedWriteFailure) {
  ASSERT_NO_FATAL_FAILURE(refuseCodeBad());
  int16_t lv;
  uint32_t id;
  ASSERT_EQ(lnkBeginTrans(link_, &lv, &id), 0);
  ASSERT_EQ(put("GOOD", 1), 0);
  EXPECT_EQ(put("GOOD", 1), DB_KEY_EXISTS);  // the link stays usable
  EXPECT_EQ(put("GOOD", 2), 0);
  EXPECT_EQ(put("BAD", 1), DB_ERROR);  // any other refusal poisons the transaction
  EXPECT_EQ(put("GOOD", 3), DB_REFUSED);
  ASSERT_EQ(lnkRollbackTrans(link_, &lv, id), 0);
  EXPECT_EQ(put("GOOD", 3), 0);
  EXPECT_FALSE(has("GOOD", 1));
}

TEST_F(LinkTest, FailedCommitLeavesNoTransactionOpen) {
  ASSERT_NO_FATAL_FAILURE(deferForeignKeyCheck());
  int16_t lv = 0;
  uint32_t id = 0;
  ASSERT_EQ(lnkBeginTrans(link_, &lv, &id), 0);
  ASSERT_EQ(put("GONE", 1), 0);
  ASSERT_EQ(sqlExecute(link_, "INSERT INTO C VALUES (42)"), 0);  // checked at commit
  EXPECT_EQ(lnkCommitTrans(link_, &lv, id), DB_ERROR);
  EXPECT_EQ(lv, 0);
  EXPECT_EQ(level(), 0);
  EXPECT_FALSE(has("GONE", 1));
  // The link is usable again.
  ASSERT_EQ(lnkBeginTrans(link_, &lv, &id), 0);
  ASSERT_EQ(put("OK", 1), 0);
  ASSERT_EQ(lnkCommitTrans(link_, &lv, id), 0);
  EXPECT_TRUE(has("OK", 1));
}

// The outcome of a level follows the outermost level that carries it: an
// inner commit is open until the outer level ends, then committed or rolled
// back with it; a failed commit rolls back every level it carried.
TEST_F(LinkTest, TransOutcomeFollowsTheOutermostLevel) {
  int16_t lv = 0, out = -1;
  uint32_t outer = 0, inner = 0, deeper = 0, undone = 0;
  auto outcome = [&](uint32_t id) {
    out = -1;
    const Status s = lnkTransOutcome(link_, id, &out);
    return s == 0 ? out : static_cast<int16_t>(-s);
  };
  ASSERT_EQ(lnkBeginTrans(link_, &lv, &outer), 0);
  ASSERT_EQ(lnkBeginTrans(link_, &lv, &inner), 0);
  ASSERT_EQ(lnkBeginTrans(link_, &lv, &deeper), 0);
  ASSERT_EQ(lnkCommitTrans(link_, &lv, deeper), 0);
  ASSERT_EQ(lnkCommitTrans(link_, &lv, inner), 0);
  ASSERT_EQ(lnkBeginTrans(link_, &lv, &undone), 0);
  ASSERT_EQ(lnkRollbackTrans(link_, &lv, undone), 0);
  EXPECT_EQ(outcome(inner), kTransOpen);
  EXPECT_EQ(outcome(deeper), kTransOpen);
  EXPECT_EQ(outcome(undone), kTransRolledBack);
  ASSERT_EQ(lnkCommitTrans(link_, &lv, outer), 0);
  for (uint32_t id : {outer, inner, deeper}) EXPECT_EQ(outcome(id), kTransCommitted) << id;
  EXPECT_EQ(outcome(undone), kTransRolledBack);

  ASSERT_EQ(lnkBeginTrans(link_, &lv, &outer), 0);
  ASSERT_EQ(lnkBeginTrans(link_, &lv, &inner), 0);
  ASSERT_EQ(lnkCommitTrans(link_, &lv, inner), 0);
  ASSERT_EQ(lnkRollbackTrans(link_, &lv, outer), 0);
  EXPECT_EQ(outcome(inner), kTransRolledBack);
  EXPECT_EQ(outcome(outer), kTransRolledBack);

  // A commit refused by a deferred constraint: everything it carried is undone.
  ASSERT_NO_FATAL_FAILURE(deferForeignKeyCheck());
  ASSERT_EQ(lnkBeginTrans(link_, &lv, &outer), 0);
  ASSERT_EQ(lnkBeginTrans(link_, &lv, &inner), 0);
  ASSERT_EQ(sqlExecute(link_, "INSERT INTO C VALUES (42)"), 0);
  ASSERT_EQ(lnkCommitTrans(link_, &lv, inner), 0);
  EXPECT_EQ(lnkCommitTrans(link_, &lv, outer), DB_ERROR);
  EXPECT_EQ(outcome(inner), kTransRolledBack);
  EXPECT_EQ(outcome(outer), kTransRolledBack);

  EXPECT_EQ(outcome(999999), -TRANS_NONE);
  EXPECT_EQ(lnkTransOutcome(link_, outer, nullptr), HOST_BAD_ARGUMENT);
  EXPECT_EQ(lnkTransOutcome(0, outer, &out), HOST_BAD_HANDLE);
}

TEST_F(LinkTest, ALockedDatabaseAnswers124) {
  dbSetBusyTimeout(20);
  LinkId l2 = 0;
  ASSERT_EQ(lnkOpen(session_, "SAMINC", false, &l2), 0);
  dbSetBusyTimeout(2000);
  TableHandle h2 = 0;
  ASSERT_EQ(tblOpen(l2, &mixed_.ts, 0, &h2), 0);
  int16_t lv = 0;
  uint32_t id = 0, id2 = 0;
  ASSERT_EQ(lnkBeginTrans(link_, &lv, &id), 0);
  ASSERT_EQ(put("HELD", 1), 0);
  EXPECT_EQ(lnkBeginTrans(l2, &lv, &id2), DB_LOCKED);
  std::vector<uint8_t> r = blank("OTHER", 1);
  EXPECT_EQ(tblInsert(l2, h2, r.data(), r.size()), DB_LOCKED);
  int16_t lv2 = -1;
  ASSERT_EQ(lnkGetTransLevel(l2, &lv2), 0);
  EXPECT_EQ(lv2, 0);
  // Readers are not blocked (WAL): the other link sees the last commit.
  std::vector<uint8_t> q = blank("HELD", 1);
  EXPECT_EQ(tblRead(l2, h2, 0, q.data(), q.size()), DB_NOT_FOUND);
  ASSERT_EQ(lnkCommitTrans(link_, &lv, id), 0);
  EXPECT_EQ(tblInsert(l2, h2, r.data(), r.size()), 0);
}

// A second connection to the same company with its own handle on MIXED;
// its busy timeout is short so that a held write lock answers at once.
struct OtherLink {
  LinkId link = 0;
  TableHandle h = 0;
};

// A read level reads one snapshot: another connection's commit is not seen
// until the level ends, and that connection writes while this one reads
// (no lock of this link blocks it).
TEST_F(LinkTest, ReadLevelSeesOneSnapshotAndBlocksNoWriter) {
  dbSetBusyTimeout(20);
  OtherLink o;
  ASSERT_EQ(lnkOpen(session_, "SAMINC", false, &o.link), 0);
  dbSetBusyTimeout(2000);
  ASSERT_EQ(tblOpen(o.link, &mixed_.ts, 0, &o.h), 0);
  ASSERT_EQ(put("SEEN", 1), 0);
  int16_t lv = 0;
  uint32_t id = 0;
  ASSERT_EQ(lnkBeginReadTrans(link_, &lv, &id), 0);
  EXPECT_EQ(lv, 1);
  EXPECT_EQ(level(), 1);
  EXPECT_TRUE(has("SEEN", 1));
  std::vector<uint8_t> r = blank("LATER", 1);
  ASSERT_EQ(tblInsert(o.link, o.h, r.data(), r.size()), 0);
  EXPECT_FALSE(has("LATER", 1));
  // A browse inside the level reads the same snapshot.
  std::vector<uint8_t> b = blank("", 0);
  int rows = 0;
  for (Status st = tblBrowse(link_, h_, 0, b.data(), b.size(), 0, 0, ""); st == 0;
       st = tblFetch(link_, h_, b.data(), b.size()))
    ++rows;
  EXPECT_EQ(rows, 1);
  ASSERT_EQ(lnkCommitTrans(link_, &lv, id), 0);
  EXPECT_EQ(lv, 0);
  EXPECT_TRUE(has("LATER", 1));
  int16_t out = -1;
  ASSERT_EQ(lnkTransOutcome(link_, id, &out), 0);
  EXPECT_EQ(out, kTransCommitted);
}

// What is written while only read levels are open is committed at once,
// even after another connection committed since the snapshot began (a
// read transaction upgraded to write would be refused then); a write level
// inside a read level is a write transaction of its own, committed to the
// file by its own commit; rolling a read level back undoes nothing.
TEST_F(LinkTest, WritesInsideAReadLevelAreCommittedAtOnce) {
  dbSetBusyTimeout(20);
  OtherLink o;
  ASSERT_EQ(lnkOpen(session_, "SAMINC", false, &o.link), 0);
  dbSetBusyTimeout(2000);
  ASSERT_EQ(tblOpen(o.link, &mixed_.ts, 0, &o.h), 0);
  auto otherHas = [&](const char* code) {
    std::vector<uint8_t> r = blank(code, 1);
    return tblExists(o.link, o.h, 0, r.data(), r.size()) == 0;
  };
  int16_t lv = 0;
  uint32_t read = 0, write = 0, undone = 0;
  ASSERT_EQ(lnkBeginReadTrans(link_, &lv, &read), 0);
  EXPECT_FALSE(has("OTHER", 1));  // the snapshot begins
  std::vector<uint8_t> r = blank("OTHER", 1);
  ASSERT_EQ(tblInsert(o.link, o.h, r.data(), r.size()), 0);
  ASSERT_EQ(put("MINE", 1), 0);
  EXPECT_TRUE(otherHas("MINE"));
  ASSERT_EQ(sqlExecute(link_, "UPDATE MIXED SET DESCR = 'raw' WHERE CODE = 'MINE'"), 0);
  EXPECT_TRUE(has("OTHER", 1));  // a new snapshot after the writes

  ASSERT_EQ(lnkBeginTrans(link_, &lv, &write), 0);
  EXPECT_EQ(lv, 2);
  ASSERT_EQ(put("WRITE", 1), 0);
  EXPECT_FALSE(otherHas("WRITE"));
  std::vector<uint8_t> w = blank("BLOCKED", 1);
  EXPECT_EQ(tblInsert(o.link, o.h, w.data(), w.size()), DB_LOCKED);
  ASSERT_EQ(lnkCommitTrans(link_, &lv, write), 0);
  EXPECT_EQ(lv, 1);
  EXPECT_TRUE(otherHas("WRITE"));
  int16_t out = -1;
  ASSERT_EQ(lnkTransOutcome(link_, write, &out), 0);
  EXPECT_EQ(out, kTransCommitted);
  EXPECT_EQ(tblInsert(o.link, o.h, w.data(), w.size()), 0);

  ASSERT_EQ(lnkBeginTrans(link_, &lv, &undone), 0);
  ASSERT_EQ(put("UNDONE", 1), 0);
  ASSERT_EQ(lnkRollbackTrans(link_, &lv, undone), 0);
  EXPECT_EQ(lv, 1);
  EXPECT_FALSE(has("UNDONE", 1));
  EXPECT_TRUE(has("BLOCKED", 1));

  ASSERT_EQ(lnkRollbackTrans(link_, &lv, read), 0);
  EXPECT_EQ(lv, 0);
  EXPECT_TRUE(has("MINE", 1));
  EXPECT_TRUE(has("WRITE", 1));
  ASSERT_EQ(lnkTransOutcome(link_, read, &out), 0);
  EXPECT_EQ(out, kTransRolledBack);
}

// Read levels inside a write level are savepoints: rolled back they undo
// their writes, committed they share the write level's fate; read levels
// nest in read levels; every level must be ended innermost first.
TEST_F(LinkTest, ReadAndWriteLevelsNest) {
  int16_t lv = 0, out = -1;
  uint32_t outer = 0, inner = 0, kept = 0;
  auto outcome = [&](uint32_t id) {
    out = -1;
    const Status s = lnkTransOutcome(link_, id, &out);
    return s == 0 ? out : static_cast<int16_t>(-s);
  };
  ASSERT_EQ(lnkBeginTrans(link_, &lv, &outer), 0);
  ASSERT_EQ(put("A", 1), 0);
  ASSERT_EQ(lnkBeginReadTrans(link_, &lv, &inner), 0);
  EXPECT_EQ(lv, 2);
  ASSERT_EQ(put("B", 1), 0);
  EXPECT_EQ(lnkCommitTrans(link_, &lv, outer), TRANS_NONE);
  ASSERT_EQ(lnkRollbackTrans(link_, &lv, inner), 0);
  EXPECT_FALSE(has("B", 1));
  EXPECT_TRUE(has("A", 1));
  ASSERT_EQ(lnkBeginReadTrans(link_, &lv, &kept), 0);
  ASSERT_EQ(put("C", 1), 0);
  ASSERT_EQ(lnkCommitTrans(link_, &lv, kept), 0);
  EXPECT_EQ(outcome(kept), kTransOpen);
  ASSERT_EQ(lnkCommitTrans(link_, &lv, outer), 0);
  EXPECT_EQ(lv, 0);
  EXPECT_EQ(outcome(kept), kTransCommitted);
  EXPECT_EQ(outcome(inner), kTransRolledBack);
  EXPECT_TRUE(has("C", 1));

  ASSERT_EQ(lnkBeginReadTrans(link_, &lv, &outer), 0);
  ASSERT_EQ(lnkBeginReadTrans(link_, &lv, &inner), 0);
  EXPECT_EQ(lv, 2);
  EXPECT_EQ(lnkRollbackTrans(link_, &lv, outer), TRANS_NONE);
  ASSERT_EQ(lnkCommitTrans(link_, &lv, inner), 0);
  EXPECT_EQ(outcome(inner), kTransOpen);
  ASSERT_EQ(lnkCommitTrans(link_, &lv, outer), 0);
  EXPECT_EQ(lv, 0);
  EXPECT_EQ(outcome(inner), kTransCommitted);
  EXPECT_EQ(lnkBeginReadTrans(link_, &lv, nullptr), HOST_BAD_ARGUMENT);
  EXPECT_EQ(lnkBeginReadTrans(0, &lv, &outer), HOST_BAD_HANDLE);
}

// A write level inside a read level whose commit fails (a deferred foreign
// key) rolls back alone: the read level stays open, the link usable, and
// a pending failure there refuses a read level too until the rollback.
TEST_F(LinkTest, AFailedWriteInsideAReadLevelEndsOnlyTheWriteLevel) {
  ASSERT_NO_FATAL_FAILURE(deferForeignKeyCheck());
  ASSERT_NO_FATAL_FAILURE(refuseCodeBad());
  int16_t lv = 0;
  uint32_t read = 0, write = 0, inner = 0;
  ASSERT_EQ(lnkBeginReadTrans(link_, &lv, &read), 0);
  ASSERT_EQ(lnkBeginTrans(link_, &lv, &write), 0);
  ASSERT_EQ(put("GONE", 1), 0);
  ASSERT_EQ(sqlExecute(link_, "INSERT INTO C VALUES (42)"), 0);
  EXPECT_EQ(lnkCommitTrans(link_, &lv, write), DB_ERROR);
  EXPECT_EQ(lv, 1);
  EXPECT_FALSE(has("GONE", 1));

  ASSERT_EQ(lnkBeginTrans(link_, &lv, &write), 0);
  EXPECT_EQ(put("BAD", 1), DB_ERROR);
  EXPECT_EQ(lnkBeginReadTrans(link_, &lv, &inner), DB_REFUSED);
  EXPECT_EQ(lnkCommitTrans(link_, &lv, write), DB_REFUSED);
  EXPECT_EQ(lv, 1);
  // Outside the write level a failed write is not sticky.
  EXPECT_EQ(put("BAD", 2), DB_ERROR);
  EXPECT_EQ(put("OK", 1), 0);
  ASSERT_EQ(lnkCommitTrans(link_, &lv, read), 0);
  EXPECT_EQ(lv, 0);
  EXPECT_TRUE(has("OK", 1));
}

TEST_F(LinkTest, SqlExecuteRunsOneStatementOnTheLink) {
  ASSERT_EQ(put("A", 1), 0);
  ASSERT_EQ(put("B", 1), 0);
  int64_t changes = 0;
  ASSERT_EQ(
      sqlExecute(link_,
                 "INSERT INTO MIXED (CODE, SEQ, DESCR) SELECT CODE, SEQ + 10, 'copy' FROM MIXED;",
                 &changes),
      0);
  EXPECT_EQ(changes, 2);
  EXPECT_TRUE(has("B", 11));
  EXPECT_EQ(sqlExecute(link_, "DELETE FROM MIXED; DROP TABLE MIXED"), HOST_BAD_ARGUMENT);
  EXPECT_EQ(sqlExecute(link_, "COMMIT"), HOST_BAD_ARGUMENT);
  EXPECT_EQ(sqlExecute(link_, "DELETE FROM NOSUCH"), DB_ERROR);
  DbErrorBlock b{};
  b.size = sizeof b;
  ASSERT_EQ(lnkLastError(link_, &b), 0);
  EXPECT_NE(std::string(b.text).find("NOSUCH"), std::string::npos);
  // Inside a transaction the statement is rolled back with it.
  int16_t lv;
  uint32_t id;
  ASSERT_EQ(lnkBeginTrans(link_, &lv, &id), 0);
  ASSERT_EQ(sqlExecute(link_, "DELETE FROM MIXED WHERE SEQ > 10"), 0);
  EXPECT_FALSE(has("B", 11));
  ASSERT_EQ(lnkRollbackTrans(link_, &lv, id), 0);
  EXPECT_TRUE(has("B", 11));
}

TEST_F(LinkTest, TableCreationRollsBackWithItsTransaction) {
  TableSpec other = mixed_.ts;
  memcpy(other.name, "OTHER   ", 8);
  int16_t lv;
  uint32_t id;
  ASSERT_EQ(lnkBeginTrans(link_, &lv, &id), 0);
  ASSERT_EQ(tblCreate(link_, &other, mixed_.fields.data(), mixed_.keys.data()), 0);
  TableInfo info;
  EXPECT_EQ(tblProbe(link_, &other, &info), 0);
  ASSERT_EQ(lnkRollbackTrans(link_, &lv, id), 0);
  EXPECT_EQ(tblProbe(link_, &other, &info), DB_TABLE_MISSING);  // catalogue and table both gone
  ASSERT_EQ(tblCreate(link_, &other, mixed_.fields.data(), mixed_.keys.data()), 0);
}

TEST_F(LinkTest, TheLastErrorIsReportedOnceForTheSession) {
  ASSERT_EQ(put("A", 1), 0);
  ASSERT_EQ(sqlExecute(link_, "DELETE FROM NOSUCH"), DB_ERROR);
  msgClear(session_);
  EXPECT_EQ(lnkReportError(link_, "QX", "Row Sets", DB_ERROR), DB_ERROR);
  ASSERT_EQ(msgCount(session_), 1);
  Message m;
  ASSERT_TRUE(msgRead(session_, 0, &m));
  EXPECT_EQ(m.severity, 3);
  EXPECT_NE(m.text.find("NOSUCH"), std::string::npos) << m.text;
  EXPECT_EQ(lnkReportError(link_, "QX", "Row Sets", VIEW_SKIP), VIEW_SKIP);
  EXPECT_EQ(msgCount(session_), 1);
}

TEST_F(LinkTest, ClosingALinkRollsBackAndInvalidatesItsHandles) {
  int16_t lv;
  uint32_t id;
  ASSERT_EQ(lnkBeginTrans(link_, &lv, &id), 0);
  ASSERT_EQ(put("LOST", 1), 0);
  ASSERT_EQ(lnkClose(link_), 0);
  std::vector<uint8_t> r = blank("LOST", 1);
  EXPECT_EQ(tblRead(link_, h_, 0, r.data(), r.size()), HOST_BAD_HANDLE);
  EXPECT_EQ(lnkClose(link_), HOST_BAD_HANDLE);
  ASSERT_EQ(lnkOpen(session_, "SAMINC", false, &link_), 0);
  ASSERT_EQ(tblOpen(link_, &mixed_.ts, 0, &h_), 0);
  EXPECT_FALSE(has("LOST", 1));
}

}  // namespace
}  // namespace host::dbtest
