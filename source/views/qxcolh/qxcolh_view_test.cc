// The definition of QX0120: counts, offsets, boundary names, lists, masks
// and flags as the column set header's layout has them.
#include "qxcolh_view.h"

#include <gtest/gtest.h>

#include "design/view_layout_testing.h"

namespace qxcolh {
namespace {

using host::kTypeDate;
using host::kTypeDecimal;
using host::kTypeInt16;
using host::kTypeInt32;
using host::kTypeText;
using qxdesign::testing::FieldCase;

// Field 381 is the last of the 4 calculated fields, which live in table 1 (PROCESSCMD 2 + COPYTO
// 12 + PCOLID 3 + TOPOSORT 300 = 317 bytes). The stored record's 2650 bytes end with SPANLIKE10 at
// offset 2648, width 2.
TEST(Qx0120Definition, CountsAndSizes) {
  const tmpl::ViewDescriptor& d = kView;
  EXPECT_STREQ(d.viewId, "QX0120");
  EXPECT_EQ(d.textBase, 4000);
  EXPECT_EQ(d.layer, tmpl::LayerKind::kHeaderLines);
  EXPECT_EQ(d.fieldCount, 381);
  ASSERT_EQ(d.tableCount, 2);
  EXPECT_EQ(d.storedTableCount, 1);
  // The table name is compared as all 8 bytes, so it must carry its trailing blanks.
  EXPECT_EQ(std::string(d.tables[0].spec->name, 8), "QXCOLH  ");
  EXPECT_EQ(d.tables[0].spec->recordLength, 2650);
  EXPECT_EQ(d.tables[0].spec->fieldCount, 381);
  EXPECT_EQ(d.tables[0].spec->keyCount, 1);
  EXPECT_EQ(d.tables[1].spec->recordLength, 317);
  EXPECT_EQ(d.tables[1].spec->fieldCount, 4);
  ASSERT_EQ(d.keyCount, 1);
  EXPECT_EQ(d.keys[0].segmentCount, 1);
  // The single key segment is field 1, COLSETID.
  EXPECT_EQ(d.keys[0].fields[0], 1);
  ASSERT_EQ(tmpl::CompositeCount(d), 3);
  EXPECT_STREQ(d.composites[0].viewId, "QX0121");
  EXPECT_EQ(d.composites[0].openFlags, 0u);
  EXPECT_STREQ(d.composites[1].viewId, "QX0120");
  EXPECT_EQ(d.composites[1].openFlags, 0x40u);
  EXPECT_STREQ(d.composites[2].viewId, "QX0121");
  EXPECT_EQ(d.composites[2].openFlags, 0x40u);
  EXPECT_EQ(d.detailComposites, 1);
  ASSERT_EQ(d.securityCount, 2);
  EXPECT_EQ(std::string(d.security[0].resource), "QXDESIGNER");
  EXPECT_EQ(d.security[0].rights, 0x1Fu);
  // The resource name is compared with its trailing blank, so it must be stored padded.
  EXPECT_EQ(std::string(d.security[1].resource), "QXCOMMINQ ");
  EXPECT_EQ(d.security[1].rights, 0x08u);
  // 4003 is the text base plus 3, matching the kTextBase + 3 that qxcolh_view.cc passes to
  // BuildAttrs.
  qxdesign::testing::ExpectSoundDefinition(d, 4003);
}

TEST(Qx0120Definition, FieldsAtTheFamilyBoundaries) {
  // Each case gives number, name, table, offset within that table, type, width and decimals. The
  // first and last member of a family pin its stride: SUPRESS10 sits at 210 + 9 × 2 = 228, and
  // TOOLTIP10 at 330 + 9 × 60 = 870. Table 1 offsets restart at 0.
  const FieldCase cases[] = {
      {1, "COLSETID", 0, 0, kTypeText, 12, 0},       {2, "DESC", 0, 36, kTypeText, 60, 0},
      {3, "SWACTV", 0, 96, kTypeInt16, 2, 0},        {4, "DATEINAC", 0, 98, kTypeDate, 5, 0},
      {5, "DATELASTMN", 0, 103, kTypeDate, 5, 0},    {6, "LASTMNBY", 0, 108, kTypeText, 12, 0},
      {7, "COLWCTRL", 0, 120, kTypeInt16, 2, 0},     {8, "COLWIDTH", 0, 122, kTypeDecimal, 10, 3},
      {9, "SWXPOS", 0, 132, kTypeInt16, 2, 0},       {10, "COLXPOS", 0, 134, kTypeDecimal, 10, 3},
      {11, "NOHEADERS", 0, 144, kTypeInt16, 2, 0},   {12, "CUSTCOL1", 0, 146, kTypeInt32, 4, 0},
      {27, "CUSTCOL16", 0, 206, kTypeInt32, 4, 0},   {28, "SUPRESS1", 0, 210, kTypeInt16, 2, 0},
      {37, "SUPRESS10", 0, 228, kTypeInt16, 2, 0},   {38, "SUPBLNK1", 0, 230, kTypeInt16, 2, 0},
      {48, "SECBGCOL1", 0, 250, kTypeInt16, 2, 0},   {58, "SECBGRED1", 0, 270, kTypeInt16, 2, 0},
      {68, "SECBGGRN1", 0, 290, kTypeInt16, 2, 0},   {78, "SECBGBLU1", 0, 310, kTypeInt16, 2, 0},
      {88, "TOOLTIP1", 0, 330, kTypeText, 60, 0},    {97, "TOOLTIP10", 0, 870, kTypeText, 60, 0},
      {98, "CANGROW1", 0, 930, kTypeInt16, 2, 0},    {108, "HZALIGN1", 0, 950, kTypeInt16, 2, 0},
      {118, "CSSCLSS1", 0, 970, kTypeText, 60, 0},   {128, "LINETOP1", 0, 1570, kTypeInt16, 2, 0},
      {138, "LINEBOT1", 0, 1590, kTypeInt16, 2, 0},  {148, "LINELFT1", 0, 1610, kTypeInt16, 2, 0},
      {158, "LINERGT1", 0, 1630, kTypeInt16, 2, 0},  {168, "TIGHTHZ1", 0, 1650, kTypeInt16, 2, 0},
      {178, "DROPSHD1", 0, 1670, kTypeInt16, 2, 0},  {188, "BRDRCOL1", 0, 1690, kTypeInt16, 2, 0},
      {198, "BRDRRED1", 0, 1710, kTypeInt16, 2, 0},  {208, "BRDRGRN1", 0, 1730, kTypeInt16, 2, 0},
      {218, "BRDRBLU1", 0, 1750, kTypeInt16, 2, 0},  {228, "BDRBGCOL1", 0, 1770, kTypeInt16, 2, 0},
      {238, "BDRBGRED1", 0, 1790, kTypeInt16, 2, 0}, {248, "BDRBGGRN1", 0, 1810, kTypeInt16, 2, 0},
      {258, "BDRBGBLU1", 0, 1830, kTypeInt16, 2, 0}, {267, "BDRBGBLU10", 0, 1848, kTypeInt16, 2, 0},
      {268, "FNTNAME1", 0, 1850, kTypeText, 60, 0},  {278, "FNTSTYL1", 0, 2450, kTypeInt16, 2, 0},
      {288, "FNTSIZE1", 0, 2470, kTypeInt16, 2, 0},  {298, "FONTCOL1", 0, 2490, kTypeInt16, 2, 0},
      {308, "FONTRED1", 0, 2510, kTypeInt16, 2, 0},  {318, "FONTGRN1", 0, 2530, kTypeInt16, 2, 0},
      {328, "FONTBLU1", 0, 2550, kTypeInt16, 2, 0},  {338, "FNTUNDR1", 0, 2570, kTypeInt16, 2, 0},
      {348, "FNTSTRK1", 0, 2590, kTypeInt16, 2, 0},  {358, "TXTINTRP1", 0, 2610, kTypeInt16, 2, 0},
      {368, "SPANLIKE1", 0, 2630, kTypeInt16, 2, 0}, {377, "SPANLIKE10", 0, 2648, kTypeInt16, 2, 0},
      {378, "PROCESSCMD", 1, 0, kTypeInt16, 2, 0},   {379, "COPYTO", 1, 2, kTypeText, 12, 0},
      {380, "PCOLID", 1, 14, kTypeText, 3, 0},       {381, "TOPOSORT", 1, 17, kTypeText, 300, 0},
  };
  // The audit check below tests a prefix, because rfind with position 0 matches only at the start
  // of the name.
  for (const FieldCase& c : cases) qxdesign::testing::ExpectField(kView, c);
  // The audit stamp is stored but is not a view field.
  for (int32_t n = 1; n <= kView.fieldCount; ++n)
    EXPECT_NE(qxdesign::testing::NameOf(tmpl::FieldDef(kView, n)).rfind("AUDT", 0), 0u) << n;
}

TEST(Qx0120Definition, ListsMasksAndFlags) {
  using qxdesign::testing::ExpectList;
  using qxdesign::testing::ExpectMask;
  ExpectMask(kView, kColSetId, 4503);
  ExpectMask(kView, kCopyTo, 4504);
  ExpectMask(kView, kPColId, 4505);
  // COLWCTRL shares list 4506 with the on/off fields checked below, so one list text serves all of
  // them.
  ExpectList(kView, kSwActv, 0, 2, 4508);
  ExpectList(kView, 7, 0, 2, 4506);  // COLWCTRL
  ExpectList(kView, kProcessCmd, 0, 6, 4510);
  ExpectList(kView, kNoHeaders, 1, 10, 4516);
  // These are the first and last of the SECBGCOL and FONTCOL families and the first of BRDRCOL and
  // BDRBGCOL, so every colour choice shares list 4526.
  for (int32_t n : {48, 57, 188, 228, 298, 307}) ExpectList(kView, n, 0, 17, 4526);
  // 128 is LINETOP1 and 167 is LINERGT10 (158 + 9), the two ends of the four line families.
  for (int32_t n : {128, 167}) ExpectList(kView, n, 0, 5, 4543);
  ExpectList(kView, 278, 0, 4, 4548);  // FNTSTYL1
  ExpectList(kView, 108, 0, 5, 4552);  // HZALIGN1
  ExpectList(kView, 367, 0, 3, 4557);  // TXTINTRP10
  // These are the first members of the switch families, plus SPANLIKE10 as the very last stored
  // field.
  for (int32_t n : {28, 38, 98, 168, 178, 338, 348, 368, 377}) ExpectList(kView, n, 0, 2, 4506);
  // Colour components, tooltips, CSS classes, font names and sizes take free values, so they have
  // no presentation.
  for (int32_t n : {58, 88, 118, 268, 288, 308})
    EXPECT_EQ(kView.attrs[n].presentation, nullptr) << n;
  // attrs is indexed by field number, so the loop starts at 1.
  for (int32_t n = 1; n <= kView.fieldCount; ++n) {
    // Only DATEINAC, DATELASTMN, LASTMNBY and TOPOSORT start with kAttrStatic10; every other field
    // must start with no flags.
    const bool flagged = n == 4 || n == 5 || n == 6 || n == kTopoSort;
    EXPECT_EQ(kView.attrs[n].initialFlags, flagged ? tmpl::kAttrStatic10 : 0u) << n;
  }
}

}  // namespace
}  // namespace qxcolh
