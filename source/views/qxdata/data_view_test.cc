// The definition of QX0130: counts, offsets and boundary names of the
// segment families, presentation, flags, checks and the build variant.
#include "data_view.h"

#include <gtest/gtest.h>

#include "data_hooks.h"
#include "design/view_layout_testing.h"

namespace qxdata {
namespace {

using host::kTypeDate;
using host::kTypeInt16;
using host::kTypeText;
using qxdesign::testing::FieldCase;

// Tests that the QX0130 descriptor built in data_view.cc comes out as laid down. The first test
// checks the counts, the two tables' names, lengths and field counts, the two on-demand
// composites, the flag set and the security resources. The second checks the number, table,
// offset, type and width of the fields at the edges of each segment family. The third checks the
// edit masks, the lists, the initial flags and that the segment switches and COYGROUP carry this
// view's checks.
TEST(Qx0130Definition, CountsSizesAndVariant) {
  const tmpl::ViewDescriptor& d = kView;
  EXPECT_STREQ(d.viewId, "QX0130");
  EXPECT_EQ(d.fieldCount, 91);
  ASSERT_EQ(d.tableCount, 2);
  // The name is read as exactly eight characters, so its blank padding is part of the compare.
  EXPECT_EQ(std::string(d.tables[0].spec->name, 8), "QXDATA  ");
  // 618 is where the last stored field ends: SEG10SWCON at 616 plus its 2 bytes.
  EXPECT_EQ(d.tables[0].spec->recordLength, 618);
  EXPECT_EQ(d.tables[0].spec->fieldCount, 55);
  EXPECT_EQ(d.tables[1].spec->recordLength, 700);
  EXPECT_EQ(d.tables[1].spec->fieldCount, 40);
  ASSERT_EQ(tmpl::CompositeCount(d), 2);
  EXPECT_EQ(d.onDemandComposites, 2);
  EXPECT_STREQ(d.composites[0].viewId, "GL0022");
  EXPECT_STREQ(d.composites[1].viewId, "QX0010");
  const uint32_t variant = tmpl::kViewDirtyInline | tmpl::kViewNoComposites |
                           tmpl::kViewStampOnUpdate | tmpl::kViewCheckRights;
  // The flags are compared whole, so any extra bit set on the view also fails.
  EXPECT_EQ(d.flags, variant);
  EXPECT_EQ(std::string(d.security[0].resource), "QXDESIGNER");
  EXPECT_EQ(std::string(d.security[1].resource), "QXCOMMINQ ");
  // The same text base plus 3 that data_view.cc passes to BuildAttrs.
  qxdesign::testing::ExpectSoundDefinition(d, kTextBase + 3);
}

TEST(Qx0130Definition, FieldsAtTheFamilyBoundaries) {
  // Stored segments take 32 bytes each (15 + 15 + 2): SEG1FROM at 298, SEG2FROM at 330, SEG10FROM
  // at 298 + 9 × 32 = 586. Calculated segments take 70 (6 + 2 + 60 + 2), so SEG10LEN sits at 9 ×
  // 70 + 68 = 698, ending at the table's 700.
  const FieldCase cases[] = {
      {1, "DATASETID", 0, 0, kTypeText, 12, 0},     {2, "DESC", 0, 36, kTypeText, 60, 0},
      {6, "LASTMNBY", 0, 108, kTypeText, 12, 0},    {7, "SWCONSOL", 0, 120, kTypeInt16, 2, 0},
      {8, "SORTBY", 0, 122, kTypeInt16, 2, 0},      {10, "ACCTFROM", 0, 130, kTypeText, 45, 0},
      {11, "ACCTTO", 0, 175, kTypeText, 45, 0},     {12, "SWSORTCODE", 0, 220, kTypeInt16, 2, 0},
      {17, "SWCOYGRP", 0, 270, kTypeInt16, 2, 0},   {20, "COYGROUP", 0, 284, kTypeText, 12, 0},
      {21, "SWTRNSLATE", 0, 296, kTypeInt16, 2, 0}, {22, "SEG1FROM", 0, 298, kTypeText, 15, 0},
      {23, "SEG1TO", 0, 313, kTypeText, 15, 0},     {24, "SEG1SWCON", 0, 328, kTypeInt16, 2, 0},
      {25, "SEG2FROM", 0, 330, kTypeText, 15, 0},   {49, "SEG10FROM", 0, 586, kTypeText, 15, 0},
      {51, "SEG10SWCON", 0, 616, kTypeInt16, 2, 0}, {52, "SEG1ID", 1, 0, kTypeText, 6, 0},
      {53, "SEG1TYPE", 1, 6, kTypeInt16, 2, 0},     {54, "SEG1DESC", 1, 8, kTypeText, 60, 0},
      {55, "SEG1LEN", 1, 68, kTypeInt16, 2, 0},     {56, "SEG2ID", 1, 70, kTypeText, 6, 0},
      {91, "SEG10LEN", 1, 698, kTypeInt16, 2, 0},
  };
  for (const FieldCase& c : cases) qxdesign::testing::ExpectField(kView, c);
}

TEST(Qx0130Definition, PresentationFlagsAndChecks) {
  using qxdesign::testing::ExpectList;
  using qxdesign::testing::ExpectMask;
  ExpectMask(kView, kDataSetId, 6103);
  ExpectMask(kView, kCoyGroup, 6113);
  for (int n = 1; n <= kSegments; ++n) {
    SCOPED_TRACE(n);
    // FROM and TO masks alternate: segment 1 gets 6114/6115 and segment 10 gets 6132/6133, so the
    // SEGnID masks start right after, at 6134.
    ExpectMask(kView, SegFrom(n), 6114 + 2 * (n - 1));
    ExpectMask(kView, SegTo(n), 6115 + 2 * (n - 1));
    ExpectMask(kView, SegId(n), 6133 + n);
    ExpectList(kView, SegSwCon(n), 0, 2, 6144);
    ExpectList(kView, SegType(n), 1, 2, 6154);
    EXPECT_EQ(kView.attrs[SegSwCon(n)].check, dataCheckSegSeparate);
  }
  ExpectList(kView, kSwactv, 0, 2, 6146);
  ExpectList(kView, kSwConsol, 0, 2, 6148);
  ExpectList(kView, kSortBy, 0, 4, 9256);  // the sort's one list, the request's too
  EXPECT_EQ(kView.attrs[kCoyGroup].check, dataCheckCoyGroup);
  EXPECT_EQ(kView.attrs[kSortBy].initialFlags, tmpl::kAttrStatic40);
  for (int32_t n = 1; n <= kFieldCount; ++n) {
    // Exactly these fields start kAttrStatic10: DATEINAC, DATELASTMN, LASTMNBY and every
    // calculated-table field from SEG1ID on. Any other field carrying it fails too.
    const bool flagged = n == kDateInac || n == kDateLastMn || n == kLastMnBy || n >= kSeg1Id;
    EXPECT_EQ(kView.attrs[n].initialFlags == tmpl::kAttrStatic10, flagged) << n;
  }
}

}  // namespace
}  // namespace qxdata
