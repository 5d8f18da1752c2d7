// QX0310 through the runtime: the field list, GRPCAT kept in QXAMF,
// forwarding to the base, writes to both tables, the table creation.
#include <cstring>
#include <string>

#include "amf_entry.h"
#include "amf_testing.h"
#include "host/roto.h"

namespace qxamf::testing {
namespace {

using AmfViewTest = AmfTest;

TEST_F(AmfViewTest, ShowsTheBaseFieldsFollowedByGrpcat) {
  View v = Open();
  uint16_t count = 0;
  ASSERT_EQ(host::viewFieldCount(v.rvh, v.view, &count), 0);
  EXPECT_EQ(count, kBaseFieldCount + 1);
  // Without an instance the extension has no base to count: the module
  // refuses instead of answering its own table's field count.
  for (int32_t op : {host::OP_FIELD_COUNT, host::OP_KEY_COUNT}) {
    SCOPED_TRACE(op);
    uint16_t word = 0xBEEF;
    host::RotoRequest r{};
    r.op = op;
    r.lpArg1 = &word;
    EXPECT_EQ(AmfRoto(&r, sizeof r), host::HOST_BAD_HANDLE);
    EXPECT_EQ(word, 0xBEEF);
  }

  char name[10];
  int32_t id = 0;
  ASSERT_EQ(host::viewField(v.rvh, v.view, kBaseFieldCount + 1, name, &id), 0);
  EXPECT_EQ(std::string(name, 10), "GRPCAT    ");
  EXPECT_EQ(static_cast<uint32_t>(id), 0x51580001u);
  ASSERT_EQ(host::viewField(v.rvh, v.view, kAcctGrpCodField, name, &id), 0);
  EXPECT_EQ(std::string(name, 10), "ACCTGRPCOD");
  EXPECT_EQ(id, kAcctGrpCodField);

  uint16_t type[4] = {};
  ASSERT_EQ(host::viewType(v.rvh, v.view, static_cast<int32_t>(kGrpCatId), type), 0);
  EXPECT_EQ(type[0], host::kTypeInt16);
  EXPECT_EQ(type[1], 2);
  ASSERT_EQ(host::viewType(v.rvh, v.view, kAcctIdField, type), 0);
  EXPECT_EQ(type[0], host::kTypeText);
  EXPECT_EQ(type[1], kAcctIdSize);

  char fieldName[10], description[64] = {};
  ASSERT_EQ(host::viewName(v.rvh, v.view, static_cast<int32_t>(kGrpCatId), fieldName, description),
            0);
  EXPECT_EQ(Trim(std::string(description, strnlen(description, sizeof description))),
            "Group Category");

  uint16_t keys = 0;
  ASSERT_EQ(host::viewKeyCount(v.rvh, v.view, &keys), 0);
  EXPECT_EQ(keys, 3);  // the base's keys
}

TEST_F(AmfViewTest, BaseFieldsAreTheAccountsOwn) {
  const std::string first = SqlOne("SELECT ACCTID FROM GLAMF ORDER BY ACCTID LIMIT 1");
  View v = Open();
  ASSERT_EQ(host::viewBrowse(v.rvh, v.view, "", true), 0);
  ASSERT_EQ(host::viewFetch(v.rvh, v.view), 0);
  EXPECT_EQ(GetText(v, kAcctIdField, kAcctIdSize), first);
  EXPECT_EQ(GetText(v, kAcctDescField, 60),
            SqlOne("SELECT ACCTDESC FROM GLAMF WHERE ACCTID = '" + first + "'"));
  // As the table creation left it: the category of the account's group
  // (0 for an inactive account or one without a group category).
  EXPECT_EQ(std::to_string(GetGrpCat(v)),
            SqlOne("SELECT CASE WHEN GLAMF.ACTIVESW = 1 THEN COALESCE(GLACGRP.GRPCOD, 0) ELSE 0 "
                   "END FROM GLAMF LEFT JOIN GLACGRP ON GLACGRP.ACCTGRPCOD = GLAMF.ACCTGRPCOD "
                   "WHERE GLAMF.ACCTID = '" +
                   first + "'"));

  // A read by key carries the key into the own row.
  const std::string last = SqlOne("SELECT ACCTID FROM GLAMF ORDER BY ACCTID DESC LIMIT 1");
  ASSERT_EQ(ReadAccount(v, last), 0);
  EXPECT_EQ(GetText(v, kAcctDescField, 60),
            SqlOne("SELECT ACCTDESC FROM GLAMF WHERE ACCTID = '" + last + "'"));
}

TEST_F(AmfViewTest, CreationFilledOneRowPerAccount) {
  EXPECT_EQ(SqlOne("SELECT COUNT(*) FROM QXAMF"), SqlOne("SELECT COUNT(*) FROM GLAMF"));
  EXPECT_EQ(SqlOne("SELECT COUNT(*) FROM QXAMF JOIN GLAMF ON GLAMF.ACCTID = QXAMF.ACCTID"),
            SqlOne("SELECT COUNT(*) FROM GLAMF"));
  EXPECT_NE(SqlOne("SELECT COUNT(*) FROM GLAMF"), "0");
}

// On an inactive account, which keeps the category it is given.
TEST_F(AmfViewTest, GrpcatPutAndUpdatePersist) {
  const std::string acct = SqlOne("SELECT ACCTID FROM GLAMF ORDER BY ACCTID LIMIT 1 OFFSET 2");
  {
    View v = Open();
    ASSERT_EQ(ReadAccount(v, acct), 0);
    ASSERT_EQ(PutInactive(v), 0);
    ASSERT_EQ(PutGrpCat(v, 70), 0);
    EXPECT_EQ(GetGrpCat(v), 70);
    int32_t dirty = 0;
    ASSERT_EQ(host::viewDirty(v.rvh, v.view, &dirty), 0);
    EXPECT_EQ(dirty, 1);
    ASSERT_EQ(host::viewUpdate(v.rvh, v.view), 0);
  }
  EXPECT_EQ(SqlOne("SELECT GRPCAT FROM QXAMF WHERE ACCTID = '" + acct + "'"), "70");
  View w = Open();
  ASSERT_EQ(ReadAccount(w, acct), 0);
  EXPECT_EQ(GetGrpCat(w), 70);
  // A base field changed in the same update reaches GLAMF.
  ASSERT_EQ(PutText(w, kAcctDescField, "Renamed by the extension", 60), 0);
  ASSERT_EQ(PutGrpCat(w, 80), 0);
  ASSERT_EQ(host::viewUpdate(w.rvh, w.view), 0);
  EXPECT_EQ(SqlOne("SELECT ACCTDESC FROM GLAMF WHERE ACCTID = '" + acct + "'"),
            "Renamed by the extension");
  EXPECT_EQ(SqlOne("SELECT GRPCAT FROM QXAMF WHERE ACCTID = '" + acct + "'"), "80");
}

TEST_F(AmfViewTest, InsertAndDeleteWriteBothTables) {
  const std::string model = SqlOne("SELECT ACCTID FROM GLAMF ORDER BY ACCTID LIMIT 1");
  const std::string acct = "9999ZZ";
  View v = Open();
  // An inactive copy of an existing account under a new number.
  ASSERT_EQ(ReadAccount(v, model), 0);
  ASSERT_EQ(PutText(v, kAcctIdField, acct, kAcctIdSize), 0);
  ASSERT_EQ(PutInactive(v), 0);
  ASSERT_EQ(PutGrpCat(v, 130), 0);
  ASSERT_EQ(host::viewInsert(v.rvh, v.view), 0) << ::testing::PrintToString(Messages());
  EXPECT_EQ(SqlOne("SELECT COUNT(*) FROM GLAMF WHERE ACCTID = '" + acct + "'"), "1");
  EXPECT_EQ(SqlOne("SELECT GRPCAT FROM QXAMF WHERE ACCTID = '" + acct + "'"), "130");

  // A second insert of the same number fails in the base and leaves no
  // own row behind either.
  ASSERT_EQ(PutGrpCat(v, 140), 0);
  EXPECT_NE(host::viewInsert(v.rvh, v.view), 0);
  EXPECT_EQ(SqlOne("SELECT GRPCAT FROM QXAMF WHERE ACCTID = '" + acct + "'"), "130");
  Messages();

  ASSERT_EQ(ReadAccount(v, acct), 0);
  ASSERT_EQ(host::viewDelete(v.rvh, v.view), 0);
  EXPECT_EQ(SqlOne("SELECT COUNT(*) FROM GLAMF WHERE ACCTID = '" + acct + "'"), "0");
  EXPECT_EQ(SqlOne("SELECT COUNT(*) FROM QXAMF WHERE ACCTID = '" + acct + "'"), "0");
  EXPECT_EQ(ReadAccount(v, acct), host::DB_NOT_FOUND);
}

TEST_F(AmfViewTest, OwnRowFailureRollsTheBaseInsertBack) {
  // A stray QXAMF row for a number no account has yet: the base insert
  // succeeds, the own insert meets the duplicate, and both are undone.
  const std::string model = SqlOne("SELECT ACCTID FROM GLAMF ORDER BY ACCTID LIMIT 1");
  const std::string acct = "9998YY";
  Exec(
      "INSERT INTO QXAMF (ACCTID, AUDTDATE, AUDTTIME, AUDTUSER, AUDTORG, GRPCAT) "
      "VALUES ('" +
      acct + "', 0, 0, '', '', 7)");
  View v = Open();
  ASSERT_EQ(ReadAccount(v, model), 0);
  ASSERT_EQ(PutText(v, kAcctIdField, acct, kAcctIdSize), 0);
  EXPECT_NE(host::viewInsert(v.rvh, v.view), 0);
  EXPECT_FALSE(Messages().empty());  // the duplicate was reported
  EXPECT_EQ(SqlOne("SELECT COUNT(*) FROM GLAMF WHERE ACCTID = '" + acct + "'"), "0");
  EXPECT_EQ(SqlOne("SELECT GRPCAT FROM QXAMF WHERE ACCTID = '" + acct + "'"), "7");
  Exec("DELETE FROM QXAMF WHERE ACCTID = '" + acct + "'");
}

TEST_F(AmfViewTest, OpenedUnderItsOwnIdTheBaseIsTheAccountView) {
  ASSERT_EQ(host::rvRegister(session_, host::viewIdFromText("QX0310"), "libqxamf.so", 0), 0);
  View v = Open("QX0310");
  uint16_t count = 0;
  ASSERT_EQ(host::viewFieldCount(v.rvh, v.view, &count), 0);
  EXPECT_EQ(count, kBaseFieldCount + 1);
  ASSERT_EQ(host::viewBrowse(v.rvh, v.view, "", true), 0);
  ASSERT_EQ(host::viewFetch(v.rvh, v.view), 0);
  EXPECT_EQ(GetText(v, kAcctIdField, kAcctIdSize),
            SqlOne("SELECT ACCTID FROM GLAMF ORDER BY ACCTID LIMIT 1"));
}

}  // namespace
}  // namespace qxamf::testing

