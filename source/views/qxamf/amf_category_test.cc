// The group category follows the account group (amf_category.h): what an
// insert or update through the account view writes into QXAMF, what a read
// answers after it, and that the run's sync finds nothing to change in the
// rows the view wrote. Expected categories come from GLACGRP by SQL.
#include <algorithm>
#include <string>
#include <vector>

#include "amf_testing.h"
#include "design/account_sync.h"

namespace qxamf::testing {
namespace {

inline constexpr int32_t kAcctTypeField = 4;
inline constexpr int32_t kAcctBalField = 5;
inline constexpr int32_t kSegVal01Field = 23;
inline constexpr int32_t kGroupSize = 12;

class AmfCategoryTest : public AmfTest {
 protected:
  // The category of group `group` as GLACGRP holds it, 0 when there is
  // none.
  static std::string GroupCategory(const std::string& group) {
    const std::vector<std::string> rows =
        Sql("SELECT GRPCOD FROM GLACGRP WHERE ACCTGRPCOD = '" + group + "'");
    return rows.empty() ? "0" : rows.front();
  }
  static std::string Stored(const std::string& acct) {
    return SqlOne("SELECT GRPCAT FROM QXAMF WHERE ACCTID = '" + acct + "'");
  }
  // A new account put as a user puts it: a balance-sheet account with a
  // debit balance, its number its first segment's value, in group `group`.
  static void PutNewAccount(const View& v, const std::string& acct, const std::string& group,
                            int16_t active) {
    ASSERT_EQ(host::viewInit(v.rvh, v.view), 0);
    ASSERT_EQ(PutText(v, kAcctIdField, acct, kAcctIdSize), 0);
    ASSERT_EQ(PutText(v, kAcctDescField, "Account " + acct, 60), 0);
    ASSERT_EQ(PutText(v, kAcctTypeField, "B", 1), 0);
    ASSERT_EQ(PutText(v, kAcctBalField, "1", 1), 0);
    ASSERT_EQ(host::viewPut(v.rvh, v.view, kActiveSwField, &active, sizeof active, false), 0);
    ASSERT_EQ(PutText(v, kAcctGrpCodField, group, kGroupSize), 0);
    ASSERT_EQ(PutText(v, kSegVal01Field, acct, 15), 0);
  }
};

TEST_F(AmfCategoryTest, AnInsertWritesTheCategoryOfTheAccountsGroup) {
  ASSERT_NE(GroupCategory("CASH"), "0");
  ASSERT_NE(GroupCategory("AR"), GroupCategory("CASH"));
  ASSERT_EQ(Sql("SELECT ACCTGRPCOD FROM GLACGRP WHERE ACCTGRPCOD = 'NOSUCH'").size(), 0u);
  const struct {
    const char* acct;
    const char* group;
    int16_t active;
    int16_t put;  // a category put before the insert, -1 none
    std::string expected;
  } cases[] = {
      {"1001", "CASH", 1, -1, GroupCategory("CASH")},
      // A category put on an active account gives way to its group's.
      {"1002", "AR", 1, 170, GroupCategory("AR")},
      {"1003", "", 1, 50, "0"},
      {"1007", "CASH        ", 1, -1, GroupCategory("CASH")},  // blank-padded
      {"1004", "NOSUCH", 1, 50, "0"},
      // An inactive account keeps the category it is given, as the sync
      // leaves it.
      {"1005", "INV", 0, 70, "70"},
      {"1006", "INV", 0, -1, "0"},
  };
  View v = Open();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.acct);
    PutNewAccount(v, c.acct, c.group, c.active);
    if (c.put >= 0) {
      ASSERT_EQ(PutGrpCat(v, c.put), 0);
    }
    ASSERT_EQ(host::viewInsert(v.rvh, v.view), 0) << ::testing::PrintToString(Messages());
    EXPECT_EQ(Stored(c.acct), c.expected);
    EXPECT_EQ(std::to_string(GetGrpCat(v)), c.expected);
    View w = Open();
    ASSERT_EQ(ReadAccount(w, c.acct), 0);
    EXPECT_EQ(std::to_string(GetGrpCat(w)), c.expected);
  }
  // A filter on the category, as a row set's account row selects, finds
  // the new account among its group's.
  const std::vector<std::string> cash = Browse(v, "GRPCAT = " + GroupCategory("CASH"));
  EXPECT_NE(std::find(cash.begin(), cash.end(), "1001"), cash.end());
  EXPECT_EQ(cash, Sql("SELECT ACCTID FROM QXAMF WHERE GRPCAT = " + GroupCategory("CASH") +
                      " ORDER BY ACCTID"));
  // The sync leaves every row the view wrote as it is.
  const std::string rows =
      "SELECT ACCTID || '|' || GRPCAT FROM QXAMF WHERE ACCTID IN "
      "('1001', '1002', '1003', '1004', '1005', '1006', '1007') ORDER BY ACCTID";
  const std::vector<std::string> written = Sql(rows);
  ASSERT_EQ(written.size(), 7u);
  ASSERT_EQ(qxamfSyncAccounts(link_), 0);
  EXPECT_EQ(Sql(rows), written);
}

