// Browses in key order: both ways, pinned prefixes and starts at a
// record, fetches that keep their place across pages while records are
// deleted and inserted or another is peeked at, a filter that fixes the
// leading key, block reads, filters that do not compile, and user text
// kept out of the SQL.
#include "keyset_browse_testing.h"

namespace host::dbtest {
namespace {

TEST_F(BrowseTest, KeyOrderBothWaysWithFiltersAndPrefixes) {
  put("B", 2, "G2", 5);
  put("A", 1, "G1", 1);
  put("B", 1, "G1", 9);
  put("C", 1, "G2", 5);
  put("A", 3, "G2", 0);
  EXPECT_EQ(walk(0, 0, nullptr), (V{"A/1", "A/3", "B/1", "B/2", "C/1"}));
  EXPECT_EQ(walk(0, kBrowseDescending, ""), (V{"C/1", "B/2", "B/1", "A/3", "A/1"}));
  EXPECT_EQ(walk(0, 0, "I16 >= 5"), (V{"B/1", "B/2", "C/1"}));
  EXPECT_EQ(walk(0, kBrowseDescending, "I16 >= 5 AND GROUPID = G2"), (V{"C/1", "B/2"}));
  // Key 1 (GROUPID, non-unique) orders by key 0 within a group.
  EXPECT_EQ(walk(1, 0, nullptr), (V{"A/1", "B/1", "A/3", "B/2", "C/1"}));
  EXPECT_EQ(walk(1, kBrowseDescending, nullptr), (V{"C/1", "B/2", "A/3", "B/1", "A/1"}));
  // Pinned prefix: CODE = B only; from a record: at and after it.
  EXPECT_EQ(walk(0, 0, nullptr, 1, blank("B", 0)), (V{"B/1", "B/2"}));
  EXPECT_EQ(walk(0, kBrowseDescending, nullptr, 1, blank("B", 0)), (V{"B/2", "B/1"}));
  EXPECT_EQ(walk(0, kBrowseFromRecord, nullptr, 0, blank("B", 1)), (V{"B/1", "B/2", "C/1"}));
  EXPECT_EQ(walk(0, kBrowseFromRecord | kBrowseDescending, nullptr, 0, blank("B", 1)),
            (V{"B/1", "A/3", "A/1"}));
  EXPECT_EQ(walk(0, kBrowseFromRecord, "I16 = 5", 1, blank("B", 0)), (V{"B/2"}));
}

TEST_F(BrowseTest, FetchAfterDeleteKeepsItsPlaceAcrossPages) {
  for (int i = 0; i < 150; ++i) put("D", i, i % 2 ? "G1" : "G2");
  std::vector<uint8_t> r = blank("", 0);
  int deleted = 0;
  Status st = tblBrowse(link_, h_, 0, r.data(), r.size(), 0, 0, "GROUPID = G1");
  while (st == 0) {
    ASSERT_EQ(tblDelete(link_, h_), 0);
    ++deleted;
    st = tblFetch(link_, h_, r.data(), r.size());
  }
  EXPECT_EQ(st, DB_END_OF_TABLE);
  EXPECT_EQ(deleted, 75);
  uint32_t n = 0;
  ASSERT_EQ(tblFilterCount(link_, h_, nullptr, &n), 0);
  EXPECT_EQ(n, 75u);
  EXPECT_EQ(walk(0, 0, "GROUPID = G1").size(), 0u);
  // Descending delete loop over the rest.
  st = tblBrowse(link_, h_, 0, r.data(), r.size(), 0, kBrowseDescending, nullptr);
  int seq = 148;
  while (st == 0) {
    EXPECT_EQ(keyOf(r), "D/" + std::to_string(seq));
    seq -= 2;
    ASSERT_EQ(tblDelete(link_, h_), 0);
    st = tblFetch(link_, h_, r.data(), r.size());
  }
  EXPECT_EQ(seq, -2);
}

TEST_F(BrowseTest, FetchSeesRecordsInsertedAheadAndContinuesAfterRead) {
  put("A", 1);
  put("C", 1);
  std::vector<uint8_t> r = blank("", 0);
  ASSERT_EQ(tblBrowse(link_, h_, 0, r.data(), r.size(), 0, 0, nullptr), 0);
  put("B", 1);  // after the current position, before the next page row
  ASSERT_EQ(tblFetch(link_, h_, r.data(), r.size()), 0);
  EXPECT_EQ(keyOf(r), "B/1");
  // A read positions the browse: the fetch continues after the record read.
  std::vector<uint8_t> q = blank("A", 1);
  ASSERT_EQ(tblRead(link_, h_, 0, q.data(), q.size()), 0);
  ASSERT_EQ(tblFetch(link_, h_, q.data(), q.size()), 0);
  EXPECT_EQ(keyOf(q), "B/1");
}

// A peek reads a record without moving the handle: the filtered browse
// goes on with its filter from where it stood, and the current record
// (which update and delete work on) stays the one fetched.
TEST_F(BrowseTest, APeekLeavesTheBrowseAndTheCurrentRecordAsTheyWere) {
  put("A", 1, "G1");
  put("B", 1, "G2", 0, "other group");
  put("C", 1, "G1");
  put("D", 1, "G2");
  std::vector<uint8_t> r = blank("", 0);
  ASSERT_EQ(tblBrowse(link_, h_, 0, r.data(), r.size(), 0, 0, "GROUPID = G1"), 0);
  EXPECT_EQ(keyOf(r), "A/1");
  std::vector<uint8_t> q = blank("B", 1);
  ASSERT_EQ(tblPeek(link_, h_, 0, q.data(), q.size()), 0);
  EXPECT_EQ(text(q, Mixed::DESCR).substr(0, 11), "other group");
  std::vector<uint8_t> missing = blank("Z", 9), copy = missing;
  EXPECT_EQ(tblPeek(link_, h_, 0, missing.data(), missing.size()), DB_NOT_FOUND);
  EXPECT_EQ(missing, copy);
  // The delete takes the record fetched, not the one peeked at.
  ASSERT_EQ(tblDelete(link_, h_), 0);
  ASSERT_EQ(tblFetch(link_, h_, r.data(), r.size()), 0);
  EXPECT_EQ(keyOf(r), "C/1");
  EXPECT_EQ(tblFetch(link_, h_, r.data(), r.size()), DB_END_OF_TABLE);
  EXPECT_EQ(walk(0, 0, nullptr), (V{"B/1", "C/1", "D/1"}));
}

TEST_F(BrowseTest, AFilterFixingTheLeadingKeyPagesWithinItsRows) {
  // Three codes of 150 records each: more than two pages of one code.
  for (const char* code : {"A", "B", "C"})
    for (int i = 0; i < 150; ++i) put(code, i, i % 2 ? "G1" : "G2");
  auto codeB = [](int from, int to, int step) {
    V out;
    for (int i = from; i != to; i += step) out.push_back("B/" + std::to_string(i));
    return out;
  };
  struct Case {
    uint16_t options;
    const char* filter;
    std::vector<uint8_t> start;
    V want;
  };
  const Case cases[] = {
      {0, "CODE = B", {}, codeB(0, 150, 1)},
      {kBrowseDescending, "CODE = B", {}, codeB(149, -1, -1)},
      // A start before, inside and after the fixed code.
      {kBrowseFromRecord, "CODE = B", blank("A", 120), codeB(0, 150, 1)},
      {kBrowseFromRecord, "CODE = B", blank("B", 70), codeB(70, 150, 1)},
      {kBrowseFromRecord, "CODE = B", blank("C", 0), {}},
      {kBrowseFromRecord | kBrowseDescending, "CODE = B", blank("C", 3), codeB(149, -1, -1)},
      {kBrowseFromRecord | kBrowseDescending, "CODE = B", blank("B", 70), codeB(70, -1, -1)},
      {kBrowseFromRecord | kBrowseDescending, "CODE = B", blank("A", 3), {}},
      // Fixed code and a condition on the rest.
      {0, "CODE = B AND SEQ >= 140", {}, codeB(140, 150, 1)},
      {kBrowseFromRecord, "SEQ >= 140 AND CODE = B", blank("A", 149), codeB(140, 150, 1)},
  };
  for (const Case& c : cases) {
    const std::string what = std::string(c.filter) + " options " + std::to_string(c.options);
    EXPECT_EQ(walk(0, c.options, c.filter, 0, c.start), c.want) << what;
    EXPECT_EQ(walk(0, c.options | kBrowseNoPushDown, c.filter, 0, c.start), c.want) << what;
    EXPECT_EQ(walkCompiled(0, c.options, c.filter, 0, c.start), c.want) << what;
  }
  // A change through the link between fetches: the walk goes on after the
  // last record it delivered, and sees the record inserted ahead.
  std::vector<uint8_t> r = blank("", 0);
  ASSERT_EQ(tblBrowse(link_, h_, 0, r.data(), r.size(), 0, 0, "CODE = B"), 0);
  V seen{keyOf(r)};
  Status st = 0;
  while ((st = tblFetch(link_, h_, r.data(), r.size())) == 0) {
    seen.push_back(keyOf(r));
    if (seen.size() == 100) put("B", 1000);
  }
  EXPECT_EQ(st, DB_END_OF_TABLE);
  V want = codeB(0, 150, 1);
  want.push_back("B/1000");
  EXPECT_EQ(seen, want);
}

TEST_F(BrowseTest, FilterErrorsStartNothing) {
  put("A", 1);
  std::vector<uint8_t> r = blank("", 0);
  EXPECT_EQ(tblBrowse(link_, h_, 0, r.data(), r.size(), 0, 0, "NOSUCH = 1"), FILTER_NO_FIELD);
  DbErrorBlock b{};
  b.size = sizeof b;
  ASSERT_EQ(lnkLastError(link_, &b), 0);
  EXPECT_EQ(+b.status, FILTER_NO_FIELD);
  EXPECT_NE(std::string(b.text).find("Field not found at character 0: NOSUCH"), std::string::npos)
      << b.text;
  EXPECT_EQ(tblFetch(link_, h_, r.data(), r.size()), DB_NO_CURRENT);
  uint32_t n;
  EXPECT_EQ(tblFilterCount(link_, h_, "I16 = x", &n), FILTER_BAD_CONSTANT);
  EXPECT_EQ(tblFilterDelete(link_, h_, "(I16 = 1"), FILTER_UNBALANCED);
  ASSERT_EQ(tblFilterCount(link_, h_, nullptr, &n), 0);
  EXPECT_EQ(n, 1u);
}

TEST_F(BrowseTest, BlockReadsAndFilterDelete) {
  for (int i = 0; i < 17; ++i) put("R", i, "G1", static_cast<int16_t>(i));
  ASSERT_EQ(tblSelectBlock(link_, h_, "I16 >= 0", 0, true), 0);
  std::vector<uint8_t> buf(8 * mixed_.reclen());
  std::vector<uint16_t> counts;
  uint16_t n = 0;
  Status st;
  while ((st = tblReadBlock(link_, h_, buf.data(), 8, mixed_.reclen(), &n)) == 0)
    counts.push_back(n);
  EXPECT_EQ(st, DB_END_OF_TABLE);
  counts.push_back(n);
  EXPECT_EQ(counts, (std::vector<uint16_t>{8, 8, 1}));
  std::vector<uint8_t> last(buf.begin(), buf.begin() + mixed_.reclen());
  EXPECT_EQ(keyOf(last), "R/16");

  ASSERT_EQ(tblFilterDelete(link_, h_, "I16 >= 3 AND I16 < 10"), 0);
  uint32_t c = 0;
  ASSERT_EQ(tblFilterCount(link_, h_, "", &c), 0);
  EXPECT_EQ(c, 10u);
  ASSERT_EQ(tblEmpty(link_, h_), 0);
  ASSERT_EQ(tblFilterCount(link_, h_, "", &c), 0);
  EXPECT_EQ(c, 0u);
}

TEST_F(BrowseTest, UserTextNeverBecomesSql) {
  put("A", 1, "G1", 0, "x');DROP TABLE X;--");
  EXPECT_EQ(walk(0, 0, "DESCR = \"x');DROP TABLE X;--\"").size(), 1u);
  EXPECT_EQ(walk(0, 0, "DESCR = \"x\"\" OR 1=1 --\"").size(), 0u);
  uint32_t n = 0;
  ASSERT_EQ(tblFilterCount(link_, h_, nullptr, &n), 0);
  EXPECT_EQ(n, 1u);
}

}  // namespace
}  // namespace host::dbtest