namespace qxamf::testing {
namespace {

// Runs op 28 or 32 of the view registered for GL0110.
host::Status TableOp(host::SessionId s, host::LinkId link, bool create) {
  host::RvHandle rvh = 0;
  host::Status st = host::rvLoad(s, host::viewIdFromText("GL0110"), &rvh);
  if (st != 0) return st;
  st = create ? host::viewCreate(rvh, s, link) : host::viewDrop(rvh, s, link);
  host::rvRelease(rvh);
  return st;
}

TEST_F(AmfViewTest, CreationThatFailsLeavesNoTable) {
  const std::string tables = "SELECT COUNT(*) FROM sqlite_master WHERE name = 'QXAMF'";
  // An existing table is refused and kept with its rows.
  EXPECT_TRUE(host::isError(TableOp(session_, link_, true)));
  EXPECT_EQ(SqlOne("SELECT COUNT(*) FROM QXAMF"), SqlOne("SELECT COUNT(*) FROM GLAMF"));
  Messages();

  ASSERT_EQ(TableOp(session_, link_, false), 0);
  EXPECT_EQ(SqlOne(tables), "0");
  // A base that cannot be loaded: created, then dropped again.
  ASSERT_EQ(host::rvRegister(session_, host::viewIdFromText("GL0110"), "libqxamf.so",
                             host::viewIdFromText("GL9999")),
            0);
  EXPECT_EQ(TableOp(session_, link_, true), host::VIEW_CANNOT_LOAD);
  EXPECT_EQ(SqlOne(tables), "0");
  EXPECT_FALSE(Messages().empty());

  ASSERT_EQ(host::rvRegister(session_, host::viewIdFromText("GL0110"), "libqxamf.so",
                             host::viewIdFromText("GL0001")),
            0);
  ASSERT_EQ(TableOp(session_, link_, true), 0);
  // One row per account; the create sets every active account's group
  // category from its account group, an inactive one keeps 0.
  EXPECT_EQ(SqlOne("SELECT COUNT(*) FROM QXAMF JOIN GLAMF ON GLAMF.ACCTID = QXAMF.ACCTID "
                   "LEFT JOIN GLACGRP ON GLACGRP.ACCTGRPCOD = GLAMF.ACCTGRPCOD WHERE "
                   "(GLAMF.ACTIVESW = 1 AND QXAMF.GRPCAT = COALESCE(GLACGRP.GRPCOD, 0)) OR "
                   "(GLAMF.ACTIVESW <> 1 AND QXAMF.GRPCAT = 0)"),
            SqlOne("SELECT COUNT(*) FROM GLAMF"));
  EXPECT_NE(SqlOne("SELECT COUNT(*) FROM QXAMF WHERE GRPCAT <> 0"), "0");
}

}  // namespace
}  // namespace qxamf::testing

