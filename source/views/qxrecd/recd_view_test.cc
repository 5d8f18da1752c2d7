// The definition of QX0041: tables, key, fields, composites and the
// header's security list.
#include "recd_view.h"

#include <gtest/gtest.h>

#include "design/view_layout_testing.h"

namespace qxrecd {
namespace {

using host::kTypeInt16;
using host::kTypeInt32;
using host::kTypeText;
using qxdesign::testing::FieldCase;

// Stored table 0 holds GROUPID at 0, SEQNO at 12 and RECPID at 40, ending at 52. Calculated table
// 1 holds NAME, ADDRESS and SWACTV back to back at 0, 60 and 110, ending at 112.
TEST(Qx0041Definition, TablesFieldsAndSecurity) {
  EXPECT_STREQ(kView.viewId, "QX0041");
  EXPECT_EQ(kView.layer, tmpl::LayerKind::kDetail);
  EXPECT_EQ(std::string(kView.tables[0].spec->name, 8), "QXRECD  ");
  EXPECT_EQ(kView.tables[0].spec->recordLength, 52);
  ASSERT_EQ(tmpl::CompositeCount(kView), 2);
  EXPECT_STREQ(kView.composites[0].viewId, "QX0040");
  EXPECT_STREQ(kView.composites[1].viewId, "QX0035");
  // The lines refuse what the header refuses.
  EXPECT_NE(kView.flags & tmpl::kViewCheckRights, 0u);
  ASSERT_EQ(kView.securityCount, 2);
  EXPECT_EQ(std::string(kView.security[0].resource), "QXSETUP   ");
  const FieldCase cases[] = {
      {1, "GROUPID", 0, 0, kTypeText, 12, 0},  {2, "SEQNO", 0, 12, kTypeInt32, 4, 0},
      {3, "RECPID", 0, 40, kTypeText, 12, 0},  {4, "NAME", 1, 0, kTypeText, 60, 0},
      {5, "ADDRESS", 1, 60, kTypeText, 50, 0}, {6, "SWACTV", 1, 110, kTypeInt16, 2, 0},
  };
  for (const FieldCase& c : cases) qxdesign::testing::ExpectField(kView, c);
  // Each calculated field must have exactly the flag BuildCalculated gives it as its initial
  // flags, and no other flag bits.
  for (int32_t n : {kName, kAddress, kSwactv})
    EXPECT_EQ(kView.attrs[n].initialFlags, tmpl::kAttrStatic10) << n;
  qxdesign::testing::ExpectSoundDefinition(kView, kTextBase + 3);
}

}  // namespace
}  // namespace qxrecd
