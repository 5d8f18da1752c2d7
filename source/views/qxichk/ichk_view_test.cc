// QX0999's definition: the request record and the subview table.
#include "ichk_view.h"

#include <gtest/gtest.h>

#include <string>

#include "check_walk.h"

namespace qxichk {
namespace {

TEST(IchkView, Definition) {
  const tmpl::ViewDescriptor& d = kView;
  EXPECT_EQ(tmpl::DescriptorCheck(d), 0);
  EXPECT_STREQ(d.viewId, "QX0999");
  EXPECT_EQ(d.layer, tmpl::LayerKind::kProcess);
  ASSERT_EQ(d.tableCount, 1);
  EXPECT_EQ(d.storedTableCount, 0);
  EXPECT_EQ(d.keyCount, 0);
  EXPECT_EQ(d.tables[0].spec->recordLength, 10);
  const char* names[] = {"RECID", "CHKORPHAN", "FIXORPHAN", "CHKSETUP", "FIXSETUP"};
  ASSERT_EQ(d.fieldCount, 5);
  for (int32_t n = 1; n <= d.fieldCount; ++n) {
    const host::FieldEntry& f = tmpl::FieldDef(d, n);
    std::string name(f.name, sizeof f.name);
    EXPECT_EQ(name.substr(0, name.find_last_not_of(' ') + 1), names[n - 1]);
    EXPECT_EQ(f.offset, 2 * (n - 1));
    EXPECT_EQ(f.wLength, 2);
    EXPECT_EQ(f.type, n == 1 ? host::kTypeInt16 : host::kTypeBool);
  }
  ASSERT_EQ(tmpl::CompositeCount(d), kSubviewCount);
  EXPECT_EQ(d.onDemandComposites, kSubviewCount);
  // Opened for checking: no open flags of their own (0x40 would put them in
  // read-ahead mode).
  for (int e = 0; e < kSubviewCount; ++e) {
    EXPECT_STREQ(d.composites[e].viewId, kSubviewIds[e]);
    EXPECT_EQ(d.composites[e].openFlags, 0u) << e;
  }
  // Every step names views of the table; the percentages rise.
  int percent = 0;
  for (const CheckStep& s : kCheckSteps) {
    SCOPED_TRACE(s.label);
    EXPECT_EQ(std::string(s.label).back(), '\n');
    EXPECT_GT(s.percent, percent);
    percent = s.percent;
    EXPECT_GE(s.entry, 0);
    EXPECT_LT(s.entry, kSubviewCount);
    EXPECT_EQ(s.shape == Shape::kHeaderDetail, s.detail >= 0);
  }
  EXPECT_STREQ(kSubviewIds[kCheckSteps[11].entry], "QX0405");  // group-by totals
}

}  // namespace
}  // namespace qxichk