// An update writes the category the account's group and active switch give
// it now: a change of group, of the switch, or of the group's own category.
TEST_F(AmfCategoryTest, AnUpdateFollowsTheGroupAndTheActiveSwitch) {
  View v = Open();
  PutNewAccount(v, "1011", "CASH", 1);
  ASSERT_EQ(host::viewInsert(v.rvh, v.view), 0) << ::testing::PrintToString(Messages());
  const int16_t inactive = 0, active = 1;
  const struct {
    const char* step;
    const char* group;       // nullptr: left as it is
    const int16_t* switch_;  // nullptr: left as it is
    std::string expected;
  } steps[] = {
      {"into another group", "AR", nullptr, GroupCategory("AR")},
      // Made inactive and moved at once: it keeps the category it had.
      {"inactive, into a third group", "INV", &inactive, GroupCategory("AR")},
      {"active again", nullptr, &active, GroupCategory("INV")},
      {"into no group", "", nullptr, "0"},
      {"into its first group again", "CASH", nullptr, GroupCategory("CASH")},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.step);
    ASSERT_EQ(ReadAccount(v, "1011"), 0);
    if (s.group != nullptr) {
      ASSERT_EQ(PutText(v, kAcctGrpCodField, s.group, kGroupSize), 0);
    }
    if (s.switch_ != nullptr) {
      ASSERT_EQ(host::viewPut(v.rvh, v.view, kActiveSwField, s.switch_, 2, false), 0);
    }
    ASSERT_EQ(host::viewUpdate(v.rvh, v.view), 0) << ::testing::PrintToString(Messages());
    EXPECT_EQ(Stored("1011"), s.expected);
    View w = Open();
    ASSERT_EQ(ReadAccount(w, "1011"), 0);
    EXPECT_EQ(std::to_string(GetGrpCat(w)), s.expected);
  }

  // The group's category changed in the group view: the account's next
  // update through the account view takes the new one.
  View groups = Open("GL0055");
  ASSERT_EQ(host::viewInit(groups.rvh, groups.view), 0);
  ASSERT_EQ(PutText(groups, 1, "CASH", kGroupSize), 0);
  ASSERT_EQ(host::viewRead(groups.rvh, groups.view), 0);
  const int16_t moved = 70;
  ASSERT_NE(GroupCategory("CASH"), std::to_string(moved));
  ASSERT_EQ(host::viewPut(groups.rvh, groups.view, 4, &moved, sizeof moved, true), 0);
  ASSERT_EQ(host::viewUpdate(groups.rvh, groups.view), 0);
  ASSERT_EQ(GroupCategory("CASH"), std::to_string(moved));
  ASSERT_EQ(ReadAccount(v, "1011"), 0);
  ASSERT_EQ(PutText(v, kAcctDescField, "Renamed", 60), 0);
  ASSERT_EQ(host::viewUpdate(v.rvh, v.view), 0);
  EXPECT_EQ(Stored("1011"), GroupCategory("CASH"));
}

// A group whose category cannot be read stops the write: the account is
// not added, and the user hears which record.
TEST_F(AmfCategoryTest, AGroupThatCannotBeReadStopsTheInsert) {
  Exec(
      "INSERT INTO GLACGRP (ACCTGRPCOD, AUDTDATE, AUDTTIME, AUDTUSER, AUDTORG, ACCTGRPDES, "
      "ACCTGRPSCD, GRPCOD) VALUES ('BADCAT', 0, 0, '', '', 'Stored behind the view', '998', "
      "2147483648)");
  View v = Open();
  PutNewAccount(v, "1021", "BADCAT", 1);
  EXPECT_TRUE(host::isError(host::viewInsert(v.rvh, v.view)));
  const std::vector<std::string> said = Messages();
  ASSERT_EQ(said.size(), 1u) << ::testing::PrintToString(said);
  EXPECT_EQ(said[0],
            "Company SAMINC, view GL0055, record BADCAT: GRPCOD 2147483648 is refused (the value "
            "does not fit its field in table GLACGRP)");
  EXPECT_EQ(SqlOne("SELECT COUNT(*) FROM GLAMF WHERE ACCTID = '1021'"), "0");
  EXPECT_EQ(SqlOne("SELECT COUNT(*) FROM QXAMF WHERE ACCTID = '1021'"), "0");
  Exec("DELETE FROM GLACGRP WHERE ACCTGRPCOD = 'BADCAT'");
}

}  // namespace
}  // namespace qxamf::testing
