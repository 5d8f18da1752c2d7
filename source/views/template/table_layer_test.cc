// The table layer through the record test view QX9940: table creation
// with the after-create hook in one transaction, drop, the size check at
// open, allocation failures of an open with tables, and the instance's
// nested transaction levels on its link.
#include "table_layer.h"

#include <cstring>
#include <vector>

#include "messages.h"
#include "records_testing.h"

namespace tmpl::testing {
namespace {

// Adds nothing to RecordTest. The tests use its helpers Create, Open, OpenOn and TableOp, and its
// members session_, link_ and baseline_.
class TableLayerTest : public RecordTest {};

TEST_F(TableLayerTest, CreateWritesThePredefinedRecordInOneTransaction) {
  ASSERT_EQ(Create(), 0);
  EXPECT_TRUE(TableExists(link_));
  // A level left open would show here as a nonzero level on the fixture's link.
  EXPECT_EQ(TransLevel(), 0) << "the create's transaction is ended";
  EXPECT_EQ(StoredDescr(qxtrec::kDefaultCode), "Predefined record");
  EXPECT_EQ(host::memLiveCount(), baseline_) << "the hook's instance is closed";

  // The record went through the view's insert: defaults and audit stamp.
  ViewInstance* v = Open();
  ASSERT_NE(v, nullptr);
  ASSERT_EQ(ReadCode(v, qxtrec::kDefaultCode), 0);
  int16_t active = 0;
  ASSERT_EQ(Get(v, qxtrec::kSwactv, &active, sizeof active), 0);
  EXPECT_EQ(active, 1);
  EXPECT_EQ(GetText(v, qxtrec::kLastMnBy, 12), "TESTER      ");
  EXPECT_EQ(ImageDate(v, qxtrec::kOffDateLastMn), 20250115);
  EXPECT_EQ(ImageDate(v, qxtrec::kOffAudtDate), 20250115);
  EXPECT_EQ(Close(v), 0);
}

TEST_F(TableLayerTest, FailingHookLeavesNoTable) {
  host::SessionId failing = NewSession(qxtrec::kFailUser);
  host::LinkId link = 0;
  // A company without tables yet: opened as its making.
  ASSERT_EQ(host::lnkOpen(failing, "SAMLTD", true, &link), 0);
  // The hook's refusal comes back as VIEW_REFUSED. fileAfterCreate then drops the tables whose
  // hook work was not committed, so neither link shows the table and the level is 0 after the
  // rollback.
  EXPECT_EQ(TableOp(host::OP_CREATE, failing, link), host::VIEW_REFUSED);
  EXPECT_FALSE(TableExists(link));
  EXPECT_FALSE(TableExists(link_));
  int16_t level = -1;
  ASSERT_EQ(host::lnkGetTransLevel(link, &level), 0);
  EXPECT_EQ(level, 0);
  EXPECT_EQ(host::memLiveCount(), baseline_);
  // Nothing is left in the way of a create that succeeds.
  EXPECT_EQ(Create(), 0);
  EXPECT_EQ(StoredDescr(qxtrec::kDefaultCode), "Predefined record");
}

// Every allocation of a create fails once in turn (the hook's instance):
// each failure answers 1080 and leaves neither a table nor a block behind.
TEST_F(TableLayerTest, EveryAllocationFailureOfACreateLeavesNoTable) {
  int failures = 0;
  // memFailAt(k) fails the k-th allocation. The loop stops at the first k that creates
  // successfully, so each failure point is tried once. The bound of 64 limits the loop.
  for (int k = 1; k < 64; ++k) {
    SCOPED_TRACE(k);
    host::memFailAt(k);
    const int16_t s = Create();
    // Reset before the checks so that the checks and the next Create do not hit the failure.
    host::memFailAt(0);
    if (s == 0) break;
    ++failures;
    EXPECT_EQ(s, host::VIEW_NO_MEMORY);
    EXPECT_FALSE(TableExists(link_));
    EXPECT_EQ(TransLevel(), 0);
    EXPECT_EQ(host::memLiveCount(), baseline_);
  }
  EXPECT_GE(failures, 3);
  EXPECT_EQ(StoredDescr(qxtrec::kDefaultCode), "Predefined record");
  EXPECT_EQ(host::memLiveCount(), baseline_);
}

TEST_F(TableLayerTest, CreateOfAnExistingTableKeepsIt) {
  ASSERT_EQ(Create(), 0);
  host::msgClear(session_);
  // In fileCreate the first tblCreate fails at i = 0, so DropTables(d, link, session, 0) drops
  // nothing and the existing table keeps its record. dbError is the single report.
  EXPECT_EQ(Create(), host::DB_TABLE_EXISTS);
  EXPECT_EQ(host::msgAll(session_).size(), 1u) << "reported once";
  EXPECT_TRUE(TableExists(link_)) << "a create that did not make the table drops nothing";
  EXPECT_EQ(StoredDescr(qxtrec::kDefaultCode), "Predefined record");
}

TEST_F(TableLayerTest, DropRemovesTheTableAndReportsAMissingOne) {
  ASSERT_EQ(Create(), 0);
  EXPECT_EQ(TableOp(host::OP_DROP, session_, link_), 0);
  EXPECT_FALSE(TableExists(link_));
  host::msgClear(session_);
  // DropTables reports the missing table once and returns it as the first failure.
  EXPECT_EQ(TableOp(host::OP_DROP, session_, link_), host::DB_TABLE_MISSING);
  EXPECT_EQ(host::msgAll(session_).size(), 1u);
}

// A QXTREC description with `extra` bytes of one more text field at the
// end (negative: the last field left out).
struct StoredShape {
  // Owns the field entries passed to tblCreate beside spec, which is a copy of the definition with
  // recordLength and fieldCount adjusted.
  std::vector<host::FieldEntry> fields;
  host::TableSpec spec;
};

StoredShape Shape(int extra) {
  const TableDef& t = qxtrec::kView.tables[0];
  StoredShape s;
  s.fields.assign(t.fields, t.fields + t.spec->fieldCount);
  s.spec = *t.spec;
  // Only the sign of extra matters when it is negative: exactly the last field is removed and
  // recordLength shrinks by its wLength.
  if (extra < 0) {
    s.spec.recordLength = static_cast<uint16_t>(s.spec.recordLength - s.fields.back().wLength);
    s.fields.pop_back();
  } else if (extra > 0) {
    host::FieldEntry f{};
    std::memcpy(f.name, "EXTRA     ", sizeof f.name);
    f.offset = s.spec.recordLength;
    f.wLength = static_cast<uint16_t>(extra);
    f.type = host::kTypeText;
    s.fields.push_back(f);
    s.spec.recordLength = static_cast<uint16_t>(s.spec.recordLength + extra);
  }
  s.spec.fieldCount = static_cast<uint16_t>(s.fields.size());
  return s;
}

TEST_F(TableLayerTest, OpenChecksTheStoredTableAgainstTheDefinition) {
  const struct {
    const char* what;
    int extra;  // bytes added to the stored record; negative: a field less
    bool created;
    int16_t status;
    uint32_t imageLength;
  } cases[] = {
      {"same", 0, true, 0, qxtrec::kRecordLength},
      {"larger", 6, true, 0, qxtrec::kRecordLength + 6u},
      {"lacks the last field", -1, true, host::VIEW_TABLE_SMALLER, 0},
      {"missing", 0, false, host::DB_TABLE_MISSING, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const TableDef& t = qxtrec::kView.tables[0];
    // Its status is ignored because the table may already be missing from the case before.
    host::tblDrop(link_, t.spec);
    if (c.created) {
      StoredShape s = Shape(c.extra);
      ASSERT_EQ(host::tblCreate(link_, &s.spec, s.fields.data(), t.keySpec), 0);
    }
    host::msgClear(session_);
    int16_t status = -1;
    ViewInstance* v = OpenOn(session_, link_, &status);
    // "larger" is accepted. "lacks the last field" fails TableFits on record length and field
    // count (VIEW_TABLE_SMALLER). "missing" fails at tblOpen (DB_TABLE_MISSING).
    EXPECT_EQ(status, c.status);
    if (c.status == 0) {
      ASSERT_NE(v, nullptr);
      // The stored record length sizes the first table's images and the read-ahead records, so
      // "larger" gives kRecordLength + 6 for both.
      EXPECT_EQ(v->imageLength[0], c.imageLength);
      EXPECT_EQ(v->readAheadRecordSize, c.imageLength);
      EXPECT_EQ(v->tableOpen[0], 1);
      EXPECT_EQ(Close(v), 0);
    } else {
      EXPECT_EQ(v, nullptr);
      ASSERT_EQ(host::msgAll(session_).size(), 1u) << "one database error report";
    }
    // Checked for every case, so a refused open must free what it allocated.
    EXPECT_EQ(host::memLiveCount(), baseline_);
  }
}

TEST_F(TableLayerTest, LargerStoredRecordKeepsItsExtensionBytes) {
  const TableDef& t = qxtrec::kView.tables[0];
  StoredShape s = Shape(6);
  ASSERT_EQ(host::tblCreate(link_, &s.spec, s.fields.data(), t.keySpec), 0);
  host::TableHandle h = 0;
  ASSERT_EQ(host::tblOpen(link_, &s.spec, 0, &h), 0);
  std::vector<unsigned char> rec(s.spec.recordLength, ' ');
  std::memcpy(rec.data(), "EXT", 3);
  // The extension bytes lie past the view's record, in the part only the larger stored table has.
  std::memcpy(rec.data() + qxtrec::kRecordLength, "ABCDEF", 6);
  ASSERT_EQ(host::tblInsert(link_, h, rec.data(), rec.size()), 0);

  ViewInstance* v = Open();
  ASSERT_NE(v, nullptr);
  ASSERT_EQ(ReadCode(v, "EXT"), 0);
  ASSERT_EQ(PutText(v, qxtrec::kDescr, "changed"), 0);
  ASSERT_EQ(Op(host::OP_UPDATE, v), 0);
  EXPECT_EQ(Close(v), 0);
  // Sets the key bytes of the buffer for the read by key 0.
  std::memcpy(rec.data(), "EXT     ", 8);
  ASSERT_EQ(host::tblRead(link_, h, 0, rec.data(), rec.size()), 0);
  // The view's update writes images[0] at the stored length, so bytes it has no field for survive
  // a read, change and update.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(rec.data()) + qxtrec::kRecordLength, 6), "ABCDEF")
      << "an update writes the whole stored record, extension bytes included";
  host::tblClose(link_, h);
}

// Every allocation of an open with a table fails once in turn: each failure
// answers 1080, frees what it took and leaves no table handle open.
TEST_F(TableLayerTest, EveryAllocationFailureOfAnOpenClosesItsTable) {
  ASSERT_EQ(Create(), 0);
  const host::TableSpec spec = *qxtrec::kView.tables[0].spec;
  host::TableHandle before = 0;
  // The handle of one plain open and close is recorded for the handle checks below.
  ASSERT_EQ(host::tblOpen(link_, &spec, 0, &before), 0);
  ASSERT_EQ(host::tblClose(link_, before), 0);
  // Taken again after Create and that open, so each failed open is compared with this state alone.
  baseline_ = host::memLiveCount();
  int failures = 0;
  for (int k = 1; k < 64; ++k) {
    SCOPED_TRACE(k);
    host::msgClear(session_);
    host::memFailAt(k);
    int16_t status = -1;
    // Open flag 0x40 selects read-ahead mode, so the read-ahead buffer is among the allocations
    // that fail in turn.
    ViewInstance* v = OpenOn(session_, link_, &status, 0x40);
    host::memFailAt(0);
    if (status == 0) {
      EXPECT_EQ(Close(v), 0);
      EXPECT_EQ(host::memLiveCount(), baseline_);
      break;
    }
    ++failures;
    EXPECT_EQ(status, host::VIEW_NO_MEMORY);
    EXPECT_EQ(v, nullptr);
    EXPECT_EQ(host::memLiveCount(), baseline_);
    EXPECT_EQ(host::msgAll(session_).size(), 1u);
  }
  EXPECT_GE(failures, 4) << "instance, images and read-ahead buffer each failed once";
  host::TableHandle after = 0;
  ASSERT_EQ(host::tblOpen(link_, &spec, 0, &after), 0);
  // Each failed open took a handle before its allocation failed, so the next handle lies beyond
  // before + failures.
  EXPECT_GT(after, before + failures) << "every failed open had opened its table";
  // Every handle between them must be closed again, which tblInfo shows by answering
  // HOST_BAD_HANDLE.
  for (host::TableHandle h = before + 1; h < after; ++h) {
    host::TableInfo info{};
    EXPECT_EQ(host::tblInfo(link_, h, &info), host::HOST_BAD_HANDLE) << "handle " << h;
  }
  host::tblClose(link_, after);
}

TEST_F(TableLayerTest, TenNestedLevelsThenTooDeepAndNoneLeft) {
  ASSERT_EQ(Create(), 0);
  ViewInstance* v = Open();
  ASSERT_NE(v, nullptr);
  for (int i = 1; i <= kMaxTransLevels; ++i) {
    ASSERT_EQ(fileTransBegin(v), 0) << i;
    EXPECT_EQ(v->transIds, i);
    // The link's level equals the instance's count because no other level was open on the link.
    EXPECT_EQ(v->call.transLevel, i);
  }
  host::msgClear(session_);
  // fileTransBegin refuses before calling the host's begin, so the count and the link's level stay
  // at kMaxTransLevels, with one report.
  EXPECT_EQ(fileTransBegin(v), host::TRANS_TOO_DEEP);
  EXPECT_EQ(v->transIds, kMaxTransLevels);
  EXPECT_EQ(TransLevel(), kMaxTransLevels) << "nothing begun";
  EXPECT_EQ(host::msgAll(session_).size(), 1u);
  for (int i = kMaxTransLevels - 1; i >= 0; --i) {
    ASSERT_EQ(fileTransCommit(v), 0);
    EXPECT_EQ(v->transIds, i);
  }
  EXPECT_EQ(TransLevel(), 0);
  host::msgClear(session_);
  // Each of these calls answers TRANS_NONE with its own report, hence the two messages counted
  // below.
  EXPECT_EQ(fileTransCommit(v), host::TRANS_NONE);
  EXPECT_EQ(fileTransRollback(v), host::TRANS_NONE);
  EXPECT_EQ(v->transIds, 0);
  EXPECT_EQ(host::msgAll(session_).size(), 2u);
  EXPECT_EQ(Close(v), 0);
}

TEST_F(TableLayerTest, RefusedCommitEndsEveryLevelOfTheInstance) {
  ASSERT_EQ(Create(), 0);
  ViewInstance* v = Open();
  ASSERT_NE(v, nullptr);
  ASSERT_EQ(fileTransBegin(v), 0);
  ASSERT_EQ(fileTransBegin(v), 0);
  // A write that fails inside the transaction: the link refuses the commit.
  EXPECT_NE(host::sqlExecute(link_, "INSERT INTO QXTREC (CODE) VALUES ('DEFAULT')"), 0);
  // EndLevel sets transIds to 0 on the refusal and re-reads the link's level, which is 0. The
  // rollback that follows finds no level and answers TRANS_NONE.
  EXPECT_EQ(fileTransCommit(v), host::DB_REFUSED);
  EXPECT_EQ(v->transIds, 0);
  EXPECT_EQ(TransLevel(), 0) << "the host left nothing open";
  EXPECT_EQ(fileTransRollback(v), host::TRANS_NONE);
  // The predefined record is still stored after the refused commit.
  EXPECT_EQ(StoredDescr(qxtrec::kDefaultCode), "Predefined record");
  EXPECT_EQ(Close(v), 0);
}

// Two instances on one link share its transaction: the outer level of one
// decides about the writes of the other.
TEST_F(TableLayerTest, InstancesOnOneLinkNestInOneTransaction) {
  ASSERT_EQ(Create(), 0);
  ViewInstance* outer = Open();
  ViewInstance* inner = Open();
  ASSERT_NE(outer, nullptr);
  ASSERT_NE(inner, nullptr);
  for (bool commit : {false, true}) {
    SCOPED_TRACE(commit);
    const std::string code = commit ? "KEPT" : "UNDONE";
    ASSERT_EQ(fileTransBegin(outer), 0);
    // The insert opens and ends its own level inside the outer one, leaving the link at level 1
    // and inner without levels.
    ASSERT_EQ(InsertRecord(inner, code, "inside"), 0);
    EXPECT_EQ(TransLevel(), 1) << "the insert ended only its own level";
    EXPECT_EQ(inner->transIds, 0);
    ASSERT_EQ(commit ? fileTransCommit(outer) : fileTransRollback(outer), 0);
    EXPECT_EQ(TransLevel(), 0);
    // The rollback pass undoes the inner insert, so "UNDONE" is not found. The commit pass keeps
    // "KEPT".
    EXPECT_EQ(StoredDescr(code), commit ? "inside" : "");
  }
  EXPECT_EQ(Close(inner), 0);
  EXPECT_EQ(Close(outer), 0);
}

}  // namespace
}  // namespace tmpl::testing
