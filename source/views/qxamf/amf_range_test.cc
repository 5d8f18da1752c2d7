// Filter selections in account order whose filter holds GRPCAT conditions:
// the records delivered are exactly those of the joined rows, with some
// accounts' own rows missing (they read as GRPCAT 0), in both directions,
// and while another connection changes categories between fetches. The
// expected accounts come from an SQL join of GLAMF and QXAMF.
#include <algorithm>
#include <string>
#include <vector>

#include "amf_testing.h"
#include "design/account_sync.h"

namespace qxamf::testing {
namespace {

class AmfRangeTest : public AmfTest {
 protected:
  void SetUp() override {
    AmfTest::SetUp();
    ASSERT_EQ(qxamfSyncAccounts(link_), 0);
  }

  // The accounts whose joined record satisfies `where` (CAT: the stored
  // category, 0 without an own row), in account order.
  static std::vector<std::string> Joined(const std::string& where) {
    const std::string cat = "COALESCE(Q.GRPCAT, 0)";
    std::string w = where;
    for (size_t at = 0; (at = w.find("CAT", at)) != std::string::npos; at += cat.size())
      w.replace(at, 3, cat);
    return Sql("SELECT A.ACCTID FROM GLAMF A LEFT JOIN QXAMF Q ON Q.ACCTID = A.ACCTID WHERE " + w +
               " ORDER BY A.ACCTID");
  }

  // The accounts a filter selection in account order delivers; the last
  // fetch's status in *end.
  static std::vector<std::string> Select(const View& v, const std::string& filter, bool ascending,
                                         host::Status* end) {
    std::vector<std::string> out;
    EXPECT_EQ(host::viewFilterSelect(v.rvh, v.view, 0, filter.c_str(), ascending ? 1 : 0), 0)
        << filter;
    host::Status s;
    while ((s = host::viewFilterFetch(v.rvh, v.view, 0)) == 0)
      out.push_back(GetText(v, kAcctIdField, kAcctIdSize));
    *end = s;
    return out;
  }

