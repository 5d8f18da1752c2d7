// A walk through a browse and reads by key allocate nothing per record once
// their buffers have their sizes: the rows of a page, the positions and the
// order columns keep their storage from record to record (operator new is
// counted while a test asks for it).
#include <cstdio>

#include "host/browse.h"
#include "host/record.h"
#include "test_fixture.h"
#include "tests/support/alloc_count.h"

namespace host::dbtest {
namespace {

using klvtest::allocationsOf;

class FetchAllocTest : public DbTest {
 protected:
  static constexpr int kRecords = 300;  // several pages of a browse
  void SetUp() override {
    DbTest::SetUp();
    h_ = createMixed();
    int16_t level = 0;
    uint32_t id = 0;
    ASSERT_EQ(lnkBeginTrans(link_, &level, &id), 0);
    for (int i = 0; i < kRecords; ++i) {
      char code[16];
      std::snprintf(code, sizeof code, "K%05d", i);
      std::vector<uint8_t> r = blank(code, i);
      setText(r, Mixed::GROUPID, i % 2 ? "G1" : "G2");
      setText(r, Mixed::DESCR, "a description of 20");
      ASSERT_EQ(tblInsert(link_, h_, r.data(), r.size()), 0);
    }
    ASSERT_EQ(lnkCommitTrans(link_, &level, id), 0);
  }
  TableHandle h_ = 0;
};

TEST_F(FetchAllocTest, FetchesAfterTheFirstPagesAllocateNothing) {
  for (uint16_t key : {0, 1}) {  // key 1 has duplicates: its order adds key 0
    SCOPED_TRACE(key);
    std::vector<uint8_t> r = blank("", 0);
    ASSERT_EQ(tblBrowse(link_, h_, key, r.data(), r.size(), 0, 0, nullptr), 0);
    int fetched = 1;
    // Two pages read: every row of a page has its storage.
    for (; fetched < 130; ++fetched) ASSERT_EQ(tblFetch(link_, h_, r.data(), r.size()), 0);
    Status st = 0;
    const long n = allocationsOf([&] {
      while ((st = tblFetch(link_, h_, r.data(), r.size())) == 0) ++fetched;
    });
    EXPECT_EQ(st, DB_END_OF_TABLE);
    EXPECT_EQ(fetched, kRecords);
    EXPECT_EQ(n, 0);
  }
}

TEST_F(FetchAllocTest, ReadsByKeyAllocateNothingOnceWarm) {
  std::vector<uint8_t> r = blank("K00001", 1);
  ASSERT_EQ(tblRead(link_, h_, 0, r.data(), r.size(), false), 0);
  const long n = allocationsOf([&] {
    for (int i = 2; i < 100; ++i) {
      char code[16];
      std::snprintf(code, sizeof code, "K%05d", i);
      setText(r, Mixed::CODE, code);
      setInt(r, Mixed::SEQ, i);
      ASSERT_EQ(tblRead(link_, h_, 0, r.data(), r.size(), false), 0);
    }
  });
  EXPECT_EQ(n, 0);
  // The read still positions the browse after its record.
  ASSERT_EQ(tblFetch(link_, h_, r.data(), r.size()), 0);
  EXPECT_EQ(text(r, Mixed::CODE), "K00100  ");
}

}  // namespace
}  // namespace host::dbtest
