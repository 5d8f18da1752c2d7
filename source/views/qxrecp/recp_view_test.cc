// The definition of QX0035: table, key, fields, presentation and security.
#include "recp_view.h"

#include <gtest/gtest.h>

#include "design/view_layout_testing.h"

namespace qxrecp {
namespace {

using host::kTypeDate;
using host::kTypeInt16;
using host::kTypeText;
using qxdesign::testing::FieldCase;

// One table of 170 bytes and no composites. RECPID ends at 12 while NAME starts at 36, so bytes 12
// to 35 belong to no view field. ADDRESS at 120 plus 50 ends at 170.
TEST(Qx0035Definition, TableFieldsAndSecurity) {
  EXPECT_STREQ(kView.viewId, "QX0035");
  ASSERT_EQ(kView.tableCount, 1);
  EXPECT_EQ(std::string(kView.tables[0].spec->name, 8), "QXRECP  ");
  EXPECT_EQ(kView.tables[0].spec->recordLength, 170);
  EXPECT_EQ(tmpl::CompositeCount(kView), 0);
  ASSERT_EQ(kView.securityCount, 2);
  EXPECT_EQ(std::string(kView.security[0].resource), "QXSETUP   ");
  const FieldCase cases[] = {
      {1, "RECPID", 0, 0, kTypeText, 12, 0},      {2, "NAME", 0, 36, kTypeText, 60, 0},
      {3, "SWACTV", 0, 96, kTypeInt16, 2, 0},     {4, "DATEINAC", 0, 98, kTypeDate, 5, 0},
      {5, "DATELASTMN", 0, 103, kTypeDate, 5, 0}, {6, "LASTMNBY", 0, 108, kTypeText, 12, 0},
      {7, "ADDRESS", 0, 120, kTypeText, 50, 0},
  };
  for (const FieldCase& c : cases) qxdesign::testing::ExpectField(kView, c);
  EXPECT_EQ(kView.fieldCount, 7);
  qxdesign::testing::ExpectMask(kView, kRecpId, kMaskRecpId);
  // SWACTV's list starts at the text kTextInactive and has two entries.
  qxdesign::testing::ExpectList(kView, kSwactv, 0, 2, kTextInactive);
  qxdesign::testing::ExpectSoundDefinition(kView, kTextBase + 3);
}

}  // namespace
}  // namespace qxrecp