  // The accounts of category `cat` in account order.
  static std::vector<std::string> OfCategory(int cat) {
    return Sql("SELECT ACCTID FROM QXAMF WHERE GRPCAT = " + std::to_string(cat) +
               " ORDER BY ACCTID");
  }
};

struct RangeCase {
  const char* filter;
  const char* where;
};

const RangeCase kRangeCases[] = {
    {"GRPCAT = 10", "CAT = 10"},
    {"GRPCAT >= 10 AND GRPCAT <= 40 AND ACCTTYPE = \"B\"",
     "CAT >= 10 AND CAT <= 40 AND A.ACCTTYPE = 'B'"},
    {"(GRPCAT = 30 OR GRPCAT = 40) AND ACCTID >= \"1\"",
     "(CAT = 30 OR CAT = 40) AND A.ACCTID >= '1'"},
    {"NOT (GRPCAT = 0)", "NOT (CAT = 0)"},
    {"GRPCAT = 0", "CAT = 0"},
    {"GRPCAT = 0 AND ACCTTYPE = \"I\"", "CAT = 0 AND A.ACCTTYPE = 'I'"},
    {"GRPCAT > 50 OR ACCTID < \"2000\"", "CAT > 50 OR A.ACCTID < '2000'"},
    {"GRPCAT = 777", "CAT = 777"},
};

TEST_F(AmfRangeTest, SelectionsGiveTheJoinedRowsWithOwnRowsMissing) {
  // Own rows gone at the ends and inside the accounts of two categories:
  // those accounts read as category 0.
  const std::vector<std::string> ten = OfCategory(10), twenty = OfCategory(20);
  ASSERT_GE(ten.size(), 3u);
  ASSERT_GE(twenty.size(), 2u);
  for (const std::string& acct : {ten.front(), ten[1], ten.back(), twenty.back()})
    Exec("DELETE FROM QXAMF WHERE ACCTID = '" + acct + "'");
  ASSERT_EQ(Joined("CAT = 10").size(), ten.size() - 3);

  View v = Open();
  for (const RangeCase& c : kRangeCases) {
    const std::vector<std::string> want = Joined(c.where);
    for (const bool ascending : {true, false}) {
      host::Status end = 0;
      const std::vector<std::string> got = Select(v, c.filter, ascending, &end);
      EXPECT_EQ(got, ascending ? want : std::vector<std::string>(want.rbegin(), want.rend()))
          << c.filter << (ascending ? " ascending" : " descending");
      EXPECT_EQ(end, host::VIEW_END) << c.filter;
    }
  }
  // The cases select something and leave something out, but for the one
  // that names no category in use.
  for (const RangeCase& c : kRangeCases) {
    if (std::string(c.filter) == "GRPCAT = 777") continue;
    EXPECT_FALSE(Joined(c.where).empty()) << c.filter;
    EXPECT_LT(Joined(c.where).size(), Sql("SELECT ACCTID FROM GLAMF").size()) << c.filter;
  }
}

// After the first record, another connection moves accounts into the
// category before the position, behind the last account of the category
// and between, and one out of it: the rest of the browse delivers the
// accounts that match by then and lie ahead of the position.
TEST_F(AmfRangeTest, CategoriesChangedBetweenFetchesByAnotherConnection) {
  const std::vector<std::string> all = Sql("SELECT ACCTID FROM GLAMF ORDER BY ACCTID");
  const std::vector<std::string> fifty = OfCategory(50);
  ASSERT_GE(fifty.size(), 3u);
  for (const bool ascending : {true, false}) {
    ASSERT_EQ(qxamfSyncAccounts(link_), 0);
    View v = Open();
    const std::string filter = "GRPCAT = 50";
    ASSERT_EQ(host::viewFilterSelect(v.rvh, v.view, 0, filter.c_str(), ascending ? 1 : 0), 0);
    ASSERT_EQ(host::viewFilterFetch(v.rvh, v.view, 0), 0);
    const std::string first = GetText(v, kAcctIdField, kAcctIdSize);
    ASSERT_EQ(first, ascending ? fifty.front() : fifty.back());

    // Accounts outside the category's key range on both sides, one inside
    // it that had another category, and one of the category leaving it.
    const auto at = std::find(all.begin(), all.end(), fifty.front()) - all.begin();
    const auto last = std::find(all.begin(), all.end(), fifty.back()) - all.begin();
    ASSERT_GT(at, 0);
    ASSERT_LT(last + 1, static_cast<long>(all.size()));
    std::vector<std::string> moved = {all[at - 1], all[last + 1], all.back(), all.front()};
    std::string inside;
    for (auto i = at; i < last && inside.empty(); ++i)
      if (std::find(fifty.begin(), fifty.end(), all[i]) == fifty.end()) inside = all[i];
    if (!inside.empty()) moved.push_back(inside);
    for (const std::string& acct : moved)
      Exec("UPDATE QXAMF SET GRPCAT = 50 WHERE ACCTID = '" + acct + "'");
    Exec("UPDATE QXAMF SET GRPCAT = 60 WHERE ACCTID = '" + fifty[1] + "'");

    std::vector<std::string> got = {first};
    host::Status s;
    while ((s = host::viewFilterFetch(v.rvh, v.view, 0)) == 0)
      got.push_back(GetText(v, kAcctIdField, kAcctIdSize));
    EXPECT_EQ(s, host::VIEW_END);
    std::vector<std::string> want =
        Joined(std::string("CAT = 50 AND A.ACCTID ") + (ascending ? "> '" : "< '") + first + "'");
    if (!ascending) std::reverse(want.begin(), want.end());
    want.insert(want.begin(), first);
    EXPECT_EQ(got, want) << (ascending ? "ascending" : "descending");
    // The far ones are among them, the one that left is not.
    EXPECT_NE(std::find(got.begin(), got.end(), ascending ? all.back() : all.front()), got.end());
    EXPECT_EQ(std::find(got.begin(), got.end(), fifty[1]), got.end());
  }
}

// A count between fetches starts the selection over, range and all.
TEST_F(AmfRangeTest, CountStartsTheSelectionOver) {
  const std::vector<std::string> want = Joined("CAT = 20");
  ASSERT_GE(want.size(), 2u);
  View v = Open();
  ASSERT_EQ(host::viewFilterSelect(v.rvh, v.view, 0, "GRPCAT = 20", 1), 0);
  ASSERT_EQ(host::viewFilterFetch(v.rvh, v.view, 0), 0);
  ASSERT_EQ(host::viewFilterFetch(v.rvh, v.view, 0), 0);
  int32_t count = -1;
  ASSERT_EQ(host::viewFilterCount(v.rvh, v.view, nullptr, 0, &count), 0);
  EXPECT_EQ(static_cast<size_t>(count), want.size());
  std::vector<std::string> got;
  while (host::viewFilterFetch(v.rvh, v.view, 0) == 0)
    got.push_back(GetText(v, kAcctIdField, kAcctIdSize));
  EXPECT_EQ(got, want);
}

}  // namespace
}  // namespace qxamf::testing
