// The definition check, and what a broken definition does to an open.
#include "descriptor.h"

#include <gtest/gtest.h>

#include <vector>

#include "host/alloc.h"
#include "open.h"
#include "tests/plugins/qxtest/qxtest_view.h"

namespace tmpl {
namespace {

// The test view passes the check, and its counts, its sentinel and the mapping from view fields to
// table fields match the plug-in's constants.
TEST(Descriptor, TestViewIsSound) {
  const ViewDescriptor& d = qxtest::kView;
  EXPECT_EQ(DescriptorCheck(d), 0);
  EXPECT_EQ(FieldCount(d), qxtest::kFieldCount);
  EXPECT_EQ(KeyCount(d), 1);
  EXPECT_EQ(d.attrs[0].tblNo, -1);
  // View field -> table field: names and places.
  const struct {
    int32_t field;
    const char* name;
    uint16_t offset, size;
  } fields[] = {{qxtest::kCode, "CODE      ", 0, 6},
                {qxtest::kName, "NAME      ", 30, 20},
                {qxtest::kHidden, "HIDDEN    ", 70, 4}};
  // Each view field resolves through its attribute entry to a host FieldEntry, whose name is
  // compared over all 10 blank-padded characters.
  for (const auto& f : fields) {
    ASSERT_TRUE(FieldValid(d, f.field));
    const host::FieldEntry& e = FieldDef(d, f.field);
    EXPECT_EQ(std::string(e.name, 10), f.name);
    EXPECT_EQ(e.offset, f.offset);
    EXPECT_EQ(e.wLength, f.size);
  }
  // Field 0 is the sentinel and kFieldCount + 1 lies past N, so FieldValid refuses both.
  EXPECT_FALSE(FieldValid(d, 0));
  EXPECT_FALSE(FieldValid(d, qxtest::kFieldCount + 1));
}

// Each entry is a copy of the good descriptor broken in one way, and each must fail both the check
// and an open without leaving an allocation behind.
TEST(Descriptor, BrokenDefinitionsAreRefusedBeforeAnyAllocation) {
  const ViewDescriptor& good = qxtest::kView;
  std::vector<FieldAttr> attrs(good.attrs, good.attrs + good.fieldCount + 1);
  host::FieldEntry wide[11];
  std::copy(good.tables[0].fields, good.tables[0].fields + 11, wide);
  wide[5].wLength = 200;  // NAME runs past the record
  const TableDef wideTable[] = {{good.tables[0].spec, wide, nullptr, 0}};
  ViewKey badKey = good.keys[0];
  badKey.fields[0] = 99;

  std::vector<ViewDescriptor> broken;
  ViewDescriptor d = good;
  // std::begin and std::end of the literal span seven bytes, the six characters and the NUL, which
  // fill viewId exactly.
  std::copy(std::begin("QX99A0"), std::end("QX99A0"), d.viewId);
  broken.push_back(d);
  d = good;
  attrs[0].tblNo = 0;  // no sentinel
  d.attrs = attrs.data();
  broken.push_back(d);
  // Puts the sentinel back so that this entry is broken only by its field index.
  attrs[0].tblNo = -1;
  attrs[2].fieldIndex = 11;  // past the table's fields
  d.attrs = attrs.data();
  broken.push_back(d);
  d = good;
  d.tables = wideTable;
  broken.push_back(d);
  d = good;
  d.keys = &badKey;
  broken.push_back(d);
  d = good;
  // A stored-table count that disagrees with the tables the descriptor lists.
  d.storedTableCount = 2;
  broken.push_back(d);
  d = good;
  d.onDemandComposites = 2;  // no composite list
  broken.push_back(d);

  // Each refused open must bring the live allocation count back to this value.
  const int64_t live = host::memLiveCount();
  for (size_t i = 0; i < broken.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(DescriptorCheck(broken[i]), host::HOST_BAD_ARGUMENT);
    // out starts non-null, so the test proves that OpenBody clears it when it fails.
    void* out = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(OpenBody(broken[i], 0, 1, 1, 0, nullptr, 0, &out), host::HOST_BAD_ARGUMENT);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(host::memLiveCount(), live);
  }
}

}  // namespace
}  // namespace tmpl
