// The fixture of the browse tests (keyset_browse_test.cc,
// keyset_browse_pushdown_test.cc, keyset_browse_compiled_test.cc): table
// MIXED on a company link, records put by code, sequence, group, I16 and
// description, and the walks that list what a browse, a compiled browse, a
// block read or a delete leaves, each record as "CODE/SEQ".
//
// Every expected list is the test's own from the records it put.
#ifndef HOST_DB_KEYSET_BROWSE_TESTING_H
#define HOST_DB_KEYSET_BROWSE_TESTING_H

#include <string>
#include <vector>

#include "host/browse.h"
#include "host/filter.h"
#include "host/record.h"
#include "test_fixture.h"

namespace host::dbtest {

class BrowseTest : public DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    h_ = createMixed();
  }
  void put(const char* code, int32_t seq, const char* group = "G1", int16_t i16 = 0,
           const char* descr = "") {
    std::vector<uint8_t> r = blank(code, seq);
    setText(r, Mixed::GROUPID, group);
    setInt(r, Mixed::I16, i16);
    setText(r, Mixed::DESCR, descr);
    ASSERT_EQ(tblInsert(link_, h_, r.data(), r.size()), 0) << code << seq;
  }
  std::string keyOf(const std::vector<uint8_t>& r) {
    std::string c = text(r, Mixed::CODE);
    c.erase(c.find_last_not_of(' ') + 1);
    int32_t s;
    memcpy(&s, &r[mixed_.f(Mixed::SEQ).offset], 4);
    return c + "/" + std::to_string(s);
  }
  // Every record of a browse, as "CODE/SEQ".
  std::vector<std::string> walk(uint16_t key, uint16_t options, const char* filter, int prefix = 0,
                                std::vector<uint8_t> start = {}) {
    std::vector<uint8_t> r = start.empty() ? blank("", 0) : start;
    std::vector<std::string> out;
    Status st = tblBrowse(link_, h_, key, r.data(), r.size(), prefix, options, filter);
    while (st == 0) {
      out.push_back(keyOf(r));
      st = tblFetch(link_, h_, r.data(), r.size());
    }
    EXPECT_EQ(st, DB_END_OF_TABLE);
    EXPECT_EQ(tblFetch(link_, h_, r.data(), r.size()), DB_END_OF_TABLE);  // stays at the end
    return out;
  }
  // Every record of a browse under a compiled filter, as "CODE/SEQ". The
  // filter is freed as soon as the browse has started: the browse keeps
  // what it needs.
  std::vector<std::string> walkCompiled(uint16_t key, uint16_t options, const char* filter,
                                        int prefix = 0, std::vector<uint8_t> start = {}) {
    std::vector<uint8_t> r = start.empty() ? blank("", 0) : start;
    std::vector<std::string> out;
    Filter* f = nullptr;
    EXPECT_EQ(tblCompileFilter(link_, h_, filter, &f, nullptr), 0) << filter;
    Status st = tblBrowseCompiled(link_, h_, key, r.data(), r.size(), prefix, options, f);
    filterFree(f);
    while (st == 0) {
      out.push_back(keyOf(r));
      st = tblFetch(link_, h_, r.data(), r.size());
    }
    EXPECT_EQ(st, DB_END_OF_TABLE);
    return out;
  }
  // Every record of a block read, as "CODE/SEQ".
  std::vector<std::string> blocks(const Filter* compiled, const char* text, bool ascending) {
    Status st = compiled != nullptr ? tblSelectBlockCompiled(link_, h_, compiled, 1, ascending)
                                    : tblSelectBlock(link_, h_, text, 1, ascending);
    EXPECT_EQ(st, 0);
    std::vector<uint8_t> buf(5 * mixed_.reclen());
    std::vector<std::string> out;
    uint16_t n = 0;
    do {
      st = tblReadBlock(link_, h_, buf.data(), 5, mixed_.reclen(), &n);
      for (uint16_t i = 0; i < n; ++i) {
        std::vector<uint8_t> r(buf.begin() + i * mixed_.reclen(),
                               buf.begin() + (i + 1) * mixed_.reclen());
        out.push_back(keyOf(r));
      }
    } while (st == 0);
    EXPECT_EQ(st, DB_END_OF_TABLE);
    return out;
  }
  // The records left after a delete by `filter` (compiled or as text),
  // rolled back afterwards.
  std::vector<std::string> leftAfterDelete(const char* filter, bool compiled) {
    int16_t level = 0;
    uint32_t id = 0;
    EXPECT_EQ(lnkBeginTrans(link_, &level, &id), 0);
    if (compiled) {
      FilterHolder f;
      EXPECT_EQ(tblCompileFilter(link_, h_, filter, f.out(), nullptr), 0);
      EXPECT_EQ(tblFilterDeleteCompiled(link_, h_, f.get()), 0) << filter;
    } else {
      EXPECT_EQ(tblFilterDelete(link_, h_, filter), 0) << filter;
    }
    std::vector<std::string> left = walk(0, 0, nullptr);
    EXPECT_EQ(lnkRollbackTrans(link_, &level, id), 0);
    return left;
  }
  std::string lastError() {
    DbErrorBlock b{};
    b.size = sizeof b;
    EXPECT_EQ(lnkLastError(link_, &b), 0);
    return std::to_string(b.status) + " " + b.text;
  }
  TableHandle h_ = 0;
};

// A walk's records as "CODE/SEQ", in the order delivered.
using V = std::vector<std::string>;

}  // namespace host::dbtest

#endif  // HOST_DB_KEYSET_BROWSE_TESTING_H
