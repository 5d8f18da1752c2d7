// The output column catalogue: counts, record lengths, offsets, widths and
// the names at every family's boundaries, per table; the view-field order
// the transfer uses.
#include "output_catalogue.h"

#include <gtest/gtest.h>

#include <string>

namespace qxdesign {
namespace {

// Names are fixed-width and blank-padded; trimming lets them compare with plain literals.
std::string Name(const host::FieldEntry& e) {
  std::string s(e.name, sizeof e.name);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// Checks each table's stored count, record length and key count against the catalogue's constants,
// and that its fields pack without gaps.
TEST(OutputCatalogue, TablesHaveTheirCountsAndLengths) {
  const struct {
    OutputTable table;
    const char* name;
    size_t stored;
    uint16_t length;
    int keys;
  } cases[] = {
      {OutputTable::kLine, "QXLINE", 494, 4996, 6},
      {OutputTable::kHead, "QXHEAD", 227, 3420, 2},
      {OutputTable::kHead2, "QXHEAD2", 411, 2588, 2},
      {OutputTable::kTotals, "QXTTLS", 107, 1157, 2},
      {OutputTable::kHeading, "QXHDR", 631, 4927, 2},
      {OutputTable::kCube, "QXCUBE", 50, 1770, 7},
      {OutputTable::kInfo, "QXINFO", 34, 1500, 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const OutputTableInfo& t = OutputTableOf(c.table);
    EXPECT_STREQ(t.name, c.name);
    // ASSERT rather than EXPECT: a wrong count would make the later field indexing unreliable, so
    // this table's checks stop here.
    ASSERT_EQ(t.fieldCount, c.stored);
    EXPECT_EQ(t.recordLength, c.length);
    EXPECT_EQ(t.keys, c.keys);
    // No gaps: each field starts where the one before ends, and the last
    // ends at the record length.
    uint16_t at = 0;
    // Each offset must equal the sum of the widths before it.
    for (size_t i = 0; i < t.fieldCount; ++i) {
      EXPECT_EQ(t.fields[i].entry.offset, at) << i;
      at = static_cast<uint16_t>(at + t.fields[i].entry.wLength);
    }
    // After the loop, `at` is the sum of every width, which must equal the record length.
    EXPECT_EQ(at, c.length);
    // The audit stamp follows the key.
    EXPECT_EQ(Name(t.fields[c.keys].entry), "AUDTDATE");
    EXPECT_EQ(Name(t.fields[c.keys + 3].entry), "AUDTORG");
  }
}

// Check points: view field n of a view has this name, type, width,
// decimals; where given, its stored offset.
TEST(OutputCatalogue, ViewFieldsAtTheFamilyBoundaries) {
  using host::kTypeDecimal, host::kTypeInt16, host::kTypeInt32, host::kTypeText;
  // View fields are numbered from 1, as the transfer numbers them. Audit fields never appear, so
  // after the key the numbers run 4 behind the stored indexes.
  const struct {
    OutputTable view;
    size_t field;  // view field number
    const char* name;
    uint16_t type, size, decimals;
  } cases[] = {
      {OutputTable::kLine, 1, "SEQNO", kTypeDecimal, 10, 0},
      {OutputTable::kLine, 6, "ACCTID", kTypeText, 45, 0},
      {OutputTable::kLine, 7, "GROUPBY", kTypeText, 125, 0},
      {OutputTable::kLine, 27, "SUPRAUDT", kTypeInt16, 2, 0},
      {OutputTable::kLine, 34, "BGCBLUE", kTypeInt16, 2, 0},
      {OutputTable::kLine, 35, "COLA", kTypeDecimal, 10, 3},
      {OutputTable::kLine, 60, "COLZ", kTypeDecimal, 10, 3},
      {OutputTable::kLine, 61, "COLAA", kTypeDecimal, 10, 3},
      {OutputTable::kLine, 87, "COLBA", kTypeDecimal, 10, 3},
      {OutputTable::kLine, 113, "COLCA", kTypeDecimal, 10, 3},
      {OutputTable::kLine, 133, "COLCU", kTypeDecimal, 10, 3},
      {OutputTable::kLine, 134, "COLDECA", kTypeInt16, 2, 0},
      {OutputTable::kLine, 232, "COLDECCU", kTypeInt16, 2, 0},
      {OutputTable::kLine, 233, "COLTYPEA", kTypeInt16, 2, 0},
      {OutputTable::kLine, 331, "COLTYPECU", kTypeInt16, 2, 0},
      {OutputTable::kLine, 332, "TXTTOOLTIP", kTypeText, 60, 0},
      {OutputTable::kLine, 361, "TXTINTERPN", kTypeInt16, 2, 0},
      {OutputTable::kLine, 362, "CURTOOLTIP", kTypeText, 60, 0},
      {OutputTable::kLine, 393, "CURREVSIGN", kTypeInt16, 2, 0},
      {OutputTable::kLine, 394, "PERTOOLTIP", kTypeText, 60, 0},
      {OutputTable::kLine, 426, "PERDECIMAL", kTypeInt16, 2, 0},
      {OutputTable::kLine, 427, "NUMTOOLTIP", kTypeText, 60, 0},
      {OutputTable::kLine, 459, "NUMDECIMAL", kTypeInt16, 2, 0},
      {OutputTable::kLine, 460, "ACCTBAL", kTypeText, 1, 0},
      {OutputTable::kLine, 468, "ACSEGVAL01", kTypeText, 15, 0},
      {OutputTable::kLine, 477, "ACSEGVAL10", kTypeText, 15, 0},
      {OutputTable::kLine, 479, "SEGVALD01", kTypeText, 60, 0},
      {OutputTable::kLine, 488, "SEGVALD10", kTypeText, 60, 0},
      {OutputTable::kLine, 490, "GROUPDESC", kTypeText, 255, 0},
      {OutputTable::kHead, 2, "SECTNO", kTypeInt32, 4, 0},
      {OutputTable::kHead, 3, "SWMARGINS", kTypeInt16, 2, 0},
      {OutputTable::kHead, 8, "TEXT1", kTypeText, 255, 0},
      {OutputTable::kHead, 17, "TEXT10", kTypeText, 255, 0},
      {OutputTable::kHead, 26, "XPOSA", kTypeInt32, 4, 0},
      {OutputTable::kHead, 124, "XPOSCU", kTypeInt32, 4, 0},
      {OutputTable::kHead, 223, "WDTHCU", kTypeInt32, 4, 0},
      {OutputTable::kHead, 224, "BLNKLBFR1", kTypeInt16, 2, 0},
      {OutputTable::kHead, 233, "BLNKLBFR10", kTypeInt16, 2, 0},
      {OutputTable::kHead, 304, "SECBGRED1", kTypeInt16, 2, 0},
      {OutputTable::kHead, 334, "TOOLTIP1", kTypeText, 60, 0},
      {OutputTable::kHead, 584, "PRINTPG1", kTypeInt16, 2, 0},
      {OutputTable::kHead, 613, "PRNTPGTO10", kTypeInt16, 2, 0},
      {OutputTable::kHead, 614, "PRNTCPG1", kTypeInt16, 2, 0},
      {OutputTable::kHead, 628, "PRNTCPTO5", kTypeInt16, 2, 0},
      {OutputTable::kTotals, 2, "GROUPBY", kTypeText, 125, 0},
      {OutputTable::kTotals, 3, "SECTNO", kTypeInt32, 4, 0},
      {OutputTable::kTotals, 5, "GRPTTLA", kTypeDecimal, 10, 3},
      {OutputTable::kTotals, 103, "GRPTTLCU", kTypeDecimal, 10, 3},
      {OutputTable::kHeading, 3, "SUPRESS", kTypeInt16, 2, 0},
      {OutputTable::kHeading, 5, "SECBGRED", kTypeInt16, 2, 0},
      {OutputTable::kHeading, 8, "TOOLTIP", kTypeText, 60, 0},
      {OutputTable::kHeading, 24, "FNTNAME", kTypeText, 60, 0},
      {OutputTable::kHeading, 33, "SPANLIKE", kTypeInt16, 2, 0},
      {OutputTable::kHeading, 34, "COLA", kTypeText, 35, 0},
      {OutputTable::kHeading, 132, "COLCU", kTypeText, 35, 0},
      {OutputTable::kHeading, 133, "WDTHA", kTypeInt32, 4, 0},
      {OutputTable::kHeading, 232, "SWBDRBGA", kTypeInt16, 2, 0},
      {OutputTable::kHeading, 331, "BDRBGREDA", kTypeInt16, 2, 0},
      {OutputTable::kHeading, 430, "BDRBGGRNA", kTypeInt16, 2, 0},
      {OutputTable::kHeading, 529, "BDRBGBLUA", kTypeInt16, 2, 0},
      {OutputTable::kHeading, 627, "BDRBGBLUCU", kTypeInt16, 2, 0},
      {OutputTable::kCube, 7, "COLID", kTypeText, 3, 0},
      {OutputTable::kCube, 8, "COYNAME", kTypeText, 60, 0},
      {OutputTable::kCube, 18, "ACCTGRPCAT", kTypeInt16, 2, 0},
      {OutputTable::kCube, 20, "SEGVAL01", kTypeText, 15, 0},
      {OutputTable::kCube, 30, "ACCTSEGVAL", kTypeText, 15, 0},
      {OutputTable::kCube, 31, "SEGVAL01D", kTypeText, 60, 0},
      {OutputTable::kCube, 40, "SEGVAL10D", kTypeText, 60, 0},
      {OutputTable::kCube, 41, "LABEL1", kTypeText, 35, 0},
      {OutputTable::kCube, 46, "AMOUNT", kTypeDecimal, 10, 3},
      {OutputTable::kInfo, 1, "REPORTID", kTypeText, 12, 0},
      {OutputTable::kInfo, 14, "ACCTGRPCAT", kTypeText, 70, 0},
      {OutputTable::kInfo, 15, "SEGMENT01", kTypeText, 80, 0},
      {OutputTable::kInfo, 24, "SEGMENT10", kTypeText, 80, 0},
      {OutputTable::kInfo, 30, "AMOUNT", kTypeDecimal, 10, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(c.field));
    const std::vector<OutputColumn> cols = OutputColumns(c.view);
    // Guards the 1-based index, so a field past the view's end fails instead of reading out of
    // range.
    ASSERT_LE(c.field, cols.size());
    const OutputColumn& col = cols[c.field - 1];
    EXPECT_EQ(col.name, c.name);
    EXPECT_EQ(col.type, c.type);
    EXPECT_EQ(col.size, c.size);
    EXPECT_EQ(col.decimals, c.decimals);
  }
}

// Each count is the stored count minus 4 audit fields. kHead2 also drops its 2 keys (405), and
// kHead adds those 405 to QXHEAD's 223.
TEST(OutputCatalogue, ViewsHaveTheirFieldCounts) {
  EXPECT_EQ(OutputColumns(OutputTable::kLine).size(), 490u);
  EXPECT_EQ(OutputColumns(OutputTable::kHead).size(), 628u);
  EXPECT_EQ(OutputColumns(OutputTable::kHead2).size(), 405u);
  EXPECT_EQ(OutputColumns(OutputTable::kTotals).size(), 103u);
  EXPECT_EQ(OutputColumns(OutputTable::kHeading).size(), 627u);
  EXPECT_EQ(OutputColumns(OutputTable::kCube).size(), 46u);
  EXPECT_EQ(OutputColumns(OutputTable::kInfo).size(), 30u);
}

// Stored offsets of a few fields, and that every name is unique within its
// table.
TEST(OutputCatalogue, OffsetsAndUniqueNames) {
  // Example: QXLINE's GROUPBY at 153 is the key's 10+4+4+60+6+45 = 129 bytes plus 24 for the audit
  // stamp. QXCUBE's COYNAME at 108 is 84 key bytes plus the same 24.
  const struct {
    OutputTable table;
    const char* name;
    uint16_t offset;
  } cases[] = {
      {OutputTable::kLine, "SUPRAUDT", 1369},   {OutputTable::kLine, "GROUPBY", 153},
      {OutputTable::kHead, "SWAUDTINFO", 2610}, {OutputTable::kHead2, "PRINTPG1", 2498},
      {OutputTable::kHead2, "BLNKLBFR1", 38},   {OutputTable::kCube, "COYNAME", 108},
      {OutputTable::kInfo, "AMOUNT", 1490},     {OutputTable::kTotals, "GRPTTLA", 167},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const OutputTableInfo& t = OutputTableOf(c.table);
    // Counting the matches shows both that the name exists and that it occurs exactly once.
    int found = 0;
    for (size_t i = 0; i < t.fieldCount; ++i) {
      if (Name(t.fields[i].entry) != c.name) continue;
      ++found;
      EXPECT_EQ(t.fields[i].entry.offset, c.offset);
    }
    EXPECT_EQ(found, 1);
  }
  // Compares every pair of names in each table. Duplicates would make a lookup by name, like the
  // ones above, ambiguous.
  for (OutputTable t :
       {OutputTable::kLine, OutputTable::kHead, OutputTable::kHead2, OutputTable::kTotals,
        OutputTable::kHeading, OutputTable::kCube, OutputTable::kInfo}) {
    const OutputTableInfo& info = OutputTableOf(t);
    for (size_t i = 0; i < info.fieldCount; ++i)
      for (size_t j = i + 1; j < info.fieldCount; ++j)
        EXPECT_NE(Name(info.fields[i].entry), Name(info.fields[j].entry)) << info.name << " " << i;
  }
}

// Lists only where the report specification's field has one; free-form
// masks on the cube views' codes; nothing on the report lines.
TEST(OutputCatalogue, PresentationsAreTheSourcesOrFreeForm) {
  // Looks up a stored field's presentation by trimmed name.
  auto presentation = [](OutputTable t, const char* name) -> const tmpl::EditRecord* {
    const OutputTableInfo& info = OutputTableOf(t);
    for (size_t i = 0; i < info.fieldCount; ++i)
      if (Name(info.fields[i].entry) == name) return info.fields[i].presentation;
    // An absent name fails here, so a nullptr expectation cannot pass because the name is missing.
    ADD_FAILURE() << name;
    return nullptr;
  };
  EXPECT_EQ(presentation(OutputTable::kHead, "ROUNDING"), &kOutRounding);
  EXPECT_EQ(presentation(OutputTable::kHead, "SWAUDTINFO"), &kOutYesNo);
  EXPECT_EQ(presentation(OutputTable::kHead2, "HZALIGN3"), &kOutAlign);
  EXPECT_EQ(presentation(OutputTable::kHead2, "PRNTCPG5"), &kOutPages);
  EXPECT_EQ(presentation(OutputTable::kHead2, "FNTSIZE1"), nullptr);
  EXPECT_EQ(presentation(OutputTable::kCube, "ACCTID"), &kOutFreeMask);
  // The cube's category field has no list, although it is a 16-bit code like the page-header
  // fields that carry lists.
  EXPECT_EQ(presentation(OutputTable::kCube, "ACCTGRPCAT"), nullptr);
  EXPECT_EQ(presentation(OutputTable::kInfo, "REPORTID"), &kOutFreeMask);
  // Report lines, totals and heading lines must carry no presentation on any field, keys included.
  for (OutputTable t : {OutputTable::kLine, OutputTable::kTotals, OutputTable::kHeading}) {
    const OutputTableInfo& info = OutputTableOf(t);
    for (size_t i = 0; i < info.fieldCount; ++i)
      EXPECT_EQ(info.fields[i].presentation, nullptr) << info.name << " " << i;
  }
}

}  // namespace
}  // namespace qxdesign
