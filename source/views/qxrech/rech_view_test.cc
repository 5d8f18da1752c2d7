// The definition of QX0040: table, key, fields, detail and security.
#include "rech_view.h"

#include <gtest/gtest.h>

#include "qxcolh/view_layout_testing.h"

namespace qxrech {
namespace {

using host::kTypeDate;
using host::kTypeInt16;
using host::kTypeText;
using qxdesign::testing::FieldCase;

// A header-lines view with one detail composite, QX0041. GROUPID ends at 12 while DESC starts at
// 36, so bytes 12 to 35 belong to no view field. LASTMNBY at 108 plus 12 ends at the record length
// of 120.
TEST(Qx0040Definition, TableFieldsDetailAndSecurity) {
  EXPECT_STREQ(kView.viewId, "QX0040");
  EXPECT_EQ(kView.layer, tmpl::LayerKind::kHeaderLines);
  EXPECT_EQ(std::string(kView.tables[0].spec->name, 8), "QXRECH  ");
  EXPECT_EQ(kView.tables[0].spec->recordLength, 120);
  ASSERT_EQ(kView.detailComposites, 1);
  EXPECT_STREQ(kView.composites[0].viewId, "QX0041");
  ASSERT_EQ(kView.securityCount, 2);
  EXPECT_EQ(kView.security[1].rights, 0x08u);
  const FieldCase cases[] = {
      {1, "GROUPID", 0, 0, kTypeText, 12, 0},     {2, "DESC", 0, 36, kTypeText, 60, 0},
      {3, "SWACTV", 0, 96, kTypeInt16, 2, 0},     {4, "DATEINAC", 0, 98, kTypeDate, 5, 0},
      {5, "DATELASTMN", 0, 103, kTypeDate, 5, 0}, {6, "LASTMNBY", 0, 108, kTypeText, 12, 0},
  };
  for (const FieldCase& c : cases) qxdesign::testing::ExpectField(kView, c);
  qxdesign::testing::ExpectMask(kView, kGroupId, kMaskGroupId);
  qxdesign::testing::ExpectSoundDefinition(kView, kTextBase + 3);
}

}  // namespace
}  // namespace qxrech
