// Creating the column set tables through the runtime: the predefined sets
// are stored as written, and a creation that fails anywhere leaves no table.
#include "colh_create.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "design/cold_fields.h"
#include "design/design_runtime_testing.h"
#include "design/predefined_sets.h"
#include "host/alloc.h"
#include "predefined_columns.h"
#include "qxcolh_view.h"

namespace qxcolh {

using qxdesign::PredefinedColumnSet;
using qxdesign::PredefinedColumnSets;
using qxdesign::PredefinedSetFields;

namespace {

using qxdesign::testing::DesignRuntimeTest;
using qxdesign::testing::ExpectStored;

class ColhCreateTest : public DesignRuntimeTest {
 protected:
  // The field numbers of QX0121 by name, as the view itself answers them.
  std::map<std::string, int32_t> LineFields(host::RvHandle rvh, host::ViewHandle view) {
    std::map<std::string, int32_t> out;
    uint16_t count = 0;
    EXPECT_EQ(host::viewFieldCount(rvh, view, &count), 0);
    for (int32_t n = 1; n <= count; ++n) {
      char name[16] = {};
      char description[64] = {};
      EXPECT_EQ(host::viewName(rvh, view, n, name, description), 0);
      std::string s(name, 10);
      out[s.substr(0, s.find_last_not_of(' ') + 1)] = n;
    }
    return out;
  }

  // The codes of the stored lines of set `id`, through an instance of QX0121.
  std::vector<std::string> StoredColumns(host::RvHandle rvh, host::ViewHandle view,
                                         const std::string& id) {
    std::vector<std::string> out;
    EXPECT_EQ(host::viewInit(rvh, view), 0);
    EXPECT_EQ(host::viewPut(rvh, view, qxdesign::cold::kColSetId, id.data(),
                            static_cast<int32_t>(id.size()), false),
              0);
    EXPECT_EQ(host::viewBrowse(rvh, view, ("COLSETID = \"" + id + "\"").c_str(), true), 0);
    while (host::viewFetch(rvh, view) == 0) {
      char code[4] = {};
      EXPECT_EQ(host::viewGet(rvh, view, qxdesign::cold::kColId, code, 3), 0);
      std::string c(code, 3);
      out.push_back(c.substr(0, c.find_last_not_of(' ') + 1));
    }
    return out;
  }

