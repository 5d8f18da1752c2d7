// Record operations through the record test view QX9940: the round trip
// of insert, read, update and delete with their notifications, a duplicate
// key, a missing record, existence, delete all, a vetoed delete, a write
// whose commit the link refuses, and the entity-tag check of an update or
// a delete, in a fetch loop too.
#include "records.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "messages.h"
#include "records_testing.h"
#include "testing.h"

namespace tmpl::testing {
namespace {

class RecordsTest : public RecordTest {
 protected:
  void SetUp() override {
    RecordTest::SetUp();
    ASSERT_EQ(Create(), 0);
    baseline_ = host::memLiveCount();
  }
};

TEST_F(RecordsTest, InsertReadUpdateDeleteRoundTrip) {
  ViewInstance* v = Open();
  ASSERT_NE(v, nullptr);
  std::vector<Seen> seen;
  ASSERT_EQ(Subscribe(v, &seen), 0);

  unsigned char amount[10], date[5];
  ASSERT_EQ(host::decFromText(amount, sizeof amount, 2, "-12345.67"), 0);
  ASSERT_EQ(host::datePack(date, 20240229), 0);
  const int32_t count = -70000;
  ASSERT_EQ(PutText(v, qxtrec::kCode, "A1"), 0);
  ASSERT_EQ(PutText(v, qxtrec::kDescr, "First record"), 0);
  ASSERT_EQ(Put(v, qxtrec::kAmount, amount, sizeof amount), 0);
  ASSERT_EQ(PutText(v, qxtrec::kCategory, "CAT1"), 0);
  ASSERT_EQ(Put(v, qxtrec::kCount, &count, sizeof count), 0);
  ASSERT_EQ(Put(v, qxtrec::kStartDate, date, sizeof date), 0);
  seen.clear();
  ASSERT_EQ(Op(host::OP_INSERT, v), 0);
  EXPECT_EQ(v->located, 1);
  EXPECT_EQ(v->locked, 1);
  EXPECT_EQ(v->recordChanged, 0);
  EXPECT_EQ(v->attribs[qxtrec::kDescr] & kAttrChanged, 0u);
  EXPECT_NE(std::find(seen.begin(), seen.end(), Seen{host::RECORD_WRITTEN, host::OP_INSERT}),
            seen.end());
  EXPECT_EQ(TransLevel(), 0);

  // A second instance reads every field back.
  ViewInstance* w = Open();
  ASSERT_NE(w, nullptr);
  std::vector<Seen> seenW;
  ASSERT_EQ(Subscribe(w, &seenW), 0);
  ASSERT_EQ(PutText(w, qxtrec::kCode, "A1"), 0);
  seenW.clear();
  ASSERT_EQ(Op(host::OP_READ, w), 0);
  ASSERT_FALSE(seenW.empty());
  EXPECT_EQ(seenW.front(), (Seen{host::RECORD_RETRIEVED, host::OP_READ}));
  EXPECT_EQ(w->located, 1);
  EXPECT_EQ(GetText(w, qxtrec::kDescr, 12), "First record");
  unsigned char back[10];
  ASSERT_EQ(Get(w, qxtrec::kAmount, back, sizeof back), 0);
  EXPECT_EQ(host::decCompare(back, 10, 2, amount, 10, 2), 0);
  int32_t countBack = 0;
  ASSERT_EQ(Get(w, qxtrec::kCount, &countBack, sizeof countBack), 0);
  EXPECT_EQ(countBack, count);
  EXPECT_EQ(ImageDate(w, qxtrec::kOffStartDate), 20240229);
  EXPECT_EQ(GetText(w, qxtrec::kCategory, 4), "CAT1");

  // Update through the reader, delete through the writer (re-positioned).
  ASSERT_EQ(PutText(w, qxtrec::kDescr, "Changed"), 0);
  seenW.clear();
  ASSERT_EQ(Op(host::OP_UPDATE, w), 0);
  EXPECT_EQ(seenW.front(), (Seen{host::RECORD_WRITTEN, host::OP_UPDATE}));
  EXPECT_EQ(StoredDescr("A1"), "Changed");
  EXPECT_EQ(w->recordChanged, 0);

  ASSERT_EQ(ReadCode(v, "A1"), 0);
  seen.clear();
  ASSERT_EQ(Op(host::OP_DELETE, v), 0);
  const std::vector<Seen> deleting = {{host::RECORD_DELETING, host::OP_DELETE},
                                      {host::RECORD_DELETED, host::OP_DELETE}};
  ASSERT_GE(seen.size(), 2u);
  EXPECT_EQ(std::vector<Seen>(seen.begin(), seen.begin() + 2), deleting);
  EXPECT_EQ(v->located, 0);
  EXPECT_EQ(StoredDescr("A1"), "");
  EXPECT_EQ(TransLevel(), 0);
  EXPECT_EQ(Close(w), 0);
  EXPECT_EQ(Close(v), 0);
  EXPECT_EQ(host::memLiveCount(), baseline_);
}

TEST_F(RecordsTest, DuplicateKeyRollsBackAndTheInsertCanBeRetried) {
  ViewInstance* v = Open();
  ASSERT_NE(v, nullptr);
  std::vector<Seen> seen;
  ASSERT_EQ(Subscribe(v, &seen), 0);
  ASSERT_EQ(PutText(v, qxtrec::kCode, qxtrec::kDefaultCode), 0);
  ASSERT_EQ(PutText(v, qxtrec::kDescr, "Second default"), 0);
  const std::vector<uint8_t> stampBefore(v->images[0] + qxtrec::kOffAudtDate,
                                         v->images[0] + qxtrec::kOffDescr);
  seen.clear();
  host::msgClear(session_);
  EXPECT_EQ(Op(host::OP_INSERT, v), host::DB_KEY_EXISTS);
  EXPECT_EQ(host::msgAll(session_).size(), 1u) << "reported once";
  for (const Seen& s : seen) EXPECT_NE(s.reason, host::RECORD_WRITTEN);
  EXPECT_EQ(TransLevel(), 0);
  EXPECT_EQ(v->located, 0);
  EXPECT_EQ(
      std::vector<uint8_t>(v->images[0] + qxtrec::kOffAudtDate, v->images[0] + qxtrec::kOffDescr),
      stampBefore)
      << "the image is left as the caller made it";
  EXPECT_EQ(StoredDescr(qxtrec::kDefaultCode), "Predefined record");

  ASSERT_EQ(PutText(v, qxtrec::kCode, "OTHER"), 0);
  EXPECT_EQ(Op(host::OP_INSERT, v), 0);
  EXPECT_EQ(StoredDescr("OTHER"), "Second default");
  EXPECT_EQ(Close(v), 0);
}

TEST_F(RecordsTest, MissingRecordLeavesTheImageAndItsMarks) {
  ViewInstance* v = Open();
  ASSERT_NE(v, nullptr);
  ASSERT_EQ(ReadCode(v, qxtrec::kDefaultCode), 0);
  ASSERT_EQ(PutText(v, qxtrec::kDescr, "Edited"), 0);
  ASSERT_EQ(PutText(v, qxtrec::kCode, "NOSUCH"), 0);
  std::vector<Seen> seen;
  ASSERT_EQ(Subscribe(v, &seen), 0);
  host::msgClear(session_);
  EXPECT_EQ(Op(host::OP_READ, v), host::DB_NOT_FOUND);
  EXPECT_EQ(Op(host::OP_READ_LOCK, v), host::DB_NOT_FOUND);
  EXPECT_TRUE(host::msgAll(session_).empty()) << "not found is the caller's to report";
  EXPECT_EQ(v->located, 0);
  EXPECT_EQ(GetText(v, qxtrec::kDescr, 6), "Edited");
  EXPECT_NE(v->attribs[qxtrec::kDescr] & kAttrChanged, 0u);
  for (const Seen& s : seen) EXPECT_NE(s.reason, host::RECORD_RETRIEVED);

  int32_t exists = -1;
  EXPECT_EQ(Exists(v, &exists), 0);
  EXPECT_EQ(exists, 0);
  EXPECT_EQ(v->located, 0);
  ASSERT_EQ(PutText(v, qxtrec::kCode, qxtrec::kDefaultCode), 0);
  EXPECT_EQ(Exists(v, &exists), 0);
  EXPECT_EQ(exists, 1);
  EXPECT_EQ(v->located, 1);

  // Update and delete of a key that is not stored find nothing to write.
  ASSERT_EQ(PutText(v, qxtrec::kCode, "NOSUCH"), 0);
  EXPECT_EQ(Op(host::OP_UPDATE, v), host::DB_NOT_FOUND);
  EXPECT_EQ(Op(host::OP_DELETE, v), host::DB_NOT_FOUND);
  EXPECT_EQ(TransLevel(), 0);
  EXPECT_EQ(StoredDescr(qxtrec::kDefaultCode), "Predefined record");
  EXPECT_EQ(Close(v), 0);
}

TEST_F(RecordsTest, UpdateOfARecordPositionedByKeyOnly) {
  ViewInstance* v = Open();
  ASSERT_NE(v, nullptr);
  ASSERT_EQ(InsertRecord(v, "B1", "one"), 0);
  ASSERT_EQ(InsertRecord(v, "B2", "two"), 0);
  // A fresh instance of another user puts the key and writes without
  // reading first: the record is re-positioned by key and written.
  host::SessionId other = NewSession("OTHER");
  host::LinkId link = 0;
  ASSERT_EQ(host::lnkOpen(other, "SAMLTD", false, &link), 0);
  int16_t s = -1;
  ViewInstance* w = OpenOn(other, link, &s);
  ASSERT_EQ(s, 0);
  ASSERT_EQ(PutText(w, qxtrec::kCode, "B1"), 0);
  ASSERT_EQ(PutText(w, qxtrec::kDescr, "positioned"), 0);
  ASSERT_EQ(PutText(w, qxtrec::kCategory, "GEN"), 0);
  EXPECT_EQ(Op(host::OP_UPDATE, w), 0);
  EXPECT_EQ(StoredDescr("B1"), "positioned");
  // The instance that wrote B2 puts B1's key into B2's image: writing it
  // would overwrite B1 with B2's other fields (or, through the handle's
  // current record, rename B2). B1 carries another stamp than the image,
  // so the update is refused and both records stay as they are.
  ASSERT_EQ(PutText(v, qxtrec::kCode, "B1"), 0);
  ASSERT_EQ(PutText(v, qxtrec::kDescr, "again"), 0);
  EXPECT_EQ(Op(host::OP_UPDATE, v), host::VIEW_STALE_RECORD);
  EXPECT_EQ(StoredDescr("B2"), "two");
  EXPECT_EQ(StoredDescr("B1"), "positioned");
  EXPECT_EQ(TransLevel(), 0);
  EXPECT_EQ(Close(w), 0);
  EXPECT_EQ(Close(v), 0);
}

TEST_F(RecordsTest, DeleteAllEmptiesTheTableAndKeepsTheImage) {
  ViewInstance* v = Open();
  ASSERT_NE(v, nullptr);
  for (const char* code : {"C1", "C2", "C3"}) ASSERT_EQ(InsertRecord(v, code, code), 0);
  std::vector<Seen> seen;
  ASSERT_EQ(Subscribe(v, &seen), 0);
  EXPECT_EQ(Op(host::OP_DELETE_ALL, v), 0);
  const std::vector<Seen> expected = {{host::RECORD_DELETING, host::OP_DELETE_ALL},
                                      {host::RECORD_DELETED, host::OP_DELETE_ALL}};
  ASSERT_GE(seen.size(), 2u);
  EXPECT_EQ(std::vector<Seen>(seen.begin(), seen.begin() + 2), expected);
  for (const char* code : {"C1", "C2", "C3", qxtrec::kDefaultCode})
    EXPECT_EQ(StoredDescr(code), "") << code;
  EXPECT_EQ(GetText(v, qxtrec::kCode, 2), "C3");
  EXPECT_EQ(v->located, 0);
  EXPECT_EQ(TransLevel(), 0);
  EXPECT_EQ(Close(v), 0);
}

TEST_F(RecordsTest, SubscriberErrorStopsAWriteInsideItsTransaction) {
  ViewInstance* v = Open();
  ASSERT_NE(v, nullptr);
  std::vector<Seen> seen;
  ASSERT_EQ(Subscribe(v, &seen), 0);
  ASSERT_EQ(ReadCode(v, qxtrec::kDefaultCode), 0);
  const struct {
    int32_t reason;
    int32_t op;
  } cases[] = {
      {host::RECORD_DELETING, host::OP_DELETE},
      {host::RECORD_DELETED, host::OP_DELETE},
      {host::RECORD_DELETING, host::OP_DELETE_ALL},
      {host::RECORD_WRITTEN, host::OP_UPDATE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason * 100000 + c.op);
    gAnswerReason = c.reason;
    gAnswerStatus = host::VIEW_REFUSED;
    ASSERT_EQ(PutText(v, qxtrec::kDescr, "vetoed"), 0);
    EXPECT_EQ(Op(c.op, v), host::VIEW_REFUSED);
    EXPECT_EQ(TransLevel(), 0);
    EXPECT_EQ(StoredDescr(qxtrec::kDefaultCode), "Predefined record") << "rolled back";
    gAnswerReason = -1;
  }
  // The image's stamp is still the stored one: the update goes through now.
  EXPECT_EQ(Op(host::OP_UPDATE, v), 0);
  EXPECT_EQ(StoredDescr(qxtrec::kDefaultCode), "vetoed");
  EXPECT_EQ(Close(v), 0);
}

// A subscriber that makes the link's transaction fail while answering 0:
// the insert's commit is refused, the insert answers the failure (not
// success), nothing is stored, and no spurious "no transaction" report
// follows the refused commit.
host::LinkId gPoisonLink = 0;
int16_t Poison(intptr_t, int32_t reason, uint32_t, intptr_t, intptr_t, intptr_t, intptr_t) {
  if (reason == host::RECORD_WRITTEN)
    host::sqlExecute(gPoisonLink, "INSERT INTO QXTREC (CODE) VALUES ('DEFAULT')");
  return 0;
}

TEST_F(RecordsTest, RefusedCommitFailsTheInsertWithoutASecondReport) {
  ViewInstance* v = Open();
  ASSERT_NE(v, nullptr);
  gPoisonLink = link_;
  host::RotoRequest r{};
  r.op = host::OP_INSTANCE_NOTIFY;
  r.lpv = v;
  r.lpArg1 = reinterpret_cast<void*>(&Poison);
  ASSERT_EQ(Roto(&r), 0);
  host::msgClear(session_);
  EXPECT_EQ(InsertRecord(v, "P1", "poisoned"), host::DB_REFUSED);
  EXPECT_EQ(v->located, 0);
  EXPECT_EQ(v->transIds, 0);
  EXPECT_EQ(TransLevel(), 0);
  EXPECT_EQ(StoredDescr("P1"), "");
  const auto msgs = host::msgAll(session_);
  ASSERT_EQ(msgs.size(), 1u);
  EXPECT_EQ(msgs[0].text.find("227"), std::string::npos) << msgs[0].text;
  EXPECT_EQ(Close(v), 0);
}

// Two writers read the same record; the second changes it first. The
// first one's update or delete is refused, leaving the other's change as
// it is; read again, its write goes through, and the writer now behind is
// refused in turn (or, after a delete, finds nothing).
TEST_F(RecordsTest, StaleUpdateOrDeleteIsRefused) {
  host::SessionId other = NewSession("OTHER");
  host::LinkId otherLink = 0;
  ASSERT_EQ(host::lnkOpen(other, "SAMLTD", false, &otherLink), 0);
  ViewInstance* mine = Open();
  int16_t s = -1;
  ViewInstance* theirs = OpenOn(other, otherLink, &s);
  ASSERT_EQ(s, 0);
  ASSERT_NE(mine, nullptr);
  ASSERT_NE(theirs, nullptr);

  const struct {
    const char* code;
    int32_t op;
    const char* stored;  // after my write went through
    int16_t late;        // their update after it
  } cases[] = {
      {"S1", host::OP_UPDATE, "My change", host::VIEW_STALE_RECORD},
      {"S2", host::OP_DELETE, "", host::DB_NOT_FOUND},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.op);
    ASSERT_EQ(InsertRecord(mine, c.code, "Original"), 0);
    ASSERT_EQ(ReadCode(mine, c.code), 0);
    ASSERT_EQ(ReadCode(theirs, c.code), 0);
    ASSERT_EQ(PutText(theirs, qxtrec::kDescr, "Their change"), 0);
    ASSERT_EQ(Op(host::OP_UPDATE, theirs), 0);

    ASSERT_EQ(PutText(mine, qxtrec::kDescr, "My change"), 0);
    host::msgClear(session_);
    EXPECT_EQ(Op(c.op, mine), host::VIEW_STALE_RECORD);
    const auto msgs = host::msgAll(session_);
    ASSERT_EQ(msgs.size(), 1u);
    EXPECT_EQ(msgs[0].number, kMsgStaleRecord);
    EXPECT_EQ(msgs[0].text, Formatted(kMsgStaleRecord, {"QX9940"}));
    EXPECT_EQ(StoredDescr(c.code), "Their change");
    EXPECT_EQ(TransLevel(), 0);

    ASSERT_EQ(ReadCode(mine, c.code), 0);
    ASSERT_EQ(PutText(mine, qxtrec::kDescr, "My change"), 0);
    EXPECT_EQ(Op(c.op, mine), 0);
    EXPECT_EQ(StoredDescr(c.code), c.stored);
    ASSERT_EQ(PutText(theirs, qxtrec::kDescr, "Late"), 0);
    EXPECT_EQ(Op(host::OP_UPDATE, theirs), c.late);
    EXPECT_EQ(StoredDescr(c.code), c.stored);
  }
  EXPECT_EQ(Close(theirs), 0);
  EXPECT_EQ(Close(mine), 0);
}

// The entity tag is looked up beside the browse: a fetch loop under a
// filter that updates or deletes each record it fetches goes on with its
// filter and touches no other record.
TEST_F(RecordsTest, WritesInAFilteredFetchLoopKeepToTheFilter) {
  ViewInstance* v = Open();
  ASSERT_NE(v, nullptr);
  for (const char* code : {"F1", "F3"}) ASSERT_EQ(InsertRecord(v, code, "kept", "OUT"), 0);
  for (const int32_t op : {host::OP_UPDATE, host::OP_DELETE}) {
    SCOPED_TRACE(op);
    for (const char* code : {"F0", "F2", "F4"}) ASSERT_EQ(InsertRecord(v, code, "in", "IN"), 0);
    host::RotoRequest b = Request(host::OP_BROWSE, v);
    b.lpArg1 = const_cast<char*>("CATEGORY = \"IN\"");
    b.wParam = 1;
    ASSERT_EQ(Roto(&b), 0);
    std::vector<std::string> fetched;
    while (Op(host::OP_FETCH, v) == 0) {
      std::string code = GetText(v, qxtrec::kCode, 2);
      fetched.push_back(code);
      ASSERT_EQ(PutText(v, qxtrec::kDescr, "written"), 0);
      ASSERT_EQ(Op(op, v), 0) << code;
    }
    EXPECT_EQ(fetched, (std::vector<std::string>{"F0", "F2", "F4"}));
    for (const char* code : {"F1", "F3"}) EXPECT_EQ(StoredDescr(code), "kept") << code;
    for (const char* code : {"F0", "F2", "F4"})
      EXPECT_EQ(StoredDescr(code), op == host::OP_UPDATE ? "written" : "") << code;
    if (op == host::OP_UPDATE) {
      for (const char* code : {"F0", "F2", "F4"}) {
        ASSERT_EQ(ReadCode(v, code), 0);
        ASSERT_EQ(Op(host::OP_DELETE, v), 0);
      }
    }
  }
  EXPECT_EQ(TransLevel(), 0);
  EXPECT_EQ(Close(v), 0);
}

// A client that keeps only the key and the entity tag of what it showed
// the user writes later through a fresh instance: the tag it puts back
// decides whether its update may go through.
TEST_F(RecordsTest, EntityTagPutBackByAClientIsCompared) {
  constexpr int32_t kEtag = 999999992;
  ViewInstance* v = Open();
  ASSERT_NE(v, nullptr);
  ASSERT_EQ(ReadCode(v, qxtrec::kDefaultCode), 0);
  char shown[30];
  ASSERT_EQ(Get(v, kEtag, shown, sizeof shown), 0);
  EXPECT_EQ(Close(v), 0);

  const struct {
    const char* what;
    bool changedInBetween;
    int16_t status;
  } cases[] = {
      {"nobody wrote since", false, 0},
      {"someone wrote since", true, host::VIEW_STALE_RECORD},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.changedInBetween) {
      host::SessionId other = NewSession("OTHER");
      host::LinkId link = 0;
      ASSERT_EQ(host::lnkOpen(other, "SAMLTD", false, &link), 0);
      int16_t s = -1;
      ViewInstance* o = OpenOn(other, link, &s);
      ASSERT_EQ(ReadCode(o, qxtrec::kDefaultCode), 0);
      ASSERT_EQ(PutText(o, qxtrec::kDescr, "Other's text"), 0);
      ASSERT_EQ(Op(host::OP_UPDATE, o), 0);
      EXPECT_EQ(Close(o), 0);
    }
    ViewInstance* w = Open();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(ReadCode(w, qxtrec::kDefaultCode), 0);
    ASSERT_EQ(Put(w, kEtag, shown, sizeof shown), 0);
    ASSERT_EQ(PutText(w, qxtrec::kDescr, "Client's text"), 0);
    EXPECT_EQ(Op(host::OP_UPDATE, w), c.status);
    EXPECT_EQ(StoredDescr(qxtrec::kDefaultCode), c.status == 0 ? "Client's text" : "Other's text");
    if (c.status == 0) {
      ASSERT_EQ(Get(w, kEtag, shown, sizeof shown), 0);
    }
    EXPECT_EQ(Close(w), 0);
  }
}

TEST_F(RecordsTest, UnlockGivesUpTheRecord) {
  ViewInstance* v = Open();
  ASSERT_NE(v, nullptr);
  ASSERT_EQ(PutText(v, qxtrec::kCode, qxtrec::kDefaultCode), 0);
  ASSERT_EQ(Op(host::OP_READ_LOCK, v), 0);
  EXPECT_EQ(v->locked, 1);
  EXPECT_EQ(Op(host::OP_UNLOCK, v), 0);
  EXPECT_EQ(v->locked, 0);
  ASSERT_EQ(PutText(v, qxtrec::kDescr, "after unlock"), 0);
  EXPECT_EQ(Op(host::OP_UPDATE, v), 0) << "re-positioned by key";
  EXPECT_EQ(StoredDescr(qxtrec::kDefaultCode), "after unlock");
  EXPECT_EQ(Close(v), 0);
}

}  // namespace
}  // namespace tmpl::testing
