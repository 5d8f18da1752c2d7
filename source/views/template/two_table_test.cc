// Tests of the two-table layer through the two-table test view QX9985
// (tables QXT2A and QXT2B sharing CODE), loaded through dlopen and driven
// through its rotoEntry on a fresh data directory. The stored rows are
// looked at through the host's own table calls.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "host/browse.h"
#include "host/decimal.h"
#include "host/message.h"
#include "host/record.h"
#include "host/table.h"
#include "messages.h"
#include "plugin_db_testing.h"
#include "tests/plugins/qxt2tb/qxt2tb_view.h"

namespace tmpl::testing {
namespace {

using Codes = std::set<std::string>;

// Builds a string from the n raw bytes and drops trailing spaces. For an all-space field
// find_last_not_of gives npos, and npos + 1 wraps to 0, so the result is the empty string.
std::string Trim(const unsigned char* p, size_t n) {
  std::string s(reinterpret_cast<const char*>(p), n);
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

// The helpers below reach the stored tables through the host's own table calls and not through the
// view. Tests can therefore check each table on its own, and can build states the view never
// writes, such as a row in one table without its partner.
class TwoTableTest : public PluginDbTest {
 protected:
  TwoTableTest() : PluginDbTest("libqxt2tb.so") {}

  // The index is qxt2tb::kTableA or kTableB and picks that table's spec from the test view's
  // definition; other values are not checked.
  const host::TableSpec& Spec(int table) { return *qxt2tb::kView.tables[table].spec; }

  // A probe status of 0 counts as the table existing; any other status, error included, counts as
  // absent.
  bool TableExists(int table) {
    host::TableInfo info{};
    return host::tblProbe(link_, &Spec(table), &info) == 0;
  }

  // Every row of a stored table: its CODE and the text at `offset`
  // (`size` bytes), by the host's own browse.
  std::vector<std::pair<std::string, std::string>> Rows(int table, uint16_t offset, uint16_t size) {
    // Rows come in key-0 order of the host browse. The first 8 bytes of each image are taken as
    // CODE, so CODE must sit at offset 0 in both tables. A failed open answers an empty list, the
    // same as an empty table.
    std::vector<std::pair<std::string, std::string>> out;
    host::TableHandle h = 0;
    if (host::tblOpen(link_, &Spec(table), 0, &h) != 0) return out;
    std::vector<unsigned char> rec(Spec(table).recordLength, ' ');
    // Status 0 from the browse means rec already holds the first row, so the loop records before
    // it fetches. Any nonzero status, end or error alike, ends the walk silently.
    host::Status s = host::tblBrowse(link_, h, 0, rec.data(), rec.size(), 0, 0, nullptr);
    while (s == 0) {
      out.emplace_back(Trim(rec.data(), 8), Trim(rec.data() + offset, size));
      s = host::tblFetch(link_, h, rec.data(), rec.size());
    }
    host::tblClose(link_, h);
    return out;
  }
  // A set drops order and duplicates, so two tables compare equal when they hold the same keys.
  Codes CodesOf(int table) {
    Codes out;
    for (const auto& row : Rows(table, 0, 8)) out.insert(row.first);
    return out;
  }
  std::string StoredText(int table, const std::string& code, uint16_t offset, uint16_t size) {
    for (const auto& row : Rows(table, offset, size))
      if (row.first == code) return row.second;
    return "<none>";
  }

  // Writes one row into a stored table behind the view's back.
  void RawInsert(int table, const std::string& code) {
    // The record is all spaces except CODE. ASSERT_ macros return from the function, which is why
    // these helpers return void.
    host::TableHandle h = 0;
    ASSERT_EQ(host::tblOpen(link_, &Spec(table), 0, &h), 0);
    std::vector<unsigned char> rec(Spec(table).recordLength, ' ');
    std::memcpy(rec.data(), code.data(), code.size());
    const host::FieldEntry& last = qxt2tb::kView.tables[table].fields[6];
    // When field 6 is decimal, it gets the value 0 at scale 2 instead of being left as spaces.
    if (last.type == host::kTypeDecimal) {
      ASSERT_EQ(host::decFromInt64(rec.data() + last.offset, last.wLength, 2, 0), 0);
    }
    ASSERT_EQ(host::tblInsert(link_, h, rec.data(), rec.size()), 0);
    host::tblClose(link_, h);
  }
  // The row is first positioned by a key-0 read of the code, and then the positioned row is
  // deleted. Tests use this to make a second row vanish behind an open instance.
  void RawDelete(int table, const std::string& code) {
    host::TableHandle h = 0;
    ASSERT_EQ(host::tblOpen(link_, &Spec(table), 0, &h), 0);
    std::vector<unsigned char> rec(Spec(table).recordLength, ' ');
    std::memcpy(rec.data(), code.data(), code.size());
    ASSERT_EQ(host::tblRead(link_, h, 0, rec.data(), rec.size()), 0);
    ASSERT_EQ(host::tblDelete(link_, h), 0);
    host::tblClose(link_, h);
  }

  // Cents go into a 10-byte decimal at scale 2: 200 stands for 2.00, which is what the AMOUNT >=
  // 2.00 filter below compares against.
  int16_t PutAmount(ViewInstance* v, int64_t cents) {
    unsigned char packed[10];
    EXPECT_EQ(host::decFromInt64(packed, 10, 2, cents), 0);
    return Put(v, qxt2tb::kAmount, packed, 10);
  }
  int64_t GetAmount(ViewInstance* v) {
    unsigned char packed[10];
    EXPECT_EQ(Get(v, qxt2tb::kAmount, packed, 10), 0);
    // Starts at -1 so a failed conversion shows up as a wrong amount as well as a failed EXPECT.
    int64_t cents = -1;
    EXPECT_EQ(host::decToInt64(packed, 10, 2, &cents), 0);
    return cents;
  }

  // Each put is checked with EXPECT, so a failed put is recorded but the insert still runs. The
  // insert's own status is returned for the caller to check.
  int16_t Insert(ViewInstance* v, const std::string& code, const std::string& descr,
                 const std::string& category, const std::string& note, int64_t cents = 0) {
    EXPECT_EQ(PutText(v, qxt2tb::kCode, code), 0);
    EXPECT_EQ(PutText(v, qxt2tb::kDescr, descr), 0);
    EXPECT_EQ(PutText(v, qxt2tb::kCategory, category), 0);
    EXPECT_EQ(PutText(v, qxt2tb::kNote, note), 0);
    EXPECT_EQ(PutAmount(v, cents), 0);
    return Op(host::OP_INSERT, v);
  }

  // The put of CODE also copies the key into table 1's image, so the read finds both rows by the
  // typed key.
  int16_t ReadCode(ViewInstance* v, const std::string& code) {
    EXPECT_EQ(PutText(v, qxt2tb::kCode, code), 0);
    return Op(host::OP_READ, v);
  }

  int16_t TransLevel() {
    // Stays -1 if the query fails. The tests expect 0 after every operation, meaning no
    // transaction is left open.
    int16_t level = -1;
    EXPECT_EQ(host::lnkGetTransLevel(link_, &level), 0);
    return level;
  }
};

// --- identification ------------------------------------------------------------------

TEST_F(TwoTableTest, IdentifyCountsAndNamesBothTables) {
  host::RotoRequest r{};
  // ID_TABLE_COUNT answers through lpArg1, with no instance needed.
  r.op = host::ID_TABLE_COUNT;
  uint16_t count = 0;
  r.lpArg1 = &count;
  ASSERT_EQ(Identify(&r), 0);
  EXPECT_EQ(count, 2);

  struct Case {
    int32_t size;
    int16_t status;
    std::string written;
  };
  // Names are 8 bytes each, padded with spaces. Sizes below 16 answer VIEW_BAD_SIZE yet still
  // write every whole name that fits: 7 writes nothing, while 8 and 12 write the first name. Sizes
  // 16 and 20 write both names and nothing past byte 16.
  const Case cases[] = {
      {7, host::VIEW_BAD_SIZE, ""},          {8, host::VIEW_BAD_SIZE, "QXT2A   "},
      {12, host::VIEW_BAD_SIZE, "QXT2A   "}, {16, 0, "QXT2A   QXT2B   "},
      {20, 0, "QXT2A   QXT2B   "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    char buf[24];
    // The '#' fill shows that the byte right after the written names was left alone.
    std::memset(buf, '#', sizeof buf);
    host::RotoRequest n{};
    n.op = host::ID_TABLE_NAMES;
    n.lParam = reinterpret_cast<intptr_t>(buf);
    n.lField = c.size;
    EXPECT_EQ(Identify(&n), c.status);
    EXPECT_EQ(std::string(buf, c.written.size()), c.written);
    EXPECT_EQ(buf[c.written.size()], '#');
  }
}

// --- create, drop and open ----------------------------------------------------------------

TEST_F(TwoTableTest, CreateMakesBothTablesAndItsHookWritesBoth) {
  // Create leaves a DEFAULT record in both tables, and its create hook writes "Predefined" into
  // table 1's note.
  ASSERT_EQ(Create(), 0);
  EXPECT_EQ(CodesOf(qxt2tb::kTableA), Codes{"DEFAULT"});
  EXPECT_EQ(CodesOf(qxt2tb::kTableB), Codes{"DEFAULT"});
  EXPECT_EQ(StoredText(qxt2tb::kTableB, "DEFAULT", qxt2tb::kOffBNote, 20), "Predefined");

  // One drop through the view removes both stored tables.
  EXPECT_EQ(TableOp(host::OP_DROP, session_, link_), 0);
  EXPECT_FALSE(TableExists(qxt2tb::kTableA));
  EXPECT_FALSE(TableExists(qxt2tb::kTableB));
}

TEST_F(TwoTableTest, FailingCreateLeavesNoTableItMade) {
  // The second table is already there: the first one is dropped again,
  // the one that was there before stays.
  const TableDef& b = qxt2tb::kView.tables[qxt2tb::kTableB];
  // Table B made in advance makes the create fail on its second table.
  ASSERT_EQ(host::tblCreate(link_, b.spec, b.fields, b.keySpec), 0);
  EXPECT_NE(Create(), 0);
  EXPECT_FALSE(TableExists(qxt2tb::kTableA));
  EXPECT_TRUE(TableExists(qxt2tb::kTableB));
  ASSERT_EQ(host::tblDrop(link_, b.spec), 0);

  // The after-create hook fails after writing both tables: both go.
  host::SessionId failing = NewSession(qxt2tb::kFailUser);
  // The failing user's session makes the after-create hook fail after it has written both tables.
  EXPECT_NE(TableOp(host::OP_CREATE, failing, link_), 0);
  EXPECT_FALSE(TableExists(qxt2tb::kTableA));
  EXPECT_FALSE(TableExists(qxt2tb::kTableB));
}

TEST_F(TwoTableTest, OpenAcceptsALargerFirstTableButOnlyTheExactSecond) {
  // Each case makes both stored tables through the host, one of them with
  // a layout other than the definition's, then opens the view.
  enum Change { kAsDefined, kExtraField, kExtraKey, kLastFieldMissing };
  struct Case {
    int table;  // the table made differently
    Change change;
    int16_t status;
  };
  // Table A may be larger than defined, with an extra field or an extra key, but not smaller.
  // Table B must match exactly. Each mismatch answers VIEW_TABLE_SMALLER with exactly one posted
  // message.
  const Case cases[] = {
      {qxt2tb::kTableA, kAsDefined, 0},
      {qxt2tb::kTableA, kExtraField, 0},
      {qxt2tb::kTableA, kExtraKey, 0},
      {qxt2tb::kTableA, kLastFieldMissing, host::VIEW_TABLE_SMALLER},
      {qxt2tb::kTableB, kExtraField, host::VIEW_TABLE_SMALLER},
      {qxt2tb::kTableB, kExtraKey, host::VIEW_TABLE_SMALLER},
      {qxt2tb::kTableB, kLastFieldMissing, host::VIEW_TABLE_SMALLER},
  };
  // A 4-byte text field named EXTRA; its offset is set below to the old record end, so it is
  // appended.
  const host::FieldEntry extra = {
      {'E', 'X', 'T', 'R', 'A', ' ', ' ', ' ', ' ', ' '}, 0, 4, host::kTypeText, 0};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.table) + "/" + std::to_string(c.change));
    for (int t : {qxt2tb::kTableA, qxt2tb::kTableB}) {
      const TableDef& def = qxt2tb::kView.tables[t];
      host::TableSpec spec = *def.spec;
      // Per-case copies of the definition's fields and key words, so each case changes only the
      // table it names.
      std::vector<host::FieldEntry> fields(def.fields, def.fields + spec.fieldCount);
      std::vector<uint16_t> keys(def.keySpec, def.keySpec + def.keySpecWords);
      if (t == c.table && c.change == kExtraField) {
        fields.push_back(extra);
        fields.back().offset = spec.recordLength;
        spec.recordLength = static_cast<uint16_t>(spec.recordLength + extra.wLength);
      } else if (t == c.table && c.change == kExtraKey) {
        // One-segment keys take three words here, which is also why keys.resize(3) below keeps
        // just key 0.
        keys.insert(keys.end(), {host::kKeyDuplicates, 1, 5});  // on the field after the stamp
        ++spec.keyCount;
      } else if (t == c.table && c.change == kLastFieldMissing) {
        // The record shrinks by the last field's size, which assumes that field lies at the end of
        // the record.
        spec.recordLength = static_cast<uint16_t>(spec.recordLength - fields.back().wLength);
        fields.pop_back();
        if (t == qxt2tb::kTableA) {  // key 1 named the field: only key 0 stays
          keys.resize(3);
          spec.keyCount = 1;
        }
      }
      // The field count is always recomputed from the vector, whichever change was made.
      spec.fieldCount = static_cast<uint16_t>(fields.size());
      ASSERT_EQ(host::tblCreate(link_, &spec, fields.data(), keys.data()), 0);
    }
    // Cleared so that the single message expected on failure is the open's own report.
    host::msgClear(session_);
    int16_t status = -1;
    ViewInstance* v = OpenOn(session_, link_, &status);
    EXPECT_EQ(status, c.status);
    // An instance comes back only when the status is 0.
    EXPECT_EQ(v != nullptr, c.status == 0);
    EXPECT_EQ(host::msgCount(session_), c.status == 0 ? 0 : 1);
    if (v != nullptr) {
      // A record written through the view reads back whole.
      EXPECT_EQ(Insert(v, "N1", "Opened", "X", "both tables"), 0);
      EXPECT_EQ(ReadCode(v, "N1"), 0);
      EXPECT_EQ(GetText(v, qxt2tb::kNote, 20), "both tables");
      EXPECT_EQ(Close(v), 0);
    }
    // Dropped after each case so the next case's tblCreate calls start with no tables.
    ASSERT_EQ(TableOp(host::OP_DROP, session_, link_), 0);
  }
}

TEST_F(TwoTableTest, HandlesAnswersBothTables) {
  ASSERT_EQ(Create(), 0);
  ViewInstance* v = Open();
  // Three slots for two tables: the third keeps its 0xEEEE sentinel, showing only two handles are
  // written.
  uint16_t handles[3] = {0, 0, 0xEEEE};
  host::RotoRequest r{};
  r.op = host::OP_HANDLES;
  r.lpv = v;
  r.lParam = 3;
  r.lpArg1 = handles;
  EXPECT_EQ(Roto(&r), 0);
  EXPECT_NE(handles[0], 0);
  EXPECT_NE(handles[1], 0);
  EXPECT_NE(handles[0], handles[1]);
  EXPECT_EQ(handles[2], 0xEEEE);
  EXPECT_EQ(Close(v), 0);
}

TEST_F(TwoTableTest, ComposeAndInstanceInfoAnswerAsAViewWithoutDetail) {
  ASSERT_EQ(Create(), 0);
  ViewInstance* v = Open();
  host::RotoRequest c{};
  c.op = host::OP_COMPOSE;
  c.lpv = v;
  EXPECT_EQ(Roto(&c), 0);

  // Preset to -1 so any entry the call does not write stays visible.
  int32_t words[4] = {-1, -1, -1, -1};
  int32_t count = -1;
  host::RotoRequest i{};
  i.op = host::OP_INSTANCE_INFO;
  i.lpv = v;
  i.lpArg1 = words;
  i.lpArg2 = &count;
  EXPECT_EQ(Roto(&i), 0);
  // words[1] still -1 shows only one word was written, matching count.
  EXPECT_EQ(words[0], 1);  // key 0 has one segment; no header flag
  EXPECT_EQ(count, 1);
  EXPECT_EQ(words[1], -1);

  uint16_t composites = 0xFFFF;
  host::RotoRequest l{};
  l.op = host::OP_COMPOSITES;
  l.lpArg2 = &composites;
  EXPECT_EQ(Roto(&l), 0);
  EXPECT_EQ(composites, 0);
  EXPECT_EQ(Close(v), 0);
}

// --- record operations -----------------------------------------------------------------

TEST_F(TwoTableTest, InsertReadUpdateDeleteKeepBothTablesInStep) {
  ASSERT_EQ(Create(), 0);
  ViewInstance* v = Open();
  // 12345 cents is 123.45, read back below through another instance.
  ASSERT_EQ(Insert(v, "A1", "First record", "X", "first note", 12345), 0);
  EXPECT_EQ(StoredText(qxt2tb::kTableA, "A1", qxt2tb::kOffADescr, 30), "First record");
  EXPECT_EQ(StoredText(qxt2tb::kTableB, "A1", qxt2tb::kOffBNote, 20), "first note");

  // A second instance has an empty image, so its read must fetch both stored rows.
  ViewInstance* w = Open();
  ASSERT_EQ(ReadCode(w, "A1"), 0);
  EXPECT_EQ(GetText(w, qxt2tb::kDescr, 30), "First record");
  EXPECT_EQ(GetText(w, qxt2tb::kNote, 20), "first note");
  EXPECT_EQ(GetAmount(w), 12345);

  ASSERT_EQ(PutText(w, qxt2tb::kDescr, "Changed record"), 0);
  ASSERT_EQ(PutText(w, qxt2tb::kNote, "changed note"), 0);
  ASSERT_EQ(Op(host::OP_UPDATE, w), 0);
  EXPECT_EQ(StoredText(qxt2tb::kTableA, "A1", qxt2tb::kOffADescr, 30), "Changed record");
  EXPECT_EQ(StoredText(qxt2tb::kTableB, "A1", qxt2tb::kOffBNote, 20), "changed note");

  // The delete through w removes both rows, leaving DEFAULT in each table. Level 0 shows the
  // record operation's transaction was closed.
  ASSERT_EQ(Op(host::OP_DELETE, w), 0);
  EXPECT_EQ(CodesOf(qxt2tb::kTableA), Codes{"DEFAULT"});
  EXPECT_EQ(CodesOf(qxt2tb::kTableB), Codes{"DEFAULT"});
  EXPECT_EQ(TransLevel(), 0);
  EXPECT_EQ(Close(w), 0);
  EXPECT_EQ(Close(v), 0);
}

TEST_F(TwoTableTest, AFailureOnTheSecondTableUndoesTheFirst) {
  ASSERT_EQ(Create(), 0);
  ViewInstance* v = Open();

  // Insert: a stray second row takes the key.
  RawInsert(qxt2tb::kTableB, "STRAY");
  // Table A's insert succeeds, then table B's meets the stray key. The status comes back unmapped
  // with one report, and table A's row is rolled back.
  host::msgClear(session_);
  EXPECT_EQ(Insert(v, "STRAY", "Never half saved", "X", "note"), host::DB_KEY_EXISTS);
  EXPECT_EQ(host::msgCount(session_), 1);
  EXPECT_EQ(CodesOf(qxt2tb::kTableA), Codes{"DEFAULT"});
  EXPECT_EQ(TransLevel(), 0);
  // The image is kept: once the stray row is gone the same insert succeeds.
  RawDelete(qxt2tb::kTableB, "STRAY");
  // The image was kept after the failure, so the same insert with no new puts succeeds.
  EXPECT_EQ(Op(host::OP_INSERT, v), 0);
  EXPECT_EQ(StoredText(qxt2tb::kTableB, "STRAY", qxt2tb::kOffBNote, 20), "note");

  // Update: the second row vanished behind the view's back.
  RawDelete(qxt2tb::kTableB, "STRAY");
  ASSERT_EQ(PutText(v, qxt2tb::kDescr, "Changed"), 0);
  host::msgClear(session_);
  // Table B has no row to update, so the DB_NOT_FOUND rolls back table A's update and the stored
  // description keeps its old text.
  EXPECT_EQ(Op(host::OP_UPDATE, v), host::DB_NOT_FOUND);
  EXPECT_EQ(host::msgCount(session_), 1);
  EXPECT_EQ(StoredText(qxt2tb::kTableA, "STRAY", qxt2tb::kOffADescr, 30), "Never half saved");
  EXPECT_EQ(TransLevel(), 0);
  EXPECT_EQ(Close(v), 0);
}

TEST_F(TwoTableTest, AMissingSecondRowIsADatabaseErrorYetTheRecordCanBeDeleted) {
  ASSERT_EQ(Create(), 0);
  // A row in table A only, with no partner row in table B.
  RawInsert(qxt2tb::kTableA, "LONELY");
  ViewInstance* v = Open();

  // A read of a record that is not there at all reports nothing.
  host::msgClear(session_);
  // A miss on table 0 is a plain not-found and is not reported; only a miss on table 1 is
  // reported.
  EXPECT_EQ(ReadCode(v, "NOSUCH"), host::DB_NOT_FOUND);
  EXPECT_EQ(host::msgCount(session_), 0);
  // One without its second row names itself as a record that cannot be
  // read.
  EXPECT_EQ(ReadCode(v, "LONELY"), host::DB_NOT_FOUND);
  const std::vector<host::Message> posted = host::msgAll(session_);
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].text,
            "Company SAMLTD, view QX9985, record LONELY: the record is refused (its row in table "
            "QXT2B does not exist)");
  EXPECT_TRUE(NamesMissingRow(posted[0].text));
  host::msgClear(session_);

  // A browse meets it as an error too.
  ASSERT_EQ(Browse(v, nullptr), 0);
  EXPECT_EQ(Op(host::OP_FETCH, v), 0);  // DEFAULT
  EXPECT_EQ(GetText(v, qxt2tb::kCode, 8), "DEFAULT");
  // DEFAULT sorts before LONELY, so the second fetch meets the orphan. It fails with one report
  // and leaves DEFAULT's image in place.
  EXPECT_EQ(Op(host::OP_FETCH, v), host::DB_NOT_FOUND);
  EXPECT_EQ(GetText(v, qxt2tb::kCode, 8), "DEFAULT");  // the image was kept
  EXPECT_EQ(host::msgAll(session_).size(), 1u);
  // The walk is past it.
  EXPECT_EQ(Op(host::OP_FETCH, v), host::VIEW_END);

  // The damaged record can still be deleted.
  ASSERT_EQ(PutText(v, qxt2tb::kCode, "LONELY"), 0);
  // The delete succeeds because a missing second row is no error for a delete.
  EXPECT_EQ(Op(host::OP_DELETE, v), 0);
  EXPECT_EQ(CodesOf(qxt2tb::kTableA), Codes{"DEFAULT"});
  EXPECT_EQ(Close(v), 0);
}

