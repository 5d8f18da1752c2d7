// The lines go with their header whoever deletes it: every header/lines pair
// of the product (company groups QX0010/QX0011, row sets QX0110/QX0111,
// column sets QX0120/QX0121) on the sample installation, the header opened
// alone as a client that never composes the detail would (a console "put,
// read, delete"), deleted by a delete, a filter delete and a delete all.
// The lines left are counted by the detail view's own filter count (a
// set's) and in the lines' table (all of them).
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "host/link.h"
#include "host/roto.h"
#include "host/runtime.h"
#include "qxcoyd/coyd_view.h"
#include "qxcoyh/coyh_view.h"
#include "template/sample_install_testing.h"

namespace {

using tmpl::testing::SampleInstallTest;

// One header/lines pair: the views, the key field's name (the same in
// both), and two sets with lines (made by the test or predefined).
struct Pair {
  const char* header;
  const char* detail;
  const char* key;
  const char* first;
  const char* second;
  const char* lines;  // the lines' table
};

constexpr Pair kPairs[] = {
    {"QX0010", "QX0011", "GROUPID", "NORTH", "SOUTH", "QXCOYD"},
    {"QX0110", "QX0111", "ROWSETID", "IS", "BS", "QXROWD"},
    {"QX0120", "QX0121", "COLSETID", "CYPYV", "CYTDPYV", "QXCOLD"},
};

class HeaderDeleteTest : public SampleInstallTest {
 protected:
  static void SetUpTestSuite() {
    SetUpInstallation("hdrdel",
                      {{"QX0010", "libqxcoyh.so"},
                       {"QX0011", "libqxcoyd.so"},
                       {"QX0110", "libqxrowh.so"},
                       {"QX0111", "libqxrowd.so"},
                       {"QX0120", "libqxcolh.so"},
                       {"QX0121", "libqxcold.so"}},
                      // The row and column set headers create their lines tables with
                      // the predefined sets.
                      {"QX0010", "QX0011", "QX0110", "QX0120"});
  }

  static host::Status PutText(const View& v, int32_t field, const std::string& text) {
    return host::viewPut(v.rvh, v.view, field, text.c_str(), static_cast<int32_t>(text.size()),
                         false);
  }

  // A company group with one member line, made through the composed views.
  void MakeGroup(const std::string& id) {
    const View h = Open("QX0010"), d = Open("QX0011");
    Compose(h, d);
    ASSERT_EQ(host::viewInit(h.rvh, h.view), 0);
    ASSERT_EQ(PutText(h, qxcoyh::kGroupId, id), 0);
    ASSERT_EQ(PutText(h, qxcoyh::kDesc, "Group " + id), 0);
    const int32_t seqno = 1000;
    ASSERT_EQ(host::viewPut(d.rvh, d.view, qxcoyd::kSeqno, &seqno, sizeof seqno, false), 0);
    ASSERT_EQ(PutText(d, qxcoyd::kOrgId, "SAMINC"), 0);
    ASSERT_EQ(host::viewInsert(d.rvh, d.view), 0) << TakeMessages().size();
    ASSERT_EQ(host::viewInsert(h.rvh, h.view), 0);
  }

  // The stored lines the detail's filter count finds for `filter`.
  uint32_t Lines(const Pair& p, const std::string& filter) {
    const View d = Open(p.detail);
    int32_t count = -1;
    EXPECT_EQ(host::viewFilterCount(d.rvh, d.view, filter.c_str(), 0, &count), 0) << filter;
    return static_cast<uint32_t>(count);
  }
  uint32_t LinesOf(const Pair& p, const char* set) {
    return Lines(p, std::string(p.key) + " = \"" + set + "\"");
  }
  // The lines stored of every set, counted in the table.
  static uint32_t StoredLines(const Pair& p) {
    return static_cast<uint32_t>(
        std::stoul(SqlValue(std::string("SELECT COUNT(*) FROM ") + p.lines)));
  }
  // Whether the header `set` is stored.
  bool HeaderStored(const View& h, const Pair& p, const char* set) {
    int32_t count = -1;
    const std::string filter = std::string(p.key) + " = \"" + set + "\"";
    EXPECT_EQ(host::viewFilterCount(h.rvh, h.view, filter.c_str(), 0, &count), 0);
    return count == 1;
  }
  int32_t KeyField(const View& v, const char* name) {
    for (int32_t n = 1; n < 400; ++n) {
      char got[32] = {};
      char description[64] = {};
      if (host::viewName(v.rvh, v.view, n, got, description) != 0) continue;
      std::string s(got);
      s.erase(s.find_last_not_of(' ') + 1);
      if (s == name) return n;
    }
    ADD_FAILURE() << "no field " << name;
    return 0;
  }
};

TEST_F(HeaderDeleteTest, DeleteFilterDeleteAndDeleteAllTakeTheLinesWithoutAComposedDetail) {
  MakeGroup("NORTH");
  MakeGroup("SOUTH");
  for (const Pair& p : kPairs) {
    SCOPED_TRACE(p.header);
    ASSERT_GT(LinesOf(p, p.first), 0u);
    ASSERT_GT(LinesOf(p, p.second), 0u);
    const uint32_t all = StoredLines(p);

    // Delete: put the key, read, delete, as a console user would.
    const View h = Open(p.header);
    const uint32_t firstLines = LinesOf(p, p.first);
    ASSERT_EQ(PutText(h, KeyField(h, p.key), p.first), 0);
    ASSERT_EQ(host::viewRead(h.rvh, h.view), 0);
    ASSERT_EQ(host::viewDelete(h.rvh, h.view), 0);
    EXPECT_FALSE(HeaderStored(h, p, p.first));
    EXPECT_EQ(LinesOf(p, p.first), 0u);
    EXPECT_EQ(StoredLines(p), all - firstLines);

    // Filter delete of the other set.
    const std::string filter = std::string(p.key) + " = \"" + p.second + "\"";
    ASSERT_EQ(host::viewFilterDelete(h.rvh, h.view, filter.c_str(), 0), 0);
    EXPECT_FALSE(HeaderStored(h, p, p.second));
    EXPECT_EQ(LinesOf(p, p.second), 0u);

    // Delete all: no line is left of any set.
    host::RotoRequest r{};
    r.op = host::OP_DELETE_ALL;
    ASSERT_EQ(host::viewCall(h.rvh, h.view, &r, host::kRotoHeaderSize), 0);
    EXPECT_EQ(StoredLines(p), 0u);
  }
}

}  // namespace
