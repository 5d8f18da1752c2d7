// Revision lists: pending changes over a table, merged walks, pinned
// prefixes, new line keys and commit into the table.
#include "host/revlist.h"
#include "host/browse.h"
#include "host/record.h"
#include "test_fixture.h"

namespace host::dbtest {
namespace {

// Table LINES: SETID t12, SEQNO i32 (key 0), audit, TEXT t10.
class RevListTest : public DbTest {
 protected:
  // Builds table LINES with a 50-byte record, which is where TEXT ends (40 + 10), and seven
  // fields. It adds the base lines A/1000, A/2000, A/3000 and B/1000, all with text "base". It
  // then stacks inner_ over outer_ over the table, so the tests change only inner_ and can check
  // that outer_ and the table stay untouched.
  void SetUp() override {
    DbTest::SetUp();
    fields_ = {field("SETID", 0, 12, kTypeText),    field("SEQNO", 12, 4, kTypeInt32),
               field("AUDTDATE", 16, 5, kTypeDate), field("AUDTTIME", 21, 5, kTypeTime),
               field("AUDTUSER", 26, 8, kTypeText), field("AUDTORG", 34, 6, kTypeText),
               field("TEXT", 40, 10, kTypeText)};
    keys_ = {0, 2, 0, 1};
    ts_ = spec("LINES", 50, 7, 1, 2);
    ASSERT_EQ(tblCreate(link_, &ts_, fields_.data(), keys_.data()), 0);
    ASSERT_EQ(tblOpen(link_, &ts_, 0, &h_), 0);
    for (auto [set, seq] : {std::pair{"A", 1000}, {"A", 2000}, {"A", 3000}, {"B", 1000}}) {
      std::vector<uint8_t> r = line(set, seq, "base");
      ASSERT_EQ(tblInsert(link_, h_, r.data(), r.size()), 0);
    }
    RevListError err{};
    // The NewLineKey cases below expect steps of 1000 from this list, which matches the 1000
    // passed here.
    outer_ = rvlCreateOverTable(link_, h_, 0, 1000, &err);
    ASSERT_NE(outer_, 0u) << err.text;
    inner_ = rvlCreateOverList(outer_, &err);
    ASSERT_NE(inner_, 0u);
  }
  // inner_ is freed before outer_ because it was created over it. NestedLevelsAndFreeingDiscards
  // frees inner_ itself and sets it to 0 before this runs.
  void TearDown() override {
    rvlFree(inner_);
    rvlFree(outer_);
    DbTest::TearDown();
  }
  // SETID and TEXT are blank-padded with no terminator, so set must be at most 12 characters and
  // text at most 10. SEQNO is copied as 4 raw native-order bytes. The audit date and time are
  // cleared, and the user and org stay blank.
  std::vector<uint8_t> line(const char* set, int32_t seq, const char* text) {
    std::vector<uint8_t> r(50, ' ');
    memcpy(r.data(), set, strlen(set));
    memcpy(&r[12], &seq, 4);
    decClear(&r[16], 5);
    decClear(&r[21], 5);
    memcpy(&r[40], text, strlen(text));
    return r;
  }
  // Builds "SET/SEQNO:TEXT" with trailing blanks cut, for example "A/2000:changed". An all-blank
  // field gives npos from find_last_not_of, and npos + 1 is 0, so the whole field is erased.
  static std::string show(const std::vector<uint8_t>& r) {
    std::string set(reinterpret_cast<const char*>(r.data()), 12);
    set.erase(set.find_last_not_of(' ') + 1);
    int32_t seq;
    memcpy(&seq, &r[12], 4);
    std::string text(reinterpret_cast<const char*>(&r[40]), 10);
    text.erase(text.find_last_not_of(' ') + 1);
    return set + "/" + std::to_string(seq) + ":" + text;
  }
  // Positions by the key built from set and from, with dir 1 walking forward and -1 backward. It
  // then collects rows until rvlNext fails, which must be with DB_END_OF_TABLE. Starting at "Z"
  // backward begins after every set.
  std::vector<std::string> walk(RevListId l, const char* set, int32_t from, int dir) {
    std::vector<uint8_t> r = line(set, from, "");
    EXPECT_EQ(rvlPosition(l, r.data(), r.size(), dir), 0);
    std::vector<std::string> out;
    Status st;
    while ((st = rvlNext(l, r.data(), r.size())) == 0) out.push_back(show(r));
    EXPECT_EQ(st, DB_END_OF_TABLE);
    return out;
  }
  // Reads the table directly on key 0 from an all-blank key, bypassing both lists, to show what
  // has really been written.
  std::vector<std::string> table() {
    std::vector<uint8_t> r = line("", 0, "");
    std::vector<std::string> out;
    Status st = tblBrowse(link_, h_, 0, r.data(), r.size(), 0, 0, nullptr);
    while (st == 0) {
      out.push_back(show(r));
      st = tblFetch(link_, h_, r.data(), r.size());
    }
    return out;
  }
  std::vector<FieldEntry> fields_;
  std::vector<uint16_t> keys_;
  TableSpec ts_;
  TableHandle h_ = 0;
  RevListId outer_ = 0, inner_ = 0;
};

using V = std::vector<std::string>;

TEST_F(RevListTest, PendingChangesAreSeenThroughTheListOnly) {
  std::vector<uint8_t> ins = line("A", 1500, "new"), upd = line("A", 2000, "changed"),
                       del = line("A", 3000, "");
  ASSERT_EQ(rvlInsert(inner_, ins.data(), ins.size()), 0);
  // The second insert clashes with the pending one, and the next insert clashes with a base line.
  // A failed call adds nothing, so the three pending changes are one insert, one update and one
  // delete.
  EXPECT_EQ(rvlInsert(inner_, ins.data(), ins.size()), DB_KEY_EXISTS);
  std::vector<uint8_t> dup = line("A", 1000, "dup");
  EXPECT_EQ(rvlInsert(inner_, dup.data(), dup.size()), DB_KEY_EXISTS);  // exists in the table
  ASSERT_EQ(rvlUpdate(inner_, upd.data(), upd.size()), 0);
  ASSERT_EQ(rvlDelete(inner_, del.data(), del.size()), 0);
  std::vector<uint8_t> none = line("A", 9999, "");
  EXPECT_EQ(rvlUpdate(inner_, none.data(), none.size()), DB_NOT_FOUND);
  EXPECT_EQ(rvlDelete(inner_, none.data(), none.size()), DB_NOT_FOUND);
  EXPECT_EQ(rvlPending(inner_), 3);

  std::vector<uint8_t> r = line("A", 3000, "");
  // The delete hides A/3000 in inner_ only, while outer_ still finds it.
  EXPECT_EQ(rvlRead(inner_, r.data(), r.size()), DB_NOT_FOUND);
  EXPECT_EQ(rvlExists(outer_, r.data(), r.size()), 0);
  r = line("A", 2000, "");
  ASSERT_EQ(rvlRead(inner_, r.data(), r.size()), 0);
  EXPECT_EQ(show(r), "A/2000:changed");

  // The walk merges pending changes with table rows: A/3000 is gone, A/1500 appears, and A/2000
  // shows its new text.
  EXPECT_EQ(walk(inner_, "", 0, 1),
            (V{"A/1000:base", "A/1500:new", "A/2000:changed", "B/1000:base"}));
  EXPECT_EQ(walk(inner_, "Z", 0, -1),
            (V{"B/1000:base", "A/2000:changed", "A/1500:new", "A/1000:base"}));
  EXPECT_EQ(table(), (V{"A/1000:base", "A/2000:base", "A/3000:base", "B/1000:base"}));

  // A pinned prefix keeps the walk inside the header's lines.
  ASSERT_EQ(rvlSetPrefix(inner_, 1), 0);
  // With the prefix pinned, a walk from A ends before B, even starting at 0. A backward walk from
  // 99999 stays within A.
  EXPECT_EQ(walk(inner_, "A", 0, 1), (V{"A/1000:base", "A/1500:new", "A/2000:changed"}));
  EXPECT_EQ(walk(inner_, "A", 1500, 1), (V{"A/1500:new", "A/2000:changed"}));
  EXPECT_EQ(walk(inner_, "A", 99999, -1), (V{"A/2000:changed", "A/1500:new", "A/1000:base"}));
  EXPECT_EQ(walk(inner_, "B", 0, 1), (V{"B/1000:base"}));
}

// Inserting then deleting a line that only exists as pending leaves nothing. Deleting then
// inserting a table line leaves one change, which commits as an update with the table's row as its
// before image.
TEST_F(RevListTest, InsertThenDeleteCancelsAndDeleteThenInsertUpdates) {
  std::vector<uint8_t> a = line("A", 500, "x");
  ASSERT_EQ(rvlInsert(inner_, a.data(), a.size()), 0);
  ASSERT_EQ(rvlDelete(inner_, a.data(), a.size()), 0);
  EXPECT_EQ(rvlPending(inner_), 0);
  std::vector<uint8_t> b = line("A", 1000, "again");
  ASSERT_EQ(rvlDelete(inner_, b.data(), b.size()), 0);
  ASSERT_EQ(rvlInsert(inner_, b.data(), b.size()), 0);
  ASSERT_EQ(rvlPending(inner_), 1);
  std::vector<uint8_t> work(50), before(50);
  uint16_t kind = 0;
  RevListError err{};
  // 1 means one change was written; 0 means none remain.
  ASSERT_EQ(rvlCommitNext(inner_, work.data(), before.data(), 50, &kind, &err), 1);
  EXPECT_EQ(kind, kRevUpdate);
  EXPECT_EQ(show(work), "A/1000:again");
  EXPECT_EQ(show(before), "A/1000:base");
  EXPECT_EQ(rvlCommitNext(inner_, work.data(), before.data(), 50, &kind, &err), 0);
}

// The kinds come out in key order (A/1000, A/2000, B/500), not in the order the calls were made.
TEST_F(RevListTest, CommitNextWritesTheTableInKeyOrder) {
  std::vector<uint8_t> ins = line("B", 500, "first"), upd = line("A", 1000, "upd"),
                       del = line("A", 2000, "");
  ASSERT_EQ(rvlInsert(inner_, ins.data(), ins.size()), 0);
  ASSERT_EQ(rvlUpdate(inner_, upd.data(), upd.size()), 0);
  ASSERT_EQ(rvlDelete(inner_, del.data(), del.size()), 0);
  std::vector<uint16_t> kinds;
  std::vector<uint8_t> work(50);
  uint16_t kind = 0;
  RevListError err{};
  int rc;
  while ((rc = rvlCommitNext(inner_, work.data(), nullptr, 50, &kind, &err)) == 1)
    kinds.push_back(kind);
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(kinds, (std::vector<uint16_t>{kRevUpdate, kRevDelete, kRevInsert}));
  EXPECT_EQ(table(), (V{"A/1000:upd", "A/3000:base", "B/500:first", "B/1000:base"}));
  // A change the base refuses stays pending, with its error block.
  ASSERT_EQ(rvlInsert(inner_, ins.data(), ins.size()), DB_KEY_EXISTS);
  std::vector<uint8_t> c = line("C", 1, "c");
  ASSERT_EQ(rvlInsert(inner_, c.data(), c.size()), 0);
  std::vector<uint8_t> clash = line("C", 1, "other");
  // The clash is made in the table after the list accepted C/1, so only the commit can meet it.
  ASSERT_EQ(tblInsert(link_, h_, clash.data(), clash.size()), 0);  // behind the list's back
  EXPECT_EQ(rvlCommitNext(inner_, work.data(), nullptr, 50, &kind, &err), 2);
  // Unary plus promotes small integer types so that gtest prints them as numbers.
  EXPECT_EQ(+err.size, 49);
  EXPECT_EQ(+err.status, DB_KEY_EXISTS);
  // The refused change stays pending.
  EXPECT_EQ(rvlPending(inner_), 1);
}

TEST_F(RevListTest, NestedLevelsAndFreeingDiscards) {
  RevListError err{};
  RevListId level2 = rvlCreateOverList(inner_, &err);
  ASSERT_NE(level2, 0u);
  std::vector<uint8_t> a = line("A", 2500, "deep");
  ASSERT_EQ(rvlInsert(level2, a.data(), a.size()), 0);
  std::vector<uint8_t> r = line("A", 2500, "");
  EXPECT_EQ(rvlRead(inner_, r.data(), r.size()), DB_NOT_FOUND);
  uint16_t kind;
  // Committing from level2 moves the change into inner_ only, and rvlCommitNext accepts null
  // buffers here.
  ASSERT_EQ(rvlCommitNext(level2, nullptr, nullptr, 50, &kind, &err), 1);
  EXPECT_EQ(rvlRead(inner_, r.data(), r.size()), 0);
  EXPECT_EQ(rvlPending(inner_), 1);
  rvlFree(level2);
  rvlFree(inner_);
  // Cleared so TearDown does not free inner_ a second time.
  inner_ = 0;
  EXPECT_EQ(rvlRead(outer_, r.data(), r.size()), DB_NOT_FOUND);  // never reached the table
  EXPECT_EQ(rvlRead(level2, r.data(), r.size()), HOST_BAD_HANDLE);
  std::vector<uint8_t> small(10);
  // A buffer shorter than the 50-byte record is refused.
  EXPECT_EQ(rvlRead(outer_, small.data(), small.size()), DB_BAD_RECORD);
}

TEST_F(RevListTest, NewLineKeysGoBetweenTheAnchorAndItsSuccessor) {
  struct Case {
    const char* set;
    int32_t anchor;
    Status want;
    int32_t key;
  };
  const Case cases[] = {
      {"A", 1000, 0, 1500},                         // between 1000 and 2000
      {"A", 3000, 0, 4000},                         // last line: anchor + step
      {"A", 0, 0, 500},                             // before the first line
      {"C", 0, 0, 1000},                            // no lines at all
      {"B", 999, DB_NOT_FOUND, 999},                // 999 and 1000: no room
      {"B", 2147483000, DB_NOT_FOUND, 2147483000},  // step would overflow
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> r = line(c.set, c.anchor, "");
    EXPECT_EQ(rvlNewLineKey(inner_, r.data(), r.size()), c.want) << c.set << c.anchor;
    int32_t got;
    memcpy(&got, &r[12], 4);
    EXPECT_EQ(got, c.key) << c.set << c.anchor;
  }
  // Pending lines count as neighbours.
  std::vector<uint8_t> p = line("A", 1200, "p");
  ASSERT_EQ(rvlInsert(inner_, p.data(), p.size()), 0);
  std::vector<uint8_t> r = line("A", 1000, "");
  ASSERT_EQ(rvlNewLineKey(inner_, r.data(), r.size()), 0);
  int32_t got;
  memcpy(&got, &r[12], 4);
  // Pending A/1200 is the successor, and (1000 + 1200) / 2 = 1100.
  EXPECT_EQ(got, 1100);
  // rvlSetMode returns the previous mode.
  EXPECT_EQ(rvlSetMode(inner_, 1), 0);
  EXPECT_EQ(rvlSetMode(inner_, 0), 1);
}

}  // namespace
}  // namespace host::dbtest
