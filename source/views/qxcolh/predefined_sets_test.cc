// The predefined column set headers: a snapshot of every field they write,
// checked against the header's definition, and the differences between
// sets that the list is about.
#include "design/predefined_sets.h"

#include <gtest/gtest.h>

#include <set>

#include "design/snapshot_testing.h"
#include "qxcolh_view.h"

namespace qxcolh {

using qxdesign::PredefinedColumnSet;
using qxdesign::PredefinedColumnSets;
using qxdesign::PredefinedSetFields;

namespace {

using qxdesign::FieldValue;

std::string RenderedSets() {
  std::string out;
  for (const PredefinedColumnSet& set : PredefinedColumnSets()) {
    out += "[" + std::string(set.id) + "]\n";
    for (const FieldValue& v : PredefinedSetFields(set)) out += qxdesign::testing::Render(kView, v);
  }
  return out;
}

TEST(PredefinedColumnSets, MatchTheirSnapshot) {
  qxdesign::testing::ExpectSnapshot(KLV_SOURCE_DIR "/source/views/qxcolh/testdata",
                                    "predefined_column_sets.txt", RenderedSets());
}

// The value of `field` written for `set`, or -1 when the set leaves it.
int64_t Written(const PredefinedColumnSet& set, const std::string& field) {
  for (const FieldValue& v : PredefinedSetFields(set))
    if (v.field == field) return v.number;
  return -1;
}

TEST(PredefinedColumnSets, NineteenDistinctSetsAndTheirDifferences) {
  std::set<std::string> ids;
  int fixed = 0;
  for (const PredefinedColumnSet& set : PredefinedColumnSets()) {
    SCOPED_TRACE(set.id);
    EXPECT_TRUE(ids.insert(set.id).second);
    EXPECT_LE(std::string(set.id).size(), 12u);
    fixed += Written(set, "COLWIDTH") == 2000;
    const std::string id = set.id;
    EXPECT_EQ(Written(set, "SUPRESS4"), id == "P12G" ? 1 : -1);
    EXPECT_EQ(Written(set, "SUPRESS5"), id == "P12G" || id == "TTP" ? 1 : -1);
    EXPECT_EQ(Written(set, "SPANLIKE1"), id == "RAF12" ? 1 : -1);
    EXPECT_EQ(Written(set, "FONTRED1"), id == "RAF12" ? 230 : 60);
    // Every field is written once.
    std::set<std::string> fields;
    for (const FieldValue& v : PredefinedSetFields(set))
      EXPECT_TRUE(fields.insert(v.field).second) << v.field;
  }
  EXPECT_EQ(ids.size(), 19u);
  EXPECT_EQ(fixed, 6);  // CYB1VB2V, P12, P12G, TTP, RAF12 and SSC
}

}  // namespace
}  // namespace qxcolh
