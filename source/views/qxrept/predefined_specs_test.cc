// The predefined report specifications: a snapshot of every field they
// write on a letter company measuring in inches, the fields that differ on
// an A4 company measuring in centimetres, and the rules the list follows.
#include "predefined_specs.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "design/predefined_sets.h"
#include "design/snapshot_testing.h"
#include "qxrept_view.h"

namespace qxrept {
namespace {

using qxdesign::FieldValue;

std::string Rendered() {
  std::string out;
  for (const PredefinedSpec& spec : PredefinedSpecs()) {
    out += "[" + std::string(spec.id) + "]\n";
    std::map<std::string, std::string> letter;
    for (const FieldValue& v : PredefinedSpecFields(spec, 0, true)) {
      const std::string line = qxdesign::testing::Render(kView, v);
      letter[v.field] = line;
      out += line;
    }
    for (const FieldValue& v : PredefinedSpecFields(spec, 2, false)) {
      const std::string line = qxdesign::testing::Render(kView, v);
      if (letter[v.field] != line) out += "A4, cm: " + line;
    }
  }
  return out;
}

TEST(PredefinedSpecs, MatchTheirSnapshot) {
  qxdesign::testing::ExpectSnapshot(KLV_SOURCE_DIR "/source/views/qxrept/testdata",
                                    "predefined_specs.txt", Rendered());
}

std::string TextOf(const PredefinedSpec& spec, const std::string& field, int16_t pageSize = 0) {
  for (const FieldValue& v : PredefinedSpecFields(spec, pageSize, true))
    if (v.field == field) return v.text;
  return "?";
}

TEST(PredefinedSpecs, NameExistingSetsAndFollowTheirRules) {
  std::set<std::string> columnSets;
  for (const qxdesign::PredefinedColumnSet& s : qxdesign::PredefinedColumnSets())
    columnSets.insert(s.id);
  std::set<std::string> ids;
  for (const PredefinedSpec& spec : PredefinedSpecs()) {
    SCOPED_TRACE(spec.id);
    EXPECT_TRUE(ids.insert(spec.id).second);
    EXPECT_EQ(columnSets.count(spec.columnSet), 1u) << spec.columnSet;
    EXPECT_TRUE(std::set<std::string>({"BS", "IS", "SCF"}).count(spec.rowSet));
    // The side-by-side samples have no fourth header line.
    const bool sample = std::string(spec.columnSet).rfind("SS", 0) == 0;
    EXPECT_EQ(TextOf(spec, "TEXT4").empty(), sample);
    std::set<std::string> fields;
    for (const FieldValue& v : PredefinedSpecFields(spec, 2, false))
      EXPECT_TRUE(fields.insert(v.field).second) << v.field;
  }
  EXPECT_EQ(ids.size(), 15u);
  const PredefinedSpec& p12g = PredefinedSpecs()[6];
  ASSERT_STREQ(p12g.id, "ISP12G");
  EXPECT_EQ(TextOf(p12g, "RPTFILE", 2), "QXA4L02.rpt");
  EXPECT_EQ(TextOf(p12g, "RPTFILE", 0), "QXLTRL02.rpt");
  EXPECT_STREQ(PredefinedSpecs()[8].columnSet, "TTP");  // ISTTPG shares ISTTP's set
}

}  // namespace
}  // namespace qxrept
