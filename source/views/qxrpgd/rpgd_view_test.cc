// The definition of QX0021: tables, key, fields, composites and the
// header's security list.
#include "rpgd_view.h"

#include <gtest/gtest.h>

#include "design/view_layout_testing.h"

namespace qxrpgd {
namespace {

using host::kTypeInt16;
using host::kTypeInt32;
using host::kTypeText;
using qxdesign::testing::FieldCase;

// The detail view is checked against the layout its header gives: the detail layer, the stored
// table name padded to eight characters with its 307-byte record, composite 0 the header QX0020
// and composite 1 QX0190, the rights flag, and two security entries.
TEST(Qx0021Definition, TablesFieldsAndSecurity) {
  EXPECT_STREQ(kView.viewId, "QX0021");
  EXPECT_EQ(kView.layer, tmpl::LayerKind::kDetail);
  EXPECT_EQ(std::string(kView.tables[0].spec->name, 8), "QXRPGD  ");
  EXPECT_EQ(kView.tables[0].spec->recordLength, 307);
  ASSERT_EQ(tmpl::CompositeCount(kView), 2);
  EXPECT_STREQ(kView.composites[0].viewId, "QX0020");
  EXPECT_STREQ(kView.composites[1].viewId, "QX0190");
  EXPECT_NE(kView.flags & tmpl::kViewCheckRights, 0u);
  ASSERT_EQ(kView.securityCount, 2);
  // The offsets add up to the record lengths. In table 0, REPTDEFID starts at 40, not at 12 + 4 =
  // 16, because the audit stamp follows SEQNO, and FILENAME ends at 52 + 255 = 307. In table 1,
  // DESC, SWACTV and RFILENAME lie back to back: 250 + 2 + 120 = 372, kCalcRecordLength.
  const FieldCase cases[] = {
      {1, "GROUPID", 0, 0, kTypeText, 12, 0},      {2, "SEQNO", 0, 12, kTypeInt32, 4, 0},
      {3, "REPTDEFID", 0, 40, kTypeText, 12, 0},   {4, "FILENAME", 0, 52, kTypeText, 255, 0},
      {5, "DESC", 1, 0, kTypeText, 250, 0},        {6, "SWACTV", 1, 250, kTypeInt16, 2, 0},
      {7, "RFILENAME", 1, 252, kTypeText, 120, 0},
  };
  for (const FieldCase& c : cases) qxdesign::testing::ExpectField(kView, c);
  // The line's file name starts without the enabled attribute.
  EXPECT_EQ(kView.attrs[kFileName].initialFlags, tmpl::kAttrEnabled);
  qxdesign::testing::ExpectSoundDefinition(kView, kTextBase + 3);
}

}  // namespace
}  // namespace qxrpgd
