// The definition of QX0010: table, key, fields, presentation, composite
// and security list.
#include "coyh_view.h"

#include <gtest/gtest.h>

#include "design/view_layout_testing.h"

namespace qxcoyh {
namespace {

using host::kTypeDate;
using host::kTypeInt16;
using host::kTypeText;
using qxdesign::testing::FieldCase;

// The header is a header-with-lines layer with one composite, its detail QX0011, and a one-segment
// key on GROUPID.
TEST(Qx0010Definition, TableKeyCompositeAndSecurity) {
  const tmpl::ViewDescriptor& d = kView;
  EXPECT_STREQ(d.viewId, "QX0010");
  EXPECT_EQ(d.layer, tmpl::LayerKind::kHeaderLines);
  ASSERT_EQ(d.tableCount, 1);
  EXPECT_EQ(std::string(d.tables[0].spec->name, 8), "QXCOYH  ");
  EXPECT_EQ(d.tables[0].spec->recordLength, 120);
  ASSERT_EQ(d.keyCount, 1);
  EXPECT_EQ(d.keys[0].segmentCount, 1);
  EXPECT_EQ(d.keys[0].fields[0], kGroupId);
  ASSERT_EQ(tmpl::CompositeCount(d), 1);
  EXPECT_EQ(d.detailComposites, 1);
  EXPECT_STREQ(d.composites[0].viewId, "QX0011");
  // Two security entries: QXSETUP with rights 0x1F and QXCOMMINQ with 0x08, each resource
  // blank-padded to ten characters.
  ASSERT_EQ(d.securityCount, 2);
  EXPECT_EQ(std::string(d.security[0].resource), "QXSETUP   ");
  EXPECT_EQ(d.security[0].rights, 0x1Fu);
  EXPECT_EQ(std::string(d.security[1].resource), "QXCOMMINQ ");
  EXPECT_EQ(d.security[1].rights, 0x08u);
  // kTextBase + 3 here is 1003.
  qxdesign::testing::ExpectSoundDefinition(d, kTextBase + 3);
}

TEST(Qx0010Definition, Fields) {
  // The offsets leave bytes 12..35 to the audit stamp after GROUPID, so DESC starts at 36 and
  // LASTMNBY ends at 108 + 12 = 120, the record length.
  const FieldCase cases[] = {
      {1, "GROUPID", 0, 0, kTypeText, 12, 0},     {2, "DESC", 0, 36, kTypeText, 60, 0},
      {3, "SWACTV", 0, 96, kTypeInt16, 2, 0},     {4, "DATEINAC", 0, 98, kTypeDate, 5, 0},
      {5, "DATELASTMN", 0, 103, kTypeDate, 5, 0}, {6, "LASTMNBY", 0, 108, kTypeText, 12, 0},
  };
  for (const FieldCase& c : cases) qxdesign::testing::ExpectField(kView, c);
  EXPECT_EQ(kView.fieldCount, 6);
  qxdesign::testing::ExpectMask(kView, kGroupId, kMaskGroupId);
  // SWACTV's list has two entries whose texts start at kTextInactive, 1021, with 1022 the active
  // text.
  qxdesign::testing::ExpectList(kView, kSwactv, 0, 2, kTextInactive);
  // The three stamp fields start with the static flag.
  for (int32_t n : {kDateInac, kDateLastMn, kLastMnBy})
    EXPECT_EQ(kView.attrs[n].initialFlags, tmpl::kAttrStatic10) << n;
}

TEST(Qx0010Definition, EveryTextItNamesExists) { qxdesign::testing::ExpectTextsExist(kView); }

}  // namespace
}  // namespace qxcoyh
