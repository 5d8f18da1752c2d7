// QX0310 browses and counts with filters that name GRPCAT and the base's
// fields, after the accounts were kept in step (design/account_sync.h); the expected
// accounts come from an SQL join of the sample tables.
#include <string>
#include <vector>

#include "amf_testing.h"
#include "design/account_sync.h"

namespace qxamf::testing {
namespace {

class AmfFilterTest : public AmfTest {
 protected:
  void SetUp() override {
    AmfTest::SetUp();
    ASSERT_EQ(qxamfSyncAccounts(link_), 0);
  }
  // The accounts whose effective category (the group's for an active
  // account, else 0) and fields satisfy `where`, in account order.
  static std::vector<std::string> Expected(const std::string& where) {
    return Sql(
        "SELECT A.ACCTID FROM GLAMF A LEFT JOIN GLACGRP G ON G.ACCTGRPCOD = A.ACCTGRPCOD "
        "WHERE " +
        where + " ORDER BY A.ACCTID");
  }
};

// CAT stands for the effective category in the SQL conditions.
std::string Cat(std::string where) {
  const std::string cat = "(CASE WHEN A.ACTIVESW = 1 THEN COALESCE(G.GRPCOD, 0) ELSE 0 END)";
  for (size_t at; (at = where.find("CAT")) != std::string::npos;) where.replace(at, 3, cat);
  return where;
}

struct Case {
  const char* filter;
  const char* where;
};

const Case kCases[] = {
    {"GRPCAT >= 10 AND GRPCAT <= 20 AND ACCTID >= \"1000\"",
     "CAT >= 10 AND CAT <= 20 AND A.ACCTID >= '1000'"},
    {"GRPCAT = 10", "CAT = 10"},
    {"(GRPCAT = 30 OR GRPCAT = 40) AND ACCTTYPE = \"B\"",
     "(CAT = 30 OR CAT = 40) AND A.ACCTTYPE = 'B'"},
    {"GRPCAT > 50 OR ACCTID < \"2000\"", "CAT > 50 OR A.ACCTID < '2000'"},
    {"NOT (GRPCAT >= 20)", "NOT (CAT >= 20)"},
    {"ACCTID >= \"3000\"", "A.ACCTID >= '3000'"},
};

TEST_F(AmfFilterTest, BrowseSelectsTheAccountsOfTheCategories) {
  const size_t all = Sql("SELECT ACCTID FROM GLAMF").size();
  View v = Open();
  for (const Case& c : kCases) {
    const std::vector<std::string> want = Expected(Cat(c.where));
    host::Status end = 0;
    EXPECT_EQ(Browse(v, c.filter, &end), want) << c.filter;
    EXPECT_EQ(end, host::VIEW_END) << c.filter;
    // The sample data make every case a real selection.
    EXPECT_FALSE(want.empty()) << c.filter;
    EXPECT_LT(want.size(), all) << c.filter;
  }
}

TEST_F(AmfFilterTest, FetchedRecordsCarryTheirOwnCategory) {
  View v = Open();
  ASSERT_EQ(host::viewBrowse(v.rvh, v.view, "GRPCAT != 0", true), 0);
  int rows = 0;
  while (host::viewFetch(v.rvh, v.view) == 0) {
    const std::string acct = GetText(v, kAcctIdField, kAcctIdSize);
    EXPECT_EQ(std::to_string(GetGrpCat(v)),
              SqlOne("SELECT G.GRPCOD FROM GLAMF A JOIN GLACGRP G ON G.ACCTGRPCOD = A.ACCTGRPCOD "
                     "WHERE A.ACCTID = '" +
                     acct + "'"))
        << acct;
    ++rows;
  }
  EXPECT_GT(rows, 0);
}

TEST_F(AmfFilterTest, CountMatchesTheBrowse) {
  View v = Open();
  for (const Case& c : kCases) {
    int32_t count = -1;
    EXPECT_EQ(host::viewFilterCount(v.rvh, v.view, c.filter, 0, &count), 0) << c.filter;
    EXPECT_EQ(static_cast<size_t>(count), Expected(Cat(c.where)).size()) << c.filter;
  }
  // Without a text the current browse's filter is counted, and the browse
  // starts over afterwards.
  ASSERT_EQ(host::viewBrowse(v.rvh, v.view, kCases[0].filter, true), 0);
  ASSERT_EQ(host::viewFetch(v.rvh, v.view), 0);
  int32_t count = -1;
  ASSERT_EQ(host::viewFilterCount(v.rvh, v.view, nullptr, 0, &count), 0);
  const std::vector<std::string> want = Expected(Cat(kCases[0].where));
  EXPECT_EQ(static_cast<size_t>(count), want.size());
  ASSERT_EQ(host::viewFetch(v.rvh, v.view), 0);
  EXPECT_EQ(GetText(v, kAcctIdField, kAcctIdSize), want.front());
}

TEST_F(AmfFilterTest, FilterSelectionWalksDescending) {
  View v = Open();
  std::vector<std::string> want = Expected(Cat(kCases[0].where));
  std::vector<std::string> got;
  ASSERT_EQ(host::viewFilterSelect(v.rvh, v.view, 0, kCases[0].filter, 0), 0);  // descending
  while (host::viewFilterFetch(v.rvh, v.view, 0) == 0) got.push_back(GetText(v, kAcctIdField, 45));
  EXPECT_EQ(got, std::vector<std::string>(want.rbegin(), want.rend()));
}

TEST_F(AmfFilterTest, FilterErrorsAreReportedAsTheEngineReportsThem) {
  const struct {
    const char* filter;
    const char* phrase;
  } cases[] = {
      {"NOSUCH = 1", "Field not found"},
      {"GRPCAT = 10 AND grpcat = 20", "Field not found"},
      {"GRPCAT = \"ten\"", "Incorrect constant"},
      {"GRPCAT = 99999", "Incorrect constant"},
      {"(GRPCAT = 10", "Unbalanced parentheses"},
      {"GRPCAT ~ 10", "Invalid operator"},
      {"GRPCAT = 10 AND", "Invalid boolean"},
  };
  View v = Open();
  for (const auto& c : cases) {
    EXPECT_TRUE(host::isError(host::viewBrowse(v.rvh, v.view, c.filter, true))) << c.filter;
    const std::vector<std::string> m = Messages();
    ASSERT_EQ(m.size(), 1u) << c.filter;
    EXPECT_EQ(m[0].compare(31, std::string(c.phrase).size(), c.phrase), 0) << m[0];
    // The failed browse has no records, without a second report.
    EXPECT_TRUE(host::isError(host::viewFetch(v.rvh, v.view))) << c.filter;
    EXPECT_TRUE(Messages().empty()) << c.filter;
    int32_t count = -1;
    EXPECT_TRUE(host::isError(host::viewFilterCount(v.rvh, v.view, c.filter, 0, &count)));
    EXPECT_EQ(Messages().size(), 1u) << c.filter;
  }
}

}  // namespace
}  // namespace qxamf::testing

