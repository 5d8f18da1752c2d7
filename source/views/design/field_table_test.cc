// The field-table builder every view's tables are made with: names (prefix,
// number without leading zero, suffix, blank-padded to ten characters),
// offsets laid end to end, types, widths and decimals, the audit stamp, and
// the presentation, flags and checks the attribute table takes from it.
#include "design/field_table.h"

#include <gtest/gtest.h>

#include <string>

namespace qxdesign {
namespace {

using host::kTypeDate;
using host::kTypeDecimal;
using host::kTypeInt16;
using host::kTypeText;
using host::kTypeTime;

// Field 0 (CODE) carries this mask, so the test can check that the builder keeps its exact
// address.
constexpr tmpl::EditRecord kMask = {'M', 1, 4503, nullptr, nullptr};

// The check always refuses; the tests only compare whether each field's check pointer is null.
host::Status Refuse(tmpl::ViewInstance*, int32_t, const void*) { return host::VIEW_CHECK_FAILED; }

// Uses each builder path once: One, Audit's four stamps, a Family crossing from one-digit to
// two-digit numbers, Add with number 10 and with number 0 (no digits), decimals with flags,
// CheckLast on two fields, and a name of exactly ten characters.
constexpr auto Build() {
  FieldTableBuilder<17> b;
  b.One("CODE", kTypeText, 12, 0, &kMask);
  b.Audit();
  // first 9 and count 3 give n = 9, 10 and 11, so the names go from one digit to two.
  b.Family("ROW", 9, 3, kTypeText, 12);       // ROW9, ROW10, ROW11
  b.Add("SEG", 1, "ID", kTypeText, 6);        // SEG1ID
  b.Add("SEG", 10, "LEN", kTypeInt16, 2);     // SEG10LEN
  b.Add("TXT", 0, "FNTSTYL", kTypeInt16, 2);  // TXTFNTSTYL: no number
  b.One("AMOUNT", kTypeDecimal, 10, 3, nullptr, tmpl::kAttrStatic10);
  b.Family("COL", 1, 2, kTypeInt16, 2);
  b.CheckLast(2, Refuse, tmpl::kFieldCheckAlways);
  b.Add("SELCRIT", 5, "", kTypeText, 24);
  b.One("ABCDEFGHIJ", kTypeText, 1);  // exactly ten characters
  b.One("LAST", kTypeDate, 5);
  return b;
}
constexpr auto kBuilt = Build();
// 1 CODE + 4 audit + 3 ROW + SEG1ID, SEG10LEN, TXTFNTSTYL, AMOUNT + 2 COL + SELCRIT5, ABCDEFGHIJ,
// LAST = 17, which exactly fills the builder's array.
static_assert(kBuilt.count == 17, "every field added");
// The widths summed in record order come to 126, which is LAST's offset of 121 plus its width of
// 5.
static_assert(kBuilt.offset == 12 + 24 + 36 + 6 + 2 + 2 + 10 + 4 + 24 + 1 + 5, "laid end to end");

// Each expected offset is the running sum of the widths before it; for example SEG1ID at 72 = 36 +
// 3 × 12.
TEST(FieldTableBuilder, NamesOffsetsTypesAndSizes) {
  const struct {
    const char* name;
    uint16_t offset, width, type, decimals;
  } cases[] = {
      {"CODE      ", 0, 12, kTypeText, 0},  {"AUDTDATE  ", 12, 5, kTypeDate, 0},
      {"AUDTTIME  ", 17, 5, kTypeTime, 0},  {"AUDTUSER  ", 22, 8, kTypeText, 0},
      {"AUDTORG   ", 30, 6, kTypeText, 0},  {"ROW9      ", 36, 12, kTypeText, 0},
      {"ROW10     ", 48, 12, kTypeText, 0}, {"ROW11     ", 60, 12, kTypeText, 0},
      {"SEG1ID    ", 72, 6, kTypeText, 0},  {"SEG10LEN  ", 78, 2, kTypeInt16, 0},
      {"TXTFNTSTYL", 80, 2, kTypeInt16, 0}, {"AMOUNT    ", 82, 10, kTypeDecimal, 3},
      {"COL1      ", 92, 2, kTypeInt16, 0}, {"COL2      ", 94, 2, kTypeInt16, 0},
      {"SELCRIT5  ", 96, 24, kTypeText, 0}, {"ABCDEFGHIJ", 120, 1, kTypeText, 0},
      {"LAST      ", 121, 5, kTypeDate, 0},
  };
  const auto entries = kBuilt.Entries();
  ASSERT_EQ(std::size(cases), 17u);
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    const host::FieldEntry& e = entries[i];
    EXPECT_EQ(std::string(e.name, sizeof e.name), cases[i].name);
    EXPECT_EQ(e.offset, cases[i].offset);
    EXPECT_EQ(e.wLength, cases[i].width);
    EXPECT_EQ(e.type, cases[i].type);
    EXPECT_EQ(e.decimals, cases[i].decimals);
    const std::string name(cases[i].name);
    // Cutting at the first blank gives the unpadded name. ABCDEFGHIJ has no blank, so find returns
    // npos and the whole ten characters are compared.
    EXPECT_TRUE(NameIs(e, name.substr(0, name.find(' '))));
  }
}

TEST(FieldTableBuilder, PresentationFlagsAndChecksFollowTheirFields) {
  EXPECT_EQ(kBuilt.fields[0].presentation, &kMask);
  EXPECT_EQ(kBuilt.fields[1].presentation, nullptr);
  // Index 11 is AMOUNT, the only field given flags; index 10 is TXTFNTSTYL.
  EXPECT_EQ(kBuilt.fields[11].initialFlags, tmpl::kAttrStatic10);
  EXPECT_EQ(kBuilt.fields[10].initialFlags, 0u);
  for (size_t i = 0; i < kBuilt.count; ++i) {
    // Index 12 is COL1 and 13 is COL2, the last two fields added before CheckLast(2, …).
    const bool checked = i == 12 || i == 13;  // COL1, COL2
    EXPECT_EQ(kBuilt.fields[i].check != nullptr, checked) << i;
    EXPECT_EQ(kBuilt.fields[i].options, checked ? tmpl::kFieldCheckAlways : 0u) << i;
  }
}

}  // namespace
}  // namespace qxdesign
