// Creating the column set tables through the runtime: the predefined sets
// are stored as written, and a creation that fails anywhere leaves no table.
#include "colh_create.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "design_runtime_testing.h"
#include "host/alloc.h"
#include "predefined_sets.h"
#include "qxcolh_view.h"

namespace qxcolh {
namespace {

using qxdesign::testing::DesignRuntimeTest;
using qxdesign::testing::ExpectStored;

class ColhCreateTest : public DesignRuntimeTest {};

TEST_F(ColhCreateTest, EveryPredefinedSetIsStoredAsWritten) {
  ASSERT_EQ(Create("QX0120"), 0) << ::testing::PrintToString(Messages());
  host::RvHandle rvh = 0;
  host::ViewHandle view = 0;
  Open("QX0120", &rvh, &view);
  for (const PredefinedColumnSet& set : PredefinedColumnSets()) {
    SCOPED_TRACE(set.id);
    ASSERT_EQ(host::viewPut(rvh, view, kColSetId, set.id,
                            static_cast<int32_t>(std::strlen(set.id)), false),
              0);
    ASSERT_EQ(host::viewRead(rvh, view), 0);
    for (const qxdesign::FieldValue& f : PredefinedSetFields(set)) ExpectStored(kView, rvh, view, f);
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
}

TEST_F(ColhCreateTest, ACreationThatFailsLeavesNoTable) {
  // The n-th allocation of the creation fails, for n doubling from 1 and
  // then closing in on the last allocation there is (deep in the inserts
  // of the sets): each failure must leave no table behind, and a creation
  // without a fault must then succeed completely.
  auto createFailingAt = [&](int64_t n) {
    host::memFailAt(n);
    const host::Status s = Create("QX0120");
    host::memFailAt(0);
    Messages();
    if (s != 0) {
      host::TableInfo info;
      EXPECT_EQ(host::tblProbe(link_, kView.tables[0].spec, &info), host::DB_TABLE_MISSING)
          << "allocation " << n << " failed with " << s;
      return false;
    }
    EXPECT_EQ(host::tblDrop(link_, kView.tables[0].spec), 0);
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
    if (createFailingAt(mid))
      passing = mid;
    else
      failing = mid;
  }
  ASSERT_EQ(Create("QX0120"), 0);
  host::RvHandle rvh = 0;
  host::ViewHandle view = 0;
  Open("QX0120", &rvh, &view);
  const PredefinedColumnSet& last = PredefinedColumnSets().back();
  ASSERT_EQ(host::viewPut(rvh, view, kColSetId, last.id,
                            static_cast<int32_t>(std::strlen(last.id)), false),
              0);
  EXPECT_EQ(host::viewRead(rvh, view), 0);
}

}  // namespace
}  // namespace qxcolh