TEST_F(TwoTableTest, AllocationFailuresLeaveBothTablesInStepAndNothingBehind) {
  ASSERT_EQ(Create(), 0);
  // Each pass sets the host's allocation failure point to n and runs open, insert and filter
  // delete, ignoring their statuses. Afterwards the live allocation count must be back at
  // baseline, both tables must hold the same codes and no transaction may be open.
  const int64_t baseline = host::memLiveCount();
  int refused = 0, opened = 0;
  for (int64_t n = 1; n <= 40; ++n) {
    SCOPED_TRACE(n);
    host::memFailAt(n);
    int16_t status = 0;
    ViewInstance* v = OpenOn(session_, link_, &status);
    if (v != nullptr) {
      const std::string code = "M" + std::to_string(n);
      PutText(v, qxt2tb::kCode, code);
      PutText(v, qxt2tb::kCategory, "X");
      PutText(v, qxt2tb::kNote, "fault " + std::to_string(n));
      Op(host::OP_INSERT, v);
      FilterDelete(v, "CATEGORY = \"X\"", 0);
      // Cleared before Close so the close runs without an injected failure.
      host::memFailAt(0);
      EXPECT_EQ(Close(v), 0);
      ++opened;
    } else {
      EXPECT_NE(status, 0);
      ++refused;
    }
    host::memFailAt(0);
    EXPECT_EQ(host::memLiveCount(), baseline);
    EXPECT_EQ(CodesOf(qxt2tb::kTableA), CodesOf(qxt2tb::kTableB));
    EXPECT_EQ(TransLevel(), 0);
  }
  // Both counters must be positive, so the 40 points reach failures inside the open and after it.
  EXPECT_GT(refused, 0);
  EXPECT_GT(opened, 0);
}

