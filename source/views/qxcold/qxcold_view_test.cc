// The definition of QX0121: counts, offsets, boundary names, lists, masks
// and flags as the column line layout has them.
#include "qxcold_view.h"

#include <gtest/gtest.h>

#include "design/view_layout_testing.h"

namespace qxcold {
namespace {

using host::kTypeDate;
using host::kTypeDecimal;
using host::kTypeInt16;
using host::kTypeText;
using qxdesign::testing::FieldCase;

// Checks the descriptor's shape: 176 fields over two tables, the stored QXCOLD table of 3668
// bytes, one key of COLSETID then COLID, QX0120 as the single header composite, and two security
// entries.
TEST(Qx0121Definition, CountsAndSizes) {
  const tmpl::ViewDescriptor& d = kView;
  EXPECT_STREQ(d.viewId, "QX0121");
  EXPECT_EQ(d.layer, tmpl::LayerKind::kDetail);
  EXPECT_EQ(d.fieldCount, 176);
  ASSERT_EQ(d.tableCount, 2);
  EXPECT_EQ(d.storedTableCount, 1);
  // The table name is compared as 8 bytes, so its blank padding is part of the expectation.
  EXPECT_EQ(std::string(d.tables[0].spec->name, 8), "QXCOLD  ");
  EXPECT_EQ(d.tables[0].spec->recordLength, 3668);
  // The stored table holds 136 entries against the view's 132 stored fields (176 minus the 44
  // calculated ones); the difference lies in the stamp entries f[2] to f[5] checked below.
  EXPECT_EQ(d.tables[0].spec->fieldCount, 136);
  EXPECT_EQ(d.tables[0].spec->key0Segments, 2);
  EXPECT_EQ(d.tables[1].spec->fieldCount, 44);
  ASSERT_EQ(d.keyCount, 1);
  EXPECT_EQ(d.keys[0].segmentCount, 2);
  EXPECT_EQ(d.keys[0].fields[0], kColSetId);
  EXPECT_EQ(d.keys[0].fields[1], kColId);
  ASSERT_GE(tmpl::CompositeCount(d), 1);
  EXPECT_EQ(d.headerComposites, 1);
  EXPECT_STREQ(d.composites[0].viewId, "QX0120");
  ASSERT_EQ(d.securityCount, 2);
  // The first entry carries the five bits 0x1F, and the second carries 0x08 alone.
  EXPECT_EQ(d.security[0].rights, 0x1Fu);
  EXPECT_EQ(d.security[1].rights, 0x08u);
  qxdesign::testing::ExpectSoundDefinition(d, 5003);
  // The audit stamp lies between the key and the first heading.
  const host::FieldEntry* f = d.tables[0].fields;
  EXPECT_EQ(qxdesign::testing::NameOf(f[2]), "AUDTDATE");
  // COLID ends at byte 15, where AUDTDATE starts; AUDTORG at 33 with 6 bytes ends at 39, where
  // HEADER1 starts.
  EXPECT_EQ(f[2].offset, 15);
  EXPECT_EQ(qxdesign::testing::NameOf(f[5]), "AUDTORG");
  EXPECT_EQ(f[5].offset, 33);
}

// Each case gives field number, name, table (0 stored, 1 calculated), offset, type, size and
// decimals, for the first and last member of each repeated family.
TEST(Qx0121Definition, FieldsAtTheFamilyBoundaries) {
  const FieldCase cases[] = {
      {1, "COLSETID", 0, 0, kTypeText, 12, 0},
      {2, "COLID", 0, 12, kTypeText, 3, 0},
      {3, "HEADER1", 0, 39, kTypeText, 120, 0},
      {12, "HEADER10", 0, 1119, kTypeText, 120, 0},
      {13, "HDRTO1", 0, 1239, kTypeText, 3, 0},
      {22, "HDRTO10", 0, 1266, kTypeText, 3, 0},
      {23, "FUNCTION", 0, 1269, kTypeInt16, 2, 0},
      {24, "FIELDNAME", 0, 1271, kTypeInt16, 2, 0},
      {25, "FIELDHASH", 0, 1273, kTypeInt16, 2, 0},
      {26, "DESIGNATOR", 0, 1275, kTypeText, 1, 0},
      {27, "RPTYR", 0, 1276, kTypeText, 4, 0},
      {28, "RPTYROFF", 0, 1280, kTypeInt16, 2, 0},
      {29, "ACCTSEGREF", 0, 1282, kTypeInt16, 2, 0},
      {30, "SEGNO", 0, 1284, kTypeText, 6, 0},
      {31, "SWRANGE", 0, 1290, kTypeInt16, 2, 0},
      {32, "ACCTSEG", 0, 1292, kTypeText, 45, 0},
      {33, "ACCTSEGTO", 0, 1337, kTypeText, 45, 0},
      {34, "COYREFTYPE", 0, 1382, kTypeInt16, 2, 0},
      {35, "COYRANGE", 0, 1384, kTypeInt16, 2, 0},
      {36, "GROUPID", 0, 1386, kTypeText, 12, 0},
      {37, "ORGID", 0, 1398, kTypeText, 6, 0},
      {38, "ORGIDTO", 0, 1404, kTypeText, 6, 0},
      {39, "SELCRIT1", 0, 1410, kTypeText, 250, 0},
      {42, "SELCRIT4", 0, 2160, kTypeText, 250, 0},
      {43, "SELCRIT5", 0, 2410, kTypeText, 24, 0},
      {44, "COLWCTRL", 0, 2434, kTypeInt16, 2, 0},
      {45, "COLWIDTH", 0, 2436, kTypeDecimal, 10, 3},
      {46, "COLEXTSPAC", 0, 2446, kTypeDecimal, 10, 3},
      {47, "SWXPOS", 0, 2456, kTypeInt16, 2, 0},
      {48, "COLXPOS", 0, 2458, kTypeDecimal, 10, 3},
      {49, "PRINTCTRL", 0, 2468, kTypeInt16, 2, 0},
      {50, "SWZERO", 0, 2470, kTypeInt16, 2, 0},
      {51, "CALCTYPE", 0, 2472, kTypeInt16, 2, 0},
      {52, "COL1", 0, 2474, kTypeText, 3, 0},
      {65, "COL14", 0, 2513, kTypeText, 3, 0},
      {66, "COLFROM", 0, 2516, kTypeText, 3, 0},
      {67, "COLTO", 0, 2519, kTypeText, 3, 0},
      {68, "COLPER1", 0, 2522, kTypeText, 3, 0},
      {69, "COLPER2", 0, 2525, kTypeText, 3, 0},
      {70, "COL1OP", 0, 2528, kTypeInt16, 2, 0},
      {83, "COL14OP", 0, 2554, kTypeInt16, 2, 0},
      {84, "ROLLUPSW", 0, 2556, kTypeInt16, 2, 0},
      {85, "CURTYPE", 0, 2558, kTypeText, 1, 0},
      {86, "CURID", 0, 2559, kTypeText, 3, 0},
      {87, "BDRBGCOL1", 0, 2562, kTypeInt16, 2, 0},
      {96, "BDRBGCOL10", 0, 2580, kTypeInt16, 2, 0},
      {97, "BDRBGRED1", 0, 2582, kTypeInt16, 2, 0},
      {107, "BDRBGGRN1", 0, 2602, kTypeInt16, 2, 0},
      {117, "BDRBGBLU1", 0, 2622, kTypeInt16, 2, 0},
      {126, "BDRBGBLU10", 0, 2640, kTypeInt16, 2, 0},
      {127, "FORMULA1", 0, 2642, kTypeText, 250, 0},
      {130, "FORMULA4", 0, 3392, kTypeText, 250, 0},
      {131, "FORMULA5", 0, 3642, kTypeText, 24, 0},
      {132, "SWINCNONP", 0, 3666, kTypeInt16, 2, 0},
      {133, "IDXFRFISC", 1, 0, kTypeInt16, 2, 0},
      {134, "SELCRIT", 1, 2, kTypeText, 1024, 0},
      {135, "FILTER", 1, 1026, kTypeText, 1024, 0},
      {136, "FORMULA", 1, 2050, kTypeText, 1024, 0},
      {137, "SEG1ID", 1, 3074, kTypeText, 6, 0},
      {138, "SEG1TYPE", 1, 3080, kTypeInt16, 2, 0},
      {139, "SEG1DESC", 1, 3082, kTypeText, 60, 0},
      {140, "SEG1LEN", 1, 3142, kTypeInt16, 2, 0},
      {173, "SEG10ID", 1, 3704, kTypeText, 6, 0},
      {176, "SEG10LEN", 1, 3772, kTypeInt16, 2, 0},
  };
  // Offsets chain through the families: ten 120-byte headers from 39 end at 1239; SELCRIT1 to
  // SELCRIT4 at 250 bytes each from 1410 put SELCRIT5 at 2410; SWINCNONP at 3666 with 2 bytes ends
  // at 3668, the stored record length.
  for (const FieldCase& c : cases) qxdesign::testing::ExpectField(kView, c);
  // Each segment block is 6 + 2 + 60 + 2 = 70 bytes from 3074, so SEG10ID sits at 3074 + 9 x 70 =
  // 3704 and SEG10LEN at 3772, which ends the table at 3774.
  EXPECT_EQ(kView.tables[1].spec->recordLength, 3774);
}

TEST(Qx0121Definition, ListsMasksAndFlags) {
  using qxdesign::testing::ExpectList;
  using qxdesign::testing::ExpectMask;
  // COLSETID takes its own mask text, distinct from the column code mask.
  ExpectMask(kView, kColSetId, 5240);
  // Every column reference takes the column code mask.
  for (int32_t n : {2, 13, 22, 52, 65, 66, 67, 68, 69}) ExpectMask(kView, n, 5241);
  // The third and fourth arguments are the first value and the value count, as PRINTCTRL's 0 and 7
  // giving 0..6 shows.
  ExpectList(kView, kCalcType, 0, 5, 5202);
  ExpectList(kView, kFunction, 0, 10, 5256);
  ExpectList(kView, kAcctSegRef, 0, 2, 5254);
  ExpectList(kView, 49, 0, 7, 5207);   // PRINTCTRL 0..6
  ExpectList(kView, 87, 0, 18, 5214);  // BDRBGCOL1 0..17
  ExpectList(kView, 96, 0, 18, 5214);  // BDRBGCOL10
  // SWRANGE, COYRANGE, COLWCTRL, SWXPOS, SWZERO, ROLLUPSW and SWINCNONP are two-valued 0..1
  // switches sharing one list text.
  for (int32_t n : {31, 35, 44, 47, 50, 84, 132}) ExpectList(kView, n, 0, 2, 5200);
  // Fields numbered 1 to 132, the stored ones, start with no flags.
  for (int32_t n = 1; n < kIdxFrFisc; ++n) EXPECT_EQ(kView.attrs[n].initialFlags, 0u) << n;
  // Every field with a value check has its own check, also those with a
  // list (the list then only names the values).
  for (int32_t n : {kFunction, kFieldName, kFieldHash, kDesignator, kSegNo, kPrintCtrl, kCurType,
                    kCurId, kBdrBgCol1, kBdrBgCol1 + 9})
    EXPECT_NE(kView.attrs[n].check, nullptr) << n;
  // Fields from IDXFRFISC through kFieldCount, the calculated table, all carry kAttrStatic10;
  // attrs is indexed by field number, so the bound is inclusive.
  for (int32_t n = kIdxFrFisc; n <= kFieldCount; ++n)
    EXPECT_NE(kView.attrs[n].initialFlags & tmpl::kAttrStatic10, 0u) << n;
}

}  // namespace
}  // namespace qxcold
