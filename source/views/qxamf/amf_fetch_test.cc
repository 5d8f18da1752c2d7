// A browse of the accounts in key order takes the QXAMF rows from a walk of
// the table beside GLAMF's records: the company link reads QXAMF with a
// statement per page of records, not one per record, and every fetch still
// delivers what the tables hold at that moment (a missing own row as
// category 0, a change through the link or another connection at once).
#include <sqlite3.h>

#include <atomic>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "amf_testing.h"
#include "tests/support/alloc_count.h"

namespace qxamf::testing {
namespace {

// The statements that read QXAMF begun on the connections opened while
// tracing is on.
std::atomic<long> gStatements{0};

int CountStatement(unsigned, void*, void*, void* sql) {
  if (sql != nullptr && std::strstr(static_cast<const char*>(sql), "QXAMF") != nullptr)
    ++gStatements;
  return 0;
}

int TraceConnection(sqlite3* db, char**, const sqlite3_api_routines*) {
  sqlite3_trace_v2(db, SQLITE_TRACE_STMT, CountStatement, nullptr);
  return SQLITE_OK;
}

using AutoExtension = void (*)();

class AmfFetchTest : public AmfTest {
 protected:
  // A link of its own to the company, whose connection counts the
  // statements it begins.
  void SetUp() override {
    AmfTest::SetUp();
    const auto entry = reinterpret_cast<AutoExtension>(TraceConnection);
    ASSERT_EQ(sqlite3_auto_extension(entry), SQLITE_OK);
    const host::Status s = host::lnkOpen(session_, "SAMINC", false, &traced_);
    sqlite3_cancel_auto_extension(entry);
    ASSERT_EQ(s, 0);
  }
  void TearDown() override {
    AmfTest::TearDown();  // closes the views first
    if (traced_ != 0) host::lnkClose(traced_);
  }

  // ACCTID -> GRPCAT as QXAMF holds them.
  static std::map<std::string, std::string> Categories() {
    std::map<std::string, std::string> out;
    const std::vector<std::string> ids = Sql("SELECT ACCTID FROM QXAMF ORDER BY ACCTID");
    const std::vector<std::string> cats = Sql("SELECT GRPCAT FROM QXAMF ORDER BY ACCTID");
    for (size_t i = 0; i < ids.size() && i < cats.size(); ++i) out[Trim(ids[i])] = cats[i];
    return out;
  }

  // GL0110 on the traced link.
  View OnTraced() { return SampleInstallTest::Open("GL0110", traced_); }