  // Whether the lines table exists in the company.
  bool LinesTableExists() {
    host::TableInfo info;
    return host::tblProbe(link_, &qxdesign::cold::kStoredSpec, &info) == 0;
  }
};

TEST_F(ColhCreateTest, EveryPredefinedSetIsStoredAsWritten) {
  ASSERT_EQ(Create("QX0120"), 0) << ::testing::PrintToString(Messages());
  host::RvHandle rvh = 0;
  host::ViewHandle view = 0;
  Open("QX0120", &rvh, &view);
  for (const PredefinedColumnSet& set : PredefinedColumnSets()) {
    SCOPED_TRACE(set.id);
    ASSERT_EQ(host::viewPut(rvh, view, kColSetId, set.id, static_cast<int32_t>(std::strlen(set.id)),
                            false),
              0);
    ASSERT_EQ(host::viewRead(rvh, view), 0);
    for (const qxdesign::FieldValue& f : PredefinedSetFields(set))
      ExpectStored(kView, rvh, view, f);
    // What no predefined value names keeps its new-record default.
    int16_t active = 0, headers = 0;
    ASSERT_EQ(host::viewGet(rvh, view, kSwActv, &active, sizeof active), 0);
    ASSERT_EQ(host::viewGet(rvh, view, kNoHeaders, &headers, sizeof headers), 0);
    EXPECT_EQ(active, 1);
    EXPECT_EQ(headers, 4);
  }
  // The table holds exactly these sets.
  std::set<std::string> stored;
  ASSERT_EQ(host::viewBrowse(rvh, view, "", true), 0);
  char id[13] = {};
  while (host::viewFetch(rvh, view) == 0) {
    ASSERT_EQ(host::viewGet(rvh, view, kColSetId, id, 12), 0);
    std::string s(id, 12);
    stored.insert(s.substr(0, s.find_last_not_of(' ') + 1));
  }
  std::set<std::string> expected;
  for (const PredefinedColumnSet& set : PredefinedColumnSets()) expected.insert(set.id);
  EXPECT_EQ(stored, expected);
  EXPECT_EQ(stored.size(), 19u);

  // Every set has its columns, each line holding what it was written with
  // (read back through QX0121, whose checks it passed on the way in).
  ASSERT_TRUE(LinesTableExists());
  host::RvHandle lrvh = 0;
  host::ViewHandle lines = 0;
  Open("QX0121", &lrvh, &lines);
  const std::map<std::string, int32_t> numbers = LineFields(lrvh, lines);
  for (const PredefinedColumnSet& set : PredefinedColumnSets()) {
    SCOPED_TRACE(set.id);
    std::vector<std::string> want;
    for (const PredefinedColumn& c : PredefinedColumns())
      if (std::string(c.set) == set.id) want.push_back(c.col);
    EXPECT_FALSE(want.empty());
    EXPECT_EQ(StoredColumns(lrvh, lines, set.id), want);
  }
  for (const PredefinedColumn& c : PredefinedColumns()) {
    SCOPED_TRACE(std::string(c.set) + " " + c.col);
    ASSERT_EQ(host::viewInit(lrvh, lines), 0);
    ASSERT_EQ(host::viewPut(lrvh, lines, qxdesign::cold::kColSetId, c.set,
                            static_cast<int32_t>(std::strlen(c.set)), false),
              0);
    ASSERT_EQ(host::viewPut(lrvh, lines, qxdesign::cold::kColId, c.col,
                            static_cast<int32_t>(std::strlen(c.col)), false),
              0);
    ASSERT_EQ(host::viewRead(lrvh, lines), 0);
    for (const qxdesign::FieldValue& f : PredefinedColumnFields(c)) {
      SCOPED_TRACE(f.field);
      const auto it = numbers.find(f.field);
      ASSERT_NE(it, numbers.end());
      uint16_t type[4] = {};
      ASSERT_EQ(host::viewType(lrvh, lines, it->second, type), 0);
      std::string buffer(type[1], '\0');
      ASSERT_EQ(host::viewGet(lrvh, lines, it->second, buffer.data(), type[1]), 0);
      if (f.isText) {
        std::string padded = f.text;
        padded.resize(type[1], ' ');
        EXPECT_EQ(buffer, padded);
      } else {
        ASSERT_EQ(type[0], host::kTypeInt16);
        int16_t x = 0;
        std::memcpy(&x, buffer.data(), sizeof x);
        EXPECT_EQ(x, f.number);
      }
    }
  }
}

TEST_F(ColhCreateTest, ALinesTableThatExistsKeepsTheLinesOfASet) {
  // The lines table was created first and holds a line of set P12 already
  // (left over from an earlier header table): P12 keeps that line alone,
  // every other set gets its columns.
  ASSERT_EQ(Create("QX0121"), 0);
  host::RvHandle lrvh = 0;
  host::ViewHandle lines = 0;
  Open("QX0121", &lrvh, &lines);
  ASSERT_EQ(host::viewInit(lrvh, lines), 0);
  ASSERT_EQ(host::viewPut(lrvh, lines, qxdesign::cold::kColSetId, "P12", 3, true), 0);
  ASSERT_EQ(host::viewPut(lrvh, lines, qxdesign::cold::kColId, "B", 1, true), 0);
  ASSERT_EQ(host::viewPut(lrvh, lines, qxdesign::cold::kHeader1, "Mine", 4, true), 0);
  ASSERT_EQ(host::viewInsert(lrvh, lines), 0) << ::testing::PrintToString(Messages());
  ASSERT_EQ(host::viewPost(lrvh, lines), 0) << ::testing::PrintToString(Messages());
  ASSERT_EQ(Create("QX0120"), 0) << ::testing::PrintToString(Messages());
  EXPECT_EQ(StoredColumns(lrvh, lines, "P12"), std::vector<std::string>{"B"});
  EXPECT_EQ(StoredColumns(lrvh, lines, "CYPYV"), (std::vector<std::string>{"A", "B", "C", "D"}));
  EXPECT_EQ(StoredColumns(lrvh, lines, "P12G").size(), 12u);
}

TEST_F(ColhCreateTest, ACreationThatFailsLeavesNoTable) {
  // The n-th allocation of the creation fails, for n doubling from 1 and
  // then closing in on the last allocation there is (deep in the inserts
  // of the columns): each failure must leave no table behind, neither the
  // headers' nor the lines' it created, and a creation without a fault must
  // then succeed completely.
  auto createFailingAt = [&](int64_t n) {
    host::memFailAt(n);
    const host::Status s = Create("QX0120");
    host::memFailAt(0);
    Messages();
    if (s != 0) {
      host::TableInfo info;
      EXPECT_EQ(host::tblProbe(link_, kView.tables[0].spec, &info), host::DB_TABLE_MISSING)
          << "allocation " << n << " failed with " << s;
      EXPECT_FALSE(LinesTableExists()) << "allocation " << n << " failed with " << s;
      return false;
    }
    EXPECT_EQ(host::tblDrop(link_, kView.tables[0].spec), 0);
    EXPECT_EQ(host::tblDrop(link_, &qxdesign::cold::kStoredSpec), 0);
    return true;
  };
  int64_t failing = 0, passing = 1;
  while (!createFailingAt(passing)) {
    failing = passing;
    passing *= 2;
    ASSERT_LT(passing, int64_t{1} << 24);
  }
  ASSERT_GT(failing, 0) << "the creation allocates nothing";
  while (passing - failing > 1) {
    const int64_t mid = failing + (passing - failing) / 2;
    if (createFailingAt(mid)) passing = mid;
    else failing = mid;
  }
  ASSERT_EQ(Create("QX0120"), 0);
  host::RvHandle rvh = 0;
  host::ViewHandle view = 0;
  Open("QX0120", &rvh, &view);
  const PredefinedColumnSet& last = PredefinedColumnSets().back();
  ASSERT_EQ(host::viewPut(rvh, view, kColSetId, last.id, static_cast<int32_t>(std::strlen(last.id)),
                          false),
            0);
  EXPECT_EQ(host::viewRead(rvh, view), 0);
}

}  // namespace
}  // namespace qxcolh