TEST_F(TwoTableTest, PutOfTheKeyReachesTheSecondRecordAtOnce) {
  ASSERT_EQ(Create(), 0);
  ViewInstance* v = Open();
  ASSERT_EQ(PutText(v, qxt2tb::kCode, "K9"), 0);
  // The key put alone already fills table 1's image at the CODE offset, before any record call.
  // The non-key put below leaves it unchanged.
  EXPECT_EQ(Trim(v->images[qxt2tb::kTableB] + qxt2tb::kOffBCode, 8), "K9");
  ASSERT_EQ(PutText(v, qxt2tb::kDescr, "Not a key"), 0);
  EXPECT_EQ(Trim(v->images[qxt2tb::kTableB] + qxt2tb::kOffBCode, 8), "K9");
  EXPECT_EQ(Close(v), 0);
}

TEST_F(TwoTableTest, DeleteAllEmptiesBothTables) {
  ASSERT_EQ(Create(), 0);
  ViewInstance* v = Open();
  ASSERT_EQ(Insert(v, "A1", "One", "X", "n1"), 0);
  // DEFAULT goes too: every row of both tables is gone.
  EXPECT_EQ(Op(host::OP_DELETE_ALL, v), 0);
  EXPECT_TRUE(CodesOf(qxt2tb::kTableA).empty());
  EXPECT_TRUE(CodesOf(qxt2tb::kTableB).empty());
  EXPECT_EQ(Close(v), 0);
}

