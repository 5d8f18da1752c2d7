// Creating the row set tables through the runtime writes the predefined
// sets: the headers through QX0110, the lines as the raw images the
// predefined table gives, all with the creation of the header table.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "design/row_defaults.h"
#include "design/rowd_fields.h"
#include "host/link.h"
#include "host/record.h"
#include "host/runtime.h"
#include "host/session.h"
#include "host/table.h"
#include "predefined.h"
#include "rowh_view.h"
#include "rowset_testing.h"

namespace qxrowh {
namespace {

using RowSetCreate = testing::RowSetFixture;

// The empty record image of QXROWD with the line defaults.
std::vector<unsigned char> DefaultLine() {
  const tmpl::TableDef& t = qxdesign::rowd::kTables[0];
  std::vector<unsigned char> image(t.spec->recordLength, 0);
  for (uint16_t i = 0; i < t.spec->fieldCount; ++i)
    if (t.fields[i].type == host::kTypeText)
      std::memset(image.data() + t.fields[i].offset, ' ', t.fields[i].wLength);
  qxdesign::rowd::ApplyRowDefaults(image.data());
  return image;
}

TEST_F(RowSetCreate, WritesThePredefinedSetsWithTheHeaderTable) {
  ASSERT_EQ(host::viewCreate(h_, session_, link_), 0);
  EXPECT_EQ(Count(h_, ""), 3);
  const struct {
    const char* set;
    int lines;
  } sets[] = {{"BS", 26}, {"IS", 14}, {"SCF", 20}};
  for (const auto& s : sets) EXPECT_EQ(Count(d_, "", s.set), s.lines) << s.set;

  // Each header: its description and the seven colours, active.
  host::ViewHandle v = 0;
  ASSERT_EQ(host::viewOpen(h_, session_, link_, &v), 0);
  size_t count = 0;
  const PredefinedHeader* headers = PredefinedHeaders(&count);
  for (size_t i = 0; i < count; ++i) {
    char id[12];
    std::memset(id, ' ', sizeof id);
    std::memcpy(id, headers[i].rowSetId, std::strlen(headers[i].rowSetId));
    ASSERT_EQ(host::viewPut(h_, v, kRowSetId, id, sizeof id, false), 0);
    ASSERT_EQ(host::viewRead(h_, v), 0) << headers[i].rowSetId;
    char desc[60];
    ASSERT_EQ(host::viewGet(h_, v, kDesc, desc, sizeof desc), 0);
    EXPECT_EQ(std::string(desc, std::strlen(headers[i].desc)), headers[i].desc);
    int16_t active = 0;
    ASSERT_EQ(host::viewGet(h_, v, kSwActv, &active, sizeof active), 0);
    EXPECT_EQ(active, 1);
    for (int c = 0; c < kCustomColours; ++c) {
      int32_t colour = -1;
      ASSERT_EQ(host::viewGet(h_, v, CustCol(c + 1), &colour, sizeof colour), 0);
      EXPECT_EQ(colour, c < kPredefinedColours ? kPredefinedColour[c] : 0) << c;
    }
  }
  host::viewClose(h_, v);

  // Each line is stored exactly as the predefined table writes it; only
  // the audit stamp (after the key) is the host's.
  const tmpl::TableDef& t = qxdesign::rowd::kTables[0];
  host::TableHandle th = 0;
  ASSERT_EQ(host::tblOpen(link_, t.spec, 0, &th), 0);
  const PredefinedRow* rows = PredefinedRows(&count);
  ASSERT_EQ(count, 60u);
  const size_t audit = t.fields[2].offset, afterAudit = t.fields[6].offset;
  for (size_t i = 0; i < count; ++i) {
    std::vector<unsigned char> want = DefaultLine();
    WritePredefinedRow(rows[i], want.data());
    std::vector<unsigned char> got = want;
    std::memset(got.data() + audit, 0, afterAudit - audit);
    ASSERT_EQ(host::tblRead(link_, th, 0, got.data(), got.size()), 0) << rows[i].rowId;
    std::memcpy(got.data() + audit, want.data() + audit, afterAudit - audit);
    EXPECT_TRUE(got == want) << rows[i].rowSetId << " " << rows[i].rowId;
  }
  host::tblClose(link_, th);
}

// A lines table that exists before the header table is left as it is.
TEST_F(RowSetCreate, KeepsALinesTableThatExists) {
  ASSERT_EQ(host::viewCreate(d_, session_, link_), 0);
  EXPECT_EQ(Count(d_, "", "BS"), 0);
  ASSERT_EQ(host::viewCreate(h_, session_, link_), 0);
  EXPECT_EQ(Count(h_, ""), 3);
  EXPECT_EQ(Count(d_, "", "BS"), 0);
}

}  // namespace
}  // namespace qxrowh