namespace qxamf::testing {
namespace {

TEST_F(AmfViewTest, BlockGetAndPutSplitBetweenBaseAndOwnFields) {
  const std::string acct = SqlOne("SELECT ACCTID FROM GLAMF ORDER BY ACCTID LIMIT 1 OFFSET 4");
  View v = Open();
  ASSERT_EQ(ReadAccount(v, acct), 0);
  ASSERT_EQ(PutInactive(v), 0);  // it keeps the category put
  const int32_t fields[] = {kAcctIdField, static_cast<int32_t>(kGrpCatId), kAcctDescField};
  const uint16_t sizes[] = {kAcctIdSize, 2, 60};
  unsigned char data[kAcctIdSize + 2 + 60];
  std::memset(data, ' ', sizeof data);
  const int16_t cat = 120;
  std::memcpy(data + kAcctIdSize, &cat, sizeof cat);
  std::memcpy(data + kAcctIdSize + 2, "Block put", 9);
  std::memcpy(data, acct.data(), acct.size());
  ASSERT_EQ(host::viewBlockPut(v.rvh, v.view, 3, fields, sizes, data, true), 0);
  ASSERT_EQ(host::viewUpdate(v.rvh, v.view), 0);
  EXPECT_EQ(SqlOne("SELECT GRPCAT FROM QXAMF WHERE ACCTID = '" + acct + "'"), "120");
  EXPECT_EQ(SqlOne("SELECT ACCTDESC FROM GLAMF WHERE ACCTID = '" + acct + "'"), "Block put");

  View w = Open();
  ASSERT_EQ(ReadAccount(w, acct), 0);
  unsigned char got[sizeof data];
  ASSERT_EQ(host::viewBlockGet(w.rvh, w.view, 3, fields, sizes, got), 0);
  EXPECT_EQ(std::memcmp(got, data, sizeof data), 0);
}

}  // namespace
}  // namespace qxamf::testing