namespace qxamf::testing {
namespace {

TEST_F(AmfFilterTest, FilterDeleteRemovesBothRowsOfExactlyTheMatches) {
  View v = Open();
  for (const char* acct : {"9701", "9702", "9703", "9704"})
    InsertAccount(v, acct, acct[3] == '1' || acct[3] == '3' ? 500 : 600);
  const std::string range = "ACCTID >= \"97\" AND ACCTID < \"98\"";
  ASSERT_EQ(host::viewFilterDelete(v.rvh, v.view, ("GRPCAT = 500 AND " + range).c_str(), 0), 0)
      << ::testing::PrintToString(Messages());
  EXPECT_EQ(Sql("SELECT ACCTID FROM GLAMF WHERE ACCTID LIKE '97%' ORDER BY ACCTID"),
            (std::vector<std::string>{"9702", "9704"}));
  EXPECT_EQ(Sql("SELECT ACCTID FROM QXAMF WHERE ACCTID LIKE '97%' ORDER BY ACCTID"),
            (std::vector<std::string>{"9702", "9704"}));
  // A filter on base fields only: the base's delete, the own rows too.
  ASSERT_EQ(host::viewFilterDelete(v.rvh, v.view, range.c_str(), 0), 0);
  EXPECT_TRUE(Sql("SELECT ACCTID FROM GLAMF WHERE ACCTID LIKE '97%'").empty());
  EXPECT_TRUE(Sql("SELECT ACCTID FROM QXAMF WHERE ACCTID LIKE '97%'").empty());
  // A filter that does not compile deletes nothing and is reported once.
  EXPECT_TRUE(host::isError(host::viewFilterDelete(v.rvh, v.view, "NOSUCH = 1", 0)));
  EXPECT_EQ(Messages().size(), 1u);
  EXPECT_EQ(SqlOne("SELECT COUNT(*) FROM QXAMF"), SqlOne("SELECT COUNT(*) FROM GLAMF"));
}

}  // namespace
}  // namespace qxamf::testing