  host::LinkId traced_ = 0;
};

TEST_F(AmfFetchTest, KeyOrderBrowseRunsAStatementPerPageNotPerRecord) {
  const std::map<std::string, std::string> cats = Categories();
  const std::vector<std::string> accounts = Sql("SELECT ACCTID FROM GLAMF ORDER BY ACCTID");
  ASSERT_GT(accounts.size(), 150u);  // several pages of both tables
  View v = OnTraced();
  const struct {
    const char* filter;  // "": every account
    bool select;         // a filter selection (a GRPCAT filter then has a key range)
    bool ascending;
  } cases[] = {
      {"", false, true},
      {"", false, false},
      {"", true, true},
      {"NOT (GRPCAT = 0)", true, true},
      {"NOT (GRPCAT = 0)", true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.filter) + (c.select ? " selected" : " browsed") +
                 (c.ascending ? " up" : " down"));
    ASSERT_EQ(c.select ? host::viewFilterSelect(v.rvh, v.view, 0, c.filter, c.ascending ? 1 : 0)
                       : host::viewBrowse(v.rvh, v.view, c.filter, c.ascending),
              0);
    std::vector<std::string> got;
    size_t wrong = 0;
    gStatements = 0;
    while (host::viewFetch(v.rvh, v.view) == 0) {
      got.push_back(GetText(v, kAcctIdField, kAcctIdSize));
      const auto it = cats.find(got.back());
      if (std::to_string(GetGrpCat(v)) != (it != cats.end() ? it->second : "0")) ++wrong;
    }
    const long statements = gStatements;
    std::vector<std::string> expected;
    for (size_t i = 0; i < accounts.size(); ++i) {
      const std::string a = Trim(accounts[c.ascending ? i : accounts.size() - 1 - i]);
      const auto it = cats.find(a);
      if (*c.filter == '\0' || (it != cats.end() && it->second != "0")) expected.push_back(a);
    }
    EXPECT_EQ(got, expected);
    EXPECT_EQ(wrong, 0u);
    // Upwards, the base's pages and the own table's (and a range's ends):
    // a few statements for the whole walk, where each own row read by key
    // was one per record.
    ASSERT_GT(got.size(), 100u);
    if (c.ascending) {
      EXPECT_LT(statements, static_cast<long>(got.size() / 8)) << statements;
    }
    RecordProperty(std::string(c.filter) + (c.select ? "/select" : "/browse") +
                       (c.ascending ? "/up" : "/down"),
                   static_cast<int>(statements));
  }
}

// Once the pages have their rows, a fetch allocates nothing: the own row
// comes from the walk's page into the record (a read by key copied its
// 45-character key into the table's position, a string on the heap, per
// record).
TEST_F(AmfFetchTest, FetchesInKeyOrderAllocateNothingOnceWarm) {
  View v = OnTraced();
  for (const bool select : {false, true}) {
    SCOPED_TRACE(select);
    ASSERT_EQ(select ? host::viewFilterSelect(v.rvh, v.view, 0, "NOT (GRPCAT = 0)", 1)
                     : host::viewBrowse(v.rvh, v.view, "", true),
              0);
    int fetched = 0;
    for (; fetched < 70; ++fetched) ASSERT_EQ(host::viewFetch(v.rvh, v.view), 0);
    host::Status s = 0;
    const long n = klvtest::allocationsOf([&] {
      for (int i = 0; i < 60 && (s = host::viewFetch(v.rvh, v.view)) == 0; ++i) ++fetched;
    });
    EXPECT_EQ(s, 0);
    EXPECT_EQ(fetched, 130);
    EXPECT_EQ(n, 0);
  }
}

TEST_F(AmfFetchTest, MissingRowsAndChangesThroughTheLinkShowAtTheNextFetch) {
  const std::vector<std::string> first = Sql("SELECT ACCTID FROM GLAMF ORDER BY ACCTID LIMIT 6");
  ASSERT_EQ(first.size(), 6u);
  // The second and the fifth account lose their own rows.
  Exec("DELETE FROM QXAMF WHERE ACCTID IN ('" + first[1] + "', '" + first[4] + "')");
  const std::map<std::string, std::string> cats = Categories();
  View v = OnTraced();
  View other = OnTraced();
  ASSERT_EQ(host::viewBrowse(v.rvh, v.view, "", true), 0);
  for (size_t i = 0; i < first.size(); ++i) {
    SCOPED_TRACE(first[i]);
    if (i == 2) {
      // Through the same link, between two fetches: the third account's
      // category changes after its row was read ahead (the second's fetch
      // found the third's row where its own was missing).
      ASSERT_EQ(ReadAccount(other, first[2]), 0);
      ASSERT_EQ(PutInactive(other), 0);  // it keeps the category put
      ASSERT_EQ(PutGrpCat(other, 77), 0);
      ASSERT_EQ(host::viewUpdate(other.rvh, other.view), 0);
    }
    ASSERT_EQ(host::viewFetch(v.rvh, v.view), 0);
    EXPECT_EQ(GetText(v, kAcctIdField, kAcctIdSize), Trim(first[i]));
    if (i == 2) {
      EXPECT_EQ(GetGrpCat(v), 77);
    } else {
      const auto it = cats.find(Trim(first[i]));
      EXPECT_EQ(std::to_string(GetGrpCat(v)), it != cats.end() ? it->second : "0");
    }
  }
  EXPECT_EQ(cats.count(Trim(first[1])), 0u);
  EXPECT_EQ(cats.count(Trim(first[4])), 0u);
}

}  // namespace
}  // namespace qxamf::testing
