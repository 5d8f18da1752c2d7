// Keeping QXAMF in step with GLAMF (design/account_sync.h), and how the view meets an
// account whose QXAMF row is missing.
#include <algorithm>
#include <string>
#include <vector>

#include "amf_testing.h"
#include "design/account_sync.h"

namespace qxamf::testing {
namespace {

using AmfSyncTest = AmfTest;

// Adds account `acct` to GLAMF through the host's own account view (no
// QXAMF row), as a copy of `model` that is active or not.
void AddBaseAccount(host::SessionId s, host::LinkId link, const std::string& model,
                    const std::string& acct, int16_t active) {
  host::RvHandle rvh = 0;
  host::ViewHandle view = 0;
  ASSERT_EQ(host::viewOpenById(s, host::viewIdFromText("GL0001"), link, 0, nullptr, 0, &rvh, &view),
            0);
  std::string key = model;
  key.resize(kAcctIdSize, ' ');
  ASSERT_EQ(host::viewPut(rvh, view, kAcctIdField, key.data(), kAcctIdSize, false), 0);
  ASSERT_EQ(host::viewRead(rvh, view), 0);
  key = acct;
  key.resize(kAcctIdSize, ' ');
  ASSERT_EQ(host::viewPut(rvh, view, kAcctIdField, key.data(), kAcctIdSize, false), 0);
  ASSERT_EQ(host::viewPut(rvh, view, kActiveSwField, &active, sizeof active, false), 0);
  ASSERT_EQ(host::viewInsert(rvh, view), 0);
  host::viewClose(rvh, view);
}

TEST_F(AmfSyncTest, KeepsRowsInStepAndSetsTheCategories) {
  const std::string active = SqlOne(
      "SELECT A.ACCTID FROM GLAMF A JOIN GLACGRP G ON G.ACCTGRPCOD = A.ACCTGRPCOD "
      "WHERE A.ACTIVESW = 1 AND G.GRPCOD > 0 ORDER BY A.ACCTID LIMIT 1");
  AddBaseAccount(session_, link_, active, "8888AA", 1);
  AddBaseAccount(session_, link_, active, "8888AB", 0);
  Exec(
      "INSERT INTO QXAMF (ACCTID, AUDTDATE, AUDTTIME, AUDTUSER, AUDTORG, GRPCAT) "
      "VALUES ('GONE01', 0, 0, '', '', 5)");
  // An inactive account keeps whatever category it carries.
  Exec("UPDATE QXAMF SET GRPCAT = 55 WHERE ACCTID = '8888AB'");

  int64_t added = -1, removed = -1;
  ASSERT_EQ(qxamfSyncAccounts(link_, &added, &removed), 0);
  EXPECT_EQ(added, 2);
  EXPECT_EQ(removed, 1);
  EXPECT_EQ(SqlOne("SELECT COUNT(*) FROM QXAMF"), SqlOne("SELECT COUNT(*) FROM GLAMF"));
  EXPECT_EQ(SqlOne("SELECT COUNT(*) FROM QXAMF WHERE ACCTID = 'GONE01'"), "0");
  EXPECT_EQ(SqlOne("SELECT GRPCAT FROM QXAMF WHERE ACCTID = '8888AB'"), "0");  // new row: 0
  Exec("UPDATE QXAMF SET GRPCAT = 55 WHERE ACCTID = '8888AB'");
  ASSERT_EQ(qxamfSyncAccounts(link_, &added, &removed), 0);
  EXPECT_EQ(added, 0);
  EXPECT_EQ(removed, 0);
  EXPECT_EQ(SqlOne("SELECT GRPCAT FROM QXAMF WHERE ACCTID = '8888AB'"), "55");

  // Every active account carries its group's category (0 without one).
  EXPECT_EQ(SqlOne("SELECT COUNT(*) FROM QXAMF Q JOIN GLAMF A ON A.ACCTID = Q.ACCTID "
                   "LEFT JOIN GLACGRP G ON G.ACCTGRPCOD = A.ACCTGRPCOD "
                   "WHERE A.ACTIVESW = 1 AND Q.GRPCAT != COALESCE(G.GRPCOD, 0)"),
            "0");
  EXPECT_EQ(SqlOne("SELECT GRPCAT FROM QXAMF WHERE ACCTID = '8888AA'"),
            SqlOne("SELECT G.GRPCOD FROM GLAMF A JOIN GLACGRP G ON G.ACCTGRPCOD = A.ACCTGRPCOD "
                   "WHERE A.ACCTID = '" +
                   active + "'"));
  // Through the view as well.
  View v = Open();
  ASSERT_EQ(ReadAccount(v, "8888AA"), 0);
  EXPECT_EQ(std::to_string(GetGrpCat(v)),
            SqlOne("SELECT GRPCAT FROM QXAMF WHERE ACCTID = '8888AA'"));
}

TEST_F(AmfSyncTest, AnAccountWithoutItsRow) {
  AddBaseAccount(session_, link_, SqlOne("SELECT ACCTID FROM GLAMF ORDER BY ACCTID LIMIT 1"),
                 "0000AA", 1);
  ASSERT_EQ(SqlOne("SELECT ACCTID FROM GLAMF ORDER BY ACCTID LIMIT 1"), "0000AA");
  ASSERT_EQ(SqlOne("SELECT COUNT(*) FROM QXAMF WHERE ACCTID = '0000AA'"), "0");
  View v = Open();
  // The category of the account read before must not stay behind.
  ASSERT_EQ(ReadAccount(v, SqlOne("SELECT ACCTID FROM QXAMF LIMIT 1")), 0);
  ASSERT_EQ(PutGrpCat(v, 50), 0);
  // A read finds the account, with category 0 and no message.
  EXPECT_EQ(ReadAccount(v, "0000AA"), 0);
  EXPECT_TRUE(Messages().empty());
  EXPECT_EQ(GetGrpCat(v), 0);
  EXPECT_EQ(GetText(v, kAcctIdField, kAcctIdSize), "0000AA");
  // A browse over it goes on to the end and delivers every account once.
  host::Status end = 0;
  const std::vector<std::string> all = Browse(v, "", &end);
  EXPECT_EQ(end, host::VIEW_END);
  EXPECT_TRUE(Messages().empty());
  EXPECT_EQ(all, Sql("SELECT ACCTID FROM GLAMF ORDER BY ACCTID"));
  // It matches category 0, and the count agrees with the browse.
  const std::vector<std::string> zero = Browse(v, "GRPCAT = 0");
  EXPECT_EQ(zero, Sql("SELECT A.ACCTID FROM GLAMF A LEFT JOIN QXAMF Q ON Q.ACCTID = A.ACCTID "
                      "WHERE COALESCE(Q.GRPCAT, 0) = 0 ORDER BY A.ACCTID"));
  EXPECT_NE(std::find(zero.begin(), zero.end(), "0000AA"), zero.end());
  int32_t count = -1;
  ASSERT_EQ(host::viewFilterCount(v.rvh, v.view, "GRPCAT = 0", 0, &count), 0);
  EXPECT_EQ(count, static_cast<int32_t>(zero.size()));
  // Nothing was written by reading.
  EXPECT_EQ(SqlOne("SELECT COUNT(*) FROM QXAMF WHERE ACCTID = '0000AA'"), "0");
  // An update of a base field alone writes the missing row, with the
  // category of the account's group (it is active).
  const std::string group = SqlOne(
      "SELECT COALESCE(G.GRPCOD, 0) FROM GLAMF A LEFT JOIN GLACGRP G ON "
      "G.ACCTGRPCOD = A.ACCTGRPCOD WHERE A.ACCTID = '0000AA'");
  ASSERT_NE(group, "0");
  ASSERT_EQ(ReadAccount(v, "0000AA"), 0);
  ASSERT_EQ(PutText(v, kAcctDescField, "Added behind the view's back", 60), 0);
  ASSERT_EQ(host::viewUpdate(v.rvh, v.view), 0);
  EXPECT_EQ(SqlOne("SELECT GRPCAT FROM QXAMF WHERE ACCTID = '0000AA'"), group);
  // A category put on it gives way to its group's.
  ASSERT_EQ(ReadAccount(v, "0000AA"), 0);
  ASSERT_EQ(PutGrpCat(v, 90), 0);
  ASSERT_EQ(host::viewUpdate(v.rvh, v.view), 0);
  EXPECT_EQ(SqlOne("SELECT GRPCAT FROM QXAMF WHERE ACCTID = '0000AA'"), group);
  EXPECT_EQ(std::to_string(GetGrpCat(v)), group);
  // The sync finds it as the view left it.
  ASSERT_EQ(qxamfSyncAccounts(link_), 0);
  EXPECT_EQ(SqlOne("SELECT GRPCAT FROM QXAMF WHERE ACCTID = '0000AA'"), group);
}

// The sync names every active account it leaves without a category, with
// the reason, and posts nothing: the sample's account without a group and
// the one whose group does not exist, and here also an account in a group
// without a category; an inactive account is not named.
TEST_F(AmfSyncTest, NamesTheAccountsLeftWithoutACategory) {
  const std::string model = SqlOne(
      "SELECT A.ACCTID FROM GLAMF A JOIN GLACGRP G ON G.ACCTGRPCOD = A.ACCTGRPCOD "
      "WHERE A.ACTIVESW = 1 AND G.GRPCOD > 0 ORDER BY A.ACCTID LIMIT 1");
  AddBaseAccount(session_, link_, model, "7777AA", 1);
  AddBaseAccount(session_, link_, model, "7777AB", 0);
  Exec(
      "INSERT INTO GLACGRP (ACCTGRPCOD, AUDTDATE, AUDTTIME, AUDTUSER, AUDTORG, ACCTGRPDES, "
      "ACCTGRPSCD, GRPCOD) VALUES ('NOCAT', 0, 0, '', '', 'Without a category', '999', 0)");
  Exec("UPDATE GLAMF SET ACCTGRPCOD = 'NOCAT' WHERE ACCTID = '7777AA'");
  Exec("UPDATE GLAMF SET ACCTGRPCOD = '' WHERE ACCTID = '7777AB'");
  host::msgClear(session_);

  std::vector<UnclassifiedAccount> got;
  ASSERT_EQ(qxamfSyncAccounts(link_, nullptr, nullptr, &got), 0);
  EXPECT_TRUE(Messages().empty());

  // Expected from the tables: active accounts whose group is blank,
  // undefined or has category 0, in account order.
  const std::vector<std::string> want =
      Sql("SELECT A.ACCTID || '|' || A.ACCTGRPCOD || '|' || CASE WHEN A.ACCTGRPCOD = '' THEN 1 "
          "WHEN G.ACCTGRPCOD IS NULL THEN 2 ELSE 3 END FROM GLAMF A LEFT JOIN GLACGRP G ON "
          "G.ACCTGRPCOD = A.ACCTGRPCOD WHERE A.ACTIVESW = 1 AND COALESCE(G.GRPCOD, 0) = 0 "
          "ORDER BY A.ACCTID");
  std::vector<std::string> named;
  for (const UnclassifiedAccount& a : got)
    named.push_back(a.acctId + "|" + a.group + "|" + std::to_string(a.reason));
  EXPECT_EQ(named, want);
  // The sample's two and the one added here, each with its reason.
  EXPECT_EQ(named.size(), 3u);
  const struct {
    const char* acct;
    const char* line;
  } cases[] = {
      {"1800", "1800||1"},
      {"1850", "1850|CLEARING|2"},
      {"7777AA", "7777AA|NOCAT|3"},
  };
  for (const auto& c : cases) {
    bool found = false;
    for (const std::string& n : named) found = found || n == c.line;
    EXPECT_TRUE(found) << c.acct;
  }
  // And exactly these carry category 0 among the active accounts.
  EXPECT_EQ(Sql("SELECT Q.ACCTID FROM QXAMF Q JOIN GLAMF A ON A.ACCTID = Q.ACCTID "
                "WHERE A.ACTIVESW = 1 AND Q.GRPCAT = 0 ORDER BY Q.ACCTID")
                .size(),
            named.size());
  Exec("DELETE FROM GLACGRP WHERE ACCTGRPCOD = 'NOCAT'");
}

}  // namespace
}  // namespace qxamf::testing