TEST_F(TwoTableTest, DirtyAnswersTheRecordChangedFlag) {
  ASSERT_EQ(Create(), 0);
  ViewInstance* v = Open();
  EXPECT_EQ(Dirty(v), 0);
  ASSERT_EQ(PutText(v, qxt2tb::kNote, "edited"), 0);
  // The put marks the record changed; the insert below clears the mark.
  EXPECT_EQ(Dirty(v), 1);
  ASSERT_EQ(PutText(v, qxt2tb::kCode, "D1"), 0);
  ASSERT_EQ(Op(host::OP_INSERT, v), 0);
  EXPECT_EQ(Dirty(v), 0);
  EXPECT_EQ(Close(v), 0);
}

// --- browse and filter delete -------------------------------------------------------------

TEST_F(TwoTableTest, BrowseFillsTheSecondTableFieldsAndFiltersOnThem) {
  ASSERT_EQ(Create(), 0);
  ViewInstance* v = Open();
  // Inserted as C, A, B; each browse returns them in key order.
  ASSERT_EQ(Insert(v, "C", "Cee", "X", "note C", 300), 0);
  ASSERT_EQ(Insert(v, "A", "Ay", "Y", "note A", 100), 0);
  ASSERT_EQ(Insert(v, "B", "Bee", "X", "note B", 200), 0);

  struct Case {
    const char* filter;
    std::vector<std::string> codes;  // in key order, each with "note <code>"
  };
  // The filters name table 1's NOTE, a mix of AMOUNT and CATEGORY, and CODE with NOTE. In the
  // third case A is category Y, leaving B (2.00) and C (3.00).
  const Case cases[] = {
      {nullptr, {"A", "B", "C", "DEFAULT"}},
      {"NOTE = \"note B\"", {"B"}},
      {"AMOUNT >= 2.00 AND CATEGORY = \"X\"", {"B", "C"}},
      {"CODE < \"C\" AND NOTE != \"note A\"", {"B"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.filter ? c.filter : "(none)");
    ASSERT_EQ(Browse(v, c.filter), 0);
    std::vector<std::string> seen;
    // The walk stops at the first nonzero fetch status.
    while (Op(host::OP_FETCH, v) == 0) {
      const std::string code = GetText(v, qxt2tb::kCode, 8);
      seen.push_back(code);
      const std::string note = GetText(v, qxt2tb::kNote, 20);
      // Every note comes from table 1, so each fetch must have read the second row too.
      EXPECT_EQ(note, code == "DEFAULT" ? "Predefined" : "note " + code);
    }
    EXPECT_EQ(seen, c.codes);
  }
  EXPECT_EQ(Close(v), 0);
}

TEST_F(TwoTableTest, FilterDeleteLeavesNoOrphansInEitherTable) {
  struct Case {
    const char* filter;
    int32_t flags;
    int16_t status;
    Codes left;
  };
  const Codes all = {"A1", "A2", "A3", "DEFAULT"};
  // CATEGORY X matches A1 and A3, and NOTE n2 matches A2 only. Mode 2 refuses any filter not
  // limited to the key with FILTER_REFUSED and deletes nothing. No text and no browse deletes
  // DEFAULT as well.
  const Case cases[] = {
      // A filter on the shared key: one delete per table.
      {"CODE = \"A1\"", 0, 0, {"A2", "A3", "DEFAULT"}},
      {"CODE = \"A1\" OR CODE = \"A3\"", 2, 0, {"A2", "DEFAULT"}},
      // Another field of the first table: the second rows go too.
      {"CATEGORY = \"X\"", 0, 0, {"A2", "DEFAULT"}},
      {"CATEGORY = \"X\"", 6, 0, {"A2", "DEFAULT"}},
      {"CATEGORY = \"X\"", 4, 0, {"A2", "DEFAULT"}},
      {"CATEGORY = \"X\"", 2, host::FILTER_REFUSED, all},
      // A field of the second table: record by record, in every mode but
      // mode 2, which takes the key's filters only.
      {"NOTE = \"n2\"", 4, 0, {"A1", "A3", "DEFAULT"}},
      {"NOTE = \"n2\"", 0, 0, {"A1", "A3", "DEFAULT"}},
      {"NOTE = \"n2\"", 6, 0, {"A1", "A3", "DEFAULT"}},
      {"NOTE = \"n2\"", 2, host::FILTER_REFUSED, all},
      // No filter and no browse: everything.
      {nullptr, 0, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.filter ? c.filter : "(none)") + " flags " + std::to_string(c.flags));
    // Each case recreates the tables and drops them at the end, so every case starts from the same
    // four records.
    ASSERT_EQ(Create(), 0);
    ViewInstance* v = Open();
    ASSERT_EQ(Insert(v, "A1", "One", "X", "n1"), 0);
    ASSERT_EQ(Insert(v, "A2", "Two", "Y", "n2"), 0);
    ASSERT_EQ(Insert(v, "A3", "Three", "X", "n3"), 0);
    // Both tables are compared against the same set, so no orphan is left in either.
    EXPECT_EQ(FilterDelete(v, c.filter, c.flags), c.status);
    EXPECT_EQ(CodesOf(qxt2tb::kTableA), c.left);
    EXPECT_EQ(CodesOf(qxt2tb::kTableB), c.left);
    EXPECT_EQ(TransLevel(), 0);
    EXPECT_EQ(Close(v), 0);
    ASSERT_EQ(TableOp(host::OP_DROP, session_, link_), 0);
  }
}

TEST_F(TwoTableTest, FilterDeleteWithoutTextTakesTheBrowseFilter) {
  ASSERT_EQ(Create(), 0);
  ViewInstance* v = Open();
  ASSERT_EQ(Insert(v, "A1", "One", "X", "n1"), 0);
  ASSERT_EQ(Insert(v, "A2", "Two", "Y", "n2"), 0);
  ASSERT_EQ(Browse(v, "NOTE = \"n1\""), 0);
  // The fetch moves the browse past A1, yet the delete starts from the filter's first record and
  // still removes A1.
  ASSERT_EQ(Op(host::OP_FETCH, v), 0);  // a browse in progress does not matter
  // Null text takes the browse filter NOTE = "n1"; flags 4 picks mode 4.
  EXPECT_EQ(FilterDelete(v, nullptr, 4), 0);
  EXPECT_EQ(CodesOf(qxt2tb::kTableA), (Codes{"A2", "DEFAULT"}));
  EXPECT_EQ(CodesOf(qxt2tb::kTableB), (Codes{"A2", "DEFAULT"}));
  EXPECT_EQ(Close(v), 0);
}

}  // namespace
}  // namespace tmpl::testing
