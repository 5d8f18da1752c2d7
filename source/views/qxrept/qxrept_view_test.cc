// The definition of QX0190: counts, offsets, boundary names, lists, masks
// and flags of its two tables as the report specification's layout has
// them.
#include "qxrept_view.h"

#include <gtest/gtest.h>

#include "design/view_layout_testing.h"

namespace qxrept {
namespace {

using host::kTypeDate;
using host::kTypeDecimal;
using host::kTypeInt16;
using host::kTypeInt32;
using host::kTypeText;
using qxdesign::testing::FieldCase;

// The text base 7000 and the 7003 passed to ExpectSoundDefinition match the kTextBase + 3 that
// qxrept_view.cc passes to BuildAttrs.
TEST(Qx0190Definition, CountsAndSizes) {
  const tmpl::ViewDescriptor& d = kView;
  EXPECT_STREQ(d.viewId, "QX0190");
  EXPECT_EQ(d.textBase, 7000);
  EXPECT_EQ(d.layer, tmpl::LayerKind::kTwoTable);
  EXPECT_EQ(d.fieldCount, 514);
  ASSERT_EQ(d.tableCount, 2);
  EXPECT_EQ(d.storedTableCount, 2);
  // Table names are compared as eight characters padded with spaces, so "QXREPT" must carry two
  // trailing blanks.
  EXPECT_EQ(std::string(d.tables[0].spec->name, 8), "QXREPT  ");
  // 3911 is the end of the last QXREPT field: AUDITINFO starts at offset 3909 and is 2 bytes long.
  EXPECT_EQ(d.tables[0].spec->recordLength, 3911);
  EXPECT_EQ(d.tables[0].spec->fieldCount, 73);
  EXPECT_EQ(std::string(d.tables[1].spec->name, 8), "QXREPT2 ");
  // The same rule holds here: PRNTCPTO5 starts at 2664 and is 2 bytes long, ending at 2666.
  EXPECT_EQ(d.tables[1].spec->recordLength, 2666);
  EXPECT_EQ(d.tables[1].spec->fieldCount, 450);
  // Both tables start with REPTDEFID and have a one-segment key 0, which is how they share the
  // single view key checked next.
  for (int t = 0; t < 2; ++t) {
    EXPECT_EQ(qxdesign::testing::NameOf(d.tables[t].fields[0]), "REPTDEFID") << t;
    EXPECT_EQ(d.tables[t].spec->key0Segments, 1) << t;
  }
  ASSERT_EQ(d.keyCount, 1);
  EXPECT_EQ(d.keys[0].fields[0], kReptDefId);
  // All 12 composite slots are opened on demand, although the Composite enum names only slots 0 to
  // 8.
  ASSERT_EQ(tmpl::CompositeCount(d), 12);
  EXPECT_EQ(d.onDemandComposites, 12);
  const char* views[] = {"QX0110", "QX0120", "QX0130", "CS0004", "CS0005", "QX0040",
                         "QX0030", "QX0035", "QX0001", "CS0001", "QX0111", "QX0121"};
  for (int i = 0; i < 12; ++i) {
    EXPECT_STREQ(d.composites[i].viewId, views[i]) << i;
    // 0x40 is the kLookup flag that qxrept_view.cc gives every composite entry.
    EXPECT_EQ(d.composites[i].openFlags, 0x40u) << i;
    // Slots 3, 4 and 9 (CS0004, CS0005 and CS0001) are the only ones linked to the system
    // database.
    EXPECT_EQ(d.composites[i].systemLink, (i == 3 || i == 4 || i == 9) ? 1u : 0u) << i;
  }
  // These two entries are tmpl::kDesignerSecurity as qxrept_view.cc uses it.
  ASSERT_EQ(d.securityCount, 2);
  EXPECT_EQ(d.security[0].rights, 0x1Fu);
  EXPECT_EQ(d.security[1].rights, 0x08u);
  qxdesign::testing::ExpectSoundDefinition(d, 7003);
}

TEST(Qx0190Definition, FieldsAtTheFamilyBoundaries) {
  // Each case gives the field number, name, table index (0 QXREPT, 1 QXREPT2), offset, type, size
  // and decimals. Offsets can be checked by hand: TEXT10 is at 1171 + 9 × 255 = 3466, and
  // CUSTCOL16 is at 3721 + 15 × 4 = 3781. In QXREPT2 each ten-entry int16 family spans 20 bytes,
  // for example BLNKLBFR1 at 36 and BLNKLAFT1 at 56. The ten 60-byte TOOLTIP fields span 600
  // bytes, from 276 to CANGROW1 at 876.
  const FieldCase cases[] = {
      {1, "REPTDEFID", 0, 0, kTypeText, 12, 0},       {2, "DESC", 0, 36, kTypeText, 250, 0},
      {3, "SWACTV", 0, 286, kTypeInt16, 2, 0},        {4, "DATEINAC", 0, 288, kTypeDate, 5, 0},
      {5, "DATELASTMN", 0, 293, kTypeDate, 5, 0},     {6, "LASTMNBY", 0, 298, kTypeText, 12, 0},
      {7, "COMMENT", 0, 310, kTypeText, 120, 0},      {8, "ROWSETID", 0, 430, kTypeText, 12, 0},
      {9, "COLSETID", 0, 442, kTypeText, 12, 0},      {10, "DATASETID", 0, 454, kTypeText, 12, 0},
      {11, "CURNCODE", 0, 466, kTypeText, 3, 0},      {12, "RATETYPE", 0, 469, kTypeText, 2, 0},
      {13, "SWRPTFILE", 0, 471, kTypeInt16, 2, 0},    {14, "RPTFILE", 0, 473, kTypeText, 255, 0},
      {15, "PAGESIZE", 0, 728, kTypeInt16, 2, 0},     {16, "ORIENTATN", 0, 730, kTypeInt16, 2, 0},
      {17, "UDHORIZ", 0, 732, kTypeDecimal, 10, 3},   {18, "UDVERT", 0, 742, kTypeDecimal, 10, 3},
      {19, "SWMARGINS", 0, 752, kTypeInt16, 2, 0},    {20, "MGNLEFT", 0, 754, kTypeDecimal, 10, 3},
      {21, "MGNRIGHT", 0, 764, kTypeDecimal, 10, 3},  {22, "MGNTOP", 0, 774, kTypeDecimal, 10, 3},
      {23, "MGNBOTTOM", 0, 784, kTypeDecimal, 10, 3}, {24, "NODYNCOLS", 0, 794, kTypeInt16, 2, 0},
      {25, "DEFLTFONT", 0, 796, kTypeText, 60, 0},    {26, "DFLTFNTSIZ", 0, 856, kTypeInt16, 2, 0},
      {27, "ROUNDING", 0, 858, kTypeInt16, 2, 0},     {28, "RPTTYPE", 0, 860, kTypeInt16, 2, 0},
      {29, "SWPAGENOS", 0, 862, kTypeInt16, 2, 0},    {30, "SUPRNOROWS", 0, 864, kTypeInt16, 2, 0},
      {31, "SWRPTOPTNS", 0, 866, kTypeInt16, 2, 0},   {32, "DELMETHOD", 0, 868, kTypeInt16, 2, 0},
      {33, "EMAILMSGID", 0, 870, kTypeText, 16, 0},   {34, "RECIPIENT", 0, 886, kTypeText, 12, 0},
      {35, "RECGROUP", 0, 898, kTypeText, 12, 0},     {36, "FORMAT", 0, 910, kTypeInt16, 2, 0},
      {37, "PRINTDIR", 0, 912, kTypeText, 255, 0},    {38, "NOCOPIES", 0, 1167, kTypeInt16, 2, 0},
      {39, "COLLATE", 0, 1169, kTypeInt16, 2, 0},     {40, "TEXT1", 0, 1171, kTypeText, 255, 0},
      {49, "TEXT10", 0, 3466, kTypeText, 255, 0},     {50, "CUSTCOL1", 0, 3721, kTypeInt32, 4, 0},
      {65, "CUSTCOL16", 0, 3781, kTypeInt32, 4, 0},   {66, "SWCUBE", 0, 3785, kTypeInt16, 2, 0},
      {67, "SWETYPE", 0, 3787, kTypeInt16, 2, 0},     {68, "FILENAME", 0, 3789, kTypeText, 120, 0},
      {69, "AUDITINFO", 0, 3909, kTypeInt16, 2, 0},   {70, "BLNKLBFR1", 1, 36, kTypeInt16, 2, 0},
      {80, "BLNKLAFT1", 1, 56, kTypeInt16, 2, 0},     {90, "SUPRESS1", 1, 76, kTypeInt16, 2, 0},
      {100, "SUPBLNK1", 1, 96, kTypeInt16, 2, 0},     {110, "PRNTBTTM1", 1, 116, kTypeInt16, 2, 0},
      {120, "NEWPGBFR1", 1, 136, kTypeInt16, 2, 0},   {130, "NEWPGAFT1", 1, 156, kTypeInt16, 2, 0},
      {140, "RESETPGN1", 1, 176, kTypeInt16, 2, 0},   {150, "SECBGCOL1", 1, 196, kTypeInt16, 2, 0},
      {160, "SECBGRED1", 1, 216, kTypeInt16, 2, 0},   {170, "SECBGGRN1", 1, 236, kTypeInt16, 2, 0},
      {180, "SECBGBLU1", 1, 256, kTypeInt16, 2, 0},   {190, "TOOLTIP1", 1, 276, kTypeText, 60, 0},
      {200, "CANGROW1", 1, 876, kTypeInt16, 2, 0},    {210, "HZALIGN1", 1, 896, kTypeInt16, 2, 0},
      {220, "CSSCLSS1", 1, 916, kTypeText, 60, 0},    {230, "LINETOP1", 1, 1516, kTypeInt16, 2, 0},
      {240, "LINEBOT1", 1, 1536, kTypeInt16, 2, 0},   {250, "LINELFT1", 1, 1556, kTypeInt16, 2, 0},
      {260, "LINERGT1", 1, 1576, kTypeInt16, 2, 0},   {270, "TIGHTHZ1", 1, 1596, kTypeInt16, 2, 0},
      {280, "DROPSHD1", 1, 1616, kTypeInt16, 2, 0},   {290, "BRDRCOL1", 1, 1636, kTypeInt16, 2, 0},
      {300, "BRDRRED1", 1, 1656, kTypeInt16, 2, 0},   {310, "BRDRGRN1", 1, 1676, kTypeInt16, 2, 0},
      {320, "BRDRBLU1", 1, 1696, kTypeInt16, 2, 0},   {330, "BDRBGCOL1", 1, 1716, kTypeInt16, 2, 0},
      {340, "BDRBGRED1", 1, 1736, kTypeInt16, 2, 0},  {350, "BDRBGGRN1", 1, 1756, kTypeInt16, 2, 0},
      {360, "BDRBGBLU1", 1, 1776, kTypeInt16, 2, 0},  {370, "FNTNAME1", 1, 1796, kTypeText, 60, 0},
      {380, "FNTSTYL1", 1, 2396, kTypeInt16, 2, 0},   {390, "FNTSIZE1", 1, 2416, kTypeInt16, 2, 0},
      {400, "FONTCOL1", 1, 2436, kTypeInt16, 2, 0},   {410, "FONTRED1", 1, 2456, kTypeInt16, 2, 0},
      {420, "FONTGRN1", 1, 2476, kTypeInt16, 2, 0},   {430, "FONTBLU1", 1, 2496, kTypeInt16, 2, 0},
      {440, "FNTUNDR1", 1, 2516, kTypeInt16, 2, 0},   {450, "FNTSTRK1", 1, 2536, kTypeInt16, 2, 0},
      {460, "TXTINTRP1", 1, 2556, kTypeInt16, 2, 0},  {470, "PRINTPG1", 1, 2576, kTypeInt16, 2, 0},
      {480, "PRNTPGFR1", 1, 2596, kTypeInt16, 2, 0},  {490, "PRNTPGTO1", 1, 2616, kTypeInt16, 2, 0},
      {499, "PRNTPGTO10", 1, 2634, kTypeInt16, 2, 0}, {500, "PRNTCPG1", 1, 2636, kTypeInt16, 2, 0},
      {505, "PRNTCPFR1", 1, 2646, kTypeInt16, 2, 0},  {510, "PRNTCPTO1", 1, 2656, kTypeInt16, 2, 0},
      {514, "PRNTCPTO5", 1, 2664, kTypeInt16, 2, 0},
  };
  // Only the first and last members of each numbered family are listed, which pins the stride of
  // every family.
  for (const FieldCase& c : cases) qxdesign::testing::ExpectField(kView, c);
}

TEST(Qx0190Definition, ListsMasksAndFlags) {
  using qxdesign::testing::ExpectList;
  using qxdesign::testing::ExpectMask;
  // The masks of REPTDEFID, ROWSETID to RATETYPE, and EMAILMSGID to RECGROUP use consecutive texts
  // 7603 to 7611, in field-number order.
  const int32_t masked[] = {1, 8, 9, 10, 11, 12, 33, 34, 35};
  for (int i = 0; i < 9; ++i) ExpectMask(kView, masked[i], 7603 + i);
  ExpectList(kView, kSwActv, 0, 2, 7614);
  // PAGESIZE: letter, legal, A4, A3 and user-defined (5); no 4.
  const tmpl::EditRecord* pages = kView.attrs[kPageSize].presentation;
  ASSERT_NE(pages, nullptr);
  ASSERT_EQ(pages->count, 5);
  EXPECT_EQ(pages->values[3], 3);
  EXPECT_EQ(pages->values[4], 5);
  EXPECT_EQ(pages->texts[4], 7620);
  ExpectList(kView, kRounding, 0, 8, 7623);
  constexpr int32_t kRptType = 28;
  // RPTTYPE (field 28) uses text 9284, outside the view's range, which is why the range loop below
  // skips it.
  ExpectList(kView, kRptType, 0, 2, 9284);  // the report type's one list, the request's too
  ExpectList(kView, kDelMethod, 0, 5, 7633);
  ExpectList(kView, 36, 0, 5, 7638);  // FORMAT
  // SECBGCOL1, BRDRCOL1, BDRBGCOL1, FONTCOL1 and FONTCOL10 share one colour-choice list starting
  // at text 7645.
  for (int32_t n : {150, 290, 330, 400, 409}) ExpectList(kView, n, 0, 17, 7645);
  // PRINTPG1, PRNTCPG1 and PRNTCPG5 share the list at 7679.
  for (int32_t n : {470, 500, 504}) ExpectList(kView, n, 0, 3, 7679);
  // SWRPTFILE, SWMARGINS, SUPRESS1, NEWPGAFT10, FNTUNDR1 and FNTSTRK10 share the two-entry list at
  // 7612.
  for (int32_t n : {13, 19, 90, 139, 440, 459}) ExpectList(kView, n, 0, 2, 7612);
  // Numeric fields such as the blank-line counts, the colour components and the page ranges have
  // no presentation.
  for (int32_t n : {70, 80, 160, 480, 514}) EXPECT_EQ(kView.attrs[n].presentation, nullptr) << n;
  for (int32_t n = 1; n <= kView.fieldCount; ++n) {
    // Only DATEINAC, DATELASTMN and LASTMNBY (fields 4 to 6) start with kAttrStatic10; every other
    // field starts with no flags.
    const bool flagged = n >= 4 && n <= 6;
    EXPECT_EQ(kView.attrs[n].initialFlags, flagged ? tmpl::kAttrStatic10 : 0u) << n;
  }
  // Every other list and mask text lies in the view's numbering range.
  for (int32_t n = 1; n <= kView.fieldCount; ++n) {
    const tmpl::EditRecord* p = kView.attrs[n].presentation;
    if (p == nullptr || n == kRptType) continue;
    // Kind 'M' is a mask with a single text, limited to 7603 to 7611. Every other kind is a list
    // whose texts must lie between 7612 and 7683.
    if (p->kind == 'M') {
      EXPECT_GE(p->maskText, 7603u);
      EXPECT_LE(p->maskText, 7611u);
    } else {
      for (uint16_t i = 0; i < p->count; ++i) {
        EXPECT_GE(p->texts[i], 7612) << n;
        EXPECT_LE(p->texts[i], 7683) << n;
      }
    }
  }
}

}  // namespace
}  // namespace qxrept
