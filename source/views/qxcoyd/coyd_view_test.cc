// The definition of QX0011: stored and calculated tables, key, fields,
// presentation, checks and composites.
#include "coyd_view.h"

#include <gtest/gtest.h>

#include "coyd_hooks.h"
#include "design/view_layout_testing.h"

namespace qxcoyd {
namespace {

using host::kTypeDate;
using host::kTypeInt16;
using host::kTypeInt32;
using host::kTypeText;
using qxdesign::testing::FieldCase;

// Holds the descriptor to coyd_view.cc's data: two tables, one unique key over GROUPID and SEQNO,
// the header's security with the rights check, and the six composites in the order of the
// Composite slots.
TEST(Qx0011Definition, TablesKeyAndComposites) {
  const tmpl::ViewDescriptor& d = kView;
  EXPECT_STREQ(d.viewId, "QX0011");
  EXPECT_EQ(d.layer, tmpl::LayerKind::kDetail);
  ASSERT_EQ(d.tableCount, 2);
  // Table names are compared over all eight characters, so "QXCOYD" must come back padded with two
  // blanks.
  EXPECT_EQ(std::string(d.tables[0].spec->name, 8), "QXCOYD  ");
  EXPECT_EQ(d.tables[0].spec->recordLength, 48);
  // The calculated record is the five calculated fields laid end to end: 60 + 3 + 2 + 2 + 5 = 72,
  // matching the offsets checked in Fields.
  EXPECT_EQ(d.tables[1].spec->recordLength, 72);
  ASSERT_EQ(d.keyCount, 1);
  EXPECT_EQ(d.keys[0].segmentCount, 2);
  EXPECT_EQ(d.keys[0].fields[0], kGroupId);
  EXPECT_EQ(d.keys[0].fields[1], kSeqno);
  // The lines carry their header's security list and test the rights.
  ASSERT_EQ(d.securityCount, 2);
  EXPECT_EQ(std::string(d.security[0].resource), "QXSETUP   ");
  EXPECT_EQ(d.security[1].rights, 0x08u);
  EXPECT_NE(d.flags & tmpl::kViewCheckRights, 0u);
  EXPECT_EQ(d.headerComposites, 1);
  ASSERT_EQ(tmpl::CompositeCount(d), 6);
  const struct {
    const char* id;
    uint32_t flags, systemLink;
  } composites[] = {{"QX0010", 0, 0},    {"AS0020", 0x40, 1}, {"CS0001", 0x40, 0},
                    {"CS0002", 0x40, 0}, {"CS0004", 0x40, 1}, {"CS0005", 0x40, 1}};
  // The system-link column is 1 only for AS0020, CS0004 and CS0005; CS0001 and CS0002 stay 0
  // because each calculation opens them on a link to the member company.
  for (int i = 0; i < 6; ++i) {
    EXPECT_STREQ(d.composites[i].viewId, composites[i].id);
    EXPECT_EQ(d.composites[i].openFlags, composites[i].flags) << i;
    EXPECT_EQ(d.composites[i].systemLink, composites[i].systemLink) << i;
  }
  // kTextBase + 3 is 1103, the same text base BuildAttrs receives in coyd_view.cc.
  qxdesign::testing::ExpectSoundDefinition(d, kTextBase + 3);
}

TEST(Qx0011Definition, Fields) {
  // The stored offsets leave bytes 16..39 to the audit stamp after SEQNO (12 + 4 = 16), so ORGID
  // starts at 40 and RATETYPE ends at 48, the record length.
  const FieldCase cases[] = {
      {1, "GROUPID", 0, 0, kTypeText, 12, 0},  {2, "SEQNO", 0, 12, kTypeInt32, 4, 0},
      {3, "ORGID", 0, 40, kTypeText, 6, 0},    {4, "RATETYPE", 0, 46, kTypeText, 2, 0},
      {5, "DESC", 1, 0, kTypeText, 60, 0},     {6, "HOMECUR", 1, 60, kTypeText, 3, 0},
      {7, "PERDFSC", 1, 63, kTypeInt16, 2, 0}, {8, "QTR4PERD", 1, 65, kTypeInt16, 2, 0},
      {9, "BGNDATE1", 1, 67, kTypeDate, 5, 0},
  };
  for (const FieldCase& c : cases) qxdesign::testing::ExpectField(kView, c);
  EXPECT_EQ(kView.fieldCount, 9);
  EXPECT_EQ(kView.attrs[kOrgId].check, CoydCheckOrgId);
  EXPECT_EQ(kView.attrs[kRateType].check, CoydCheckRateType);
  // Each calculated field, 5 through 9, starts with the static flag the builder gives as kFlag10.
  for (int32_t n = kDesc; n <= kBgnDate1; ++n)
    EXPECT_EQ(kView.attrs[n].initialFlags, tmpl::kAttrStatic10) << n;
  const tmpl::EditRecord* periods = kView.attrs[kPerdFsc].presentation;
  ASSERT_NE(periods, nullptr);
  ASSERT_EQ(periods->count, 3);
  EXPECT_EQ(periods->values[1], 12);
  EXPECT_EQ(periods->values[2], 13);
  qxdesign::testing::ExpectList(kView, kQtr4Perd, 0, 5, kTextQuarter);
  qxdesign::testing::ExpectMask(kView, kOrgId, kMaskOrgId);
  qxdesign::testing::ExpectMask(kView, kHomeCur, kMaskHomeCur);
}

TEST(Qx0011Definition, EveryTextItNamesExists) { qxdesign::testing::ExpectTextsExist(kView); }

}  // namespace
}  // namespace qxcoyd