namespace qxamf::testing {
namespace {

TEST_F(AmfViewTest, OpenFailsInACompanyWithoutTheTable) {
  host::LinkId other = 0;
  ASSERT_EQ(host::lnkOpen(session_, "SAMLTD", false, &other), 0);
  const int before = host::viewOpenCount();
  host::RvHandle rvh = 0;
  host::ViewHandle view = 0;
  EXPECT_TRUE(host::isError(host::viewOpenById(session_, host::viewIdFromText("GL0110"), other, 0,
                                               nullptr, 0, &rvh, &view)));
  EXPECT_EQ(view, 0u);
  EXPECT_EQ(host::viewOpenCount(), before);  // neither the extension nor its base stays open
  EXPECT_FALSE(Messages().empty());
}

}  // namespace
}  // namespace qxamf::testing

namespace qxamf::testing {
namespace {

struct SourceHeard {
  int32_t reason;
  intptr_t info;
  intptr_t source;
};
std::vector<SourceHeard>* gSourceHeard = nullptr;

int16_t ListenWithSource(intptr_t, int32_t reason, uint32_t, intptr_t info, intptr_t,
                         intptr_t source, intptr_t) {
  gSourceHeard->push_back({reason, info, source});
  return 0;
}

int CountFrom(const std::vector<SourceHeard>& heard, int32_t reason, intptr_t source) {
  int n = 0;
  for (const SourceHeard& h : heard) n += h.reason == reason && h.source == source;
  return n;
}

TEST_F(AmfViewTest, SubscribersHearTheBaseAndGrpcatFromTheExtension) {
  std::vector<SourceHeard> heard;
  gSourceHeard = &heard;
  const std::string acct = SqlOne("SELECT ACCTID FROM GLAMF ORDER BY ACCTID LIMIT 1 OFFSET 5");
  View v = Open();
  const auto source = static_cast<intptr_t>(v.view);
  ASSERT_EQ(host::viewInstanceNotify(v.rvh, v.view, ListenWithSource, 7, 0), 0);
  ASSERT_EQ(ReadAccount(v, acct), 0);
  EXPECT_GE(CountFrom(heard, host::RECORD_RETRIEVED, source), 1);  // the base's, relayed

  heard.clear();
  ASSERT_EQ(PutGrpCat(v, 150), 0);
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0].reason, host::FIELD_VALUE);
  EXPECT_EQ(static_cast<uint32_t>(heard[0].info), kGrpCatId);
  EXPECT_EQ(heard[0].source, source);
  heard.clear();
  ASSERT_EQ(PutGrpCat(v, 150), 0);  // the same value: no change to tell
  EXPECT_TRUE(heard.empty());

  ASSERT_EQ(host::viewUpdate(v.rvh, v.view), 0);
  EXPECT_EQ(CountFrom(heard, host::RECORD_WRITTEN, source), 1);
  for (const SourceHeard& h : heard) EXPECT_EQ(h.source, source) << h.reason;

  // Unsubscribed: nothing more; subscribed again: the closing once.
  ASSERT_EQ(host::viewInstanceNotify(v.rvh, v.view, ListenWithSource, 7, 1), 0);
  heard.clear();
  ASSERT_EQ(ReadAccount(v, acct), 0);
  EXPECT_TRUE(heard.empty());
  ASSERT_EQ(host::viewInstanceNotify(v.rvh, v.view, ListenWithSource, 7, 0), 0);
  heard.clear();
  ASSERT_EQ(host::viewClose(v.rvh, v.view), 0);
  open_.clear();
  EXPECT_EQ(CountFrom(heard, host::INSTANCE_CLOSING, source), 1);
  EXPECT_EQ(heard.size(), 1u);
  gSourceHeard = nullptr;
}

}  // namespace
}  // namespace qxamf::testing
