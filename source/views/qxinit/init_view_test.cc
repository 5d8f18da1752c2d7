// QX0100's definition: the request record, the subview table, the rights
// Process takes.
#include "init_view.h"

#include <gtest/gtest.h>

#include <string>

#include "activation.h"
#include "template/layer_defs.h"
#include "template/rights.h"

namespace qxinit {
namespace {

// Only the view's definition is checked here: nothing is opened or run, so no company or session
// is needed.
TEST(InitView, Definition) {
  const tmpl::ViewDescriptor& d = kView;
  EXPECT_EQ(tmpl::DescriptorCheck(d), 0);
  EXPECT_STREQ(d.viewId, "QX0100");
  EXPECT_EQ(d.layer, tmpl::LayerKind::kProcess);
  // One table and no stored table or key: the request record exists only in the instance.
  ASSERT_EQ(d.tableCount, 1);
  EXPECT_EQ(d.storedTableCount, 0);
  EXPECT_EQ(d.keyCount, 0);
  EXPECT_EQ(d.tables[0].spec->recordLength, 9);
  struct Case {
    int32_t field;
    const char* name;
    uint16_t offset, size, type;
    bool editable;
  };
  // The offsets tile the 9-byte record with no gap: 0+2, 2+2, 4+3, 7+2 = 9.
  const Case cases[] = {{kOperation, "OPERATION", 0, 2, host::kTypeInt16, true},
                        {kActive, "ACTIVE", 2, 2, host::kTypeBool, false},
                        {kVersion, "VERSION", 4, 3, host::kTypeText, false},
                        {kLevel, "LEVEL", 7, 2, host::kTypeInt16, false}};
  ASSERT_EQ(d.fieldCount, static_cast<int32_t>(std::size(cases)));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const host::FieldEntry& f = tmpl::FieldDef(d, c.field);
    // The stored name is fixed width and padded with spaces, so trailing spaces are cut before
    // comparing; an all-space name gives npos, and npos + 1 wraps to 0, leaving an empty string.
    std::string name(f.name, sizeof f.name);
    EXPECT_EQ(name.substr(0, name.find_last_not_of(' ') + 1), c.name);
    EXPECT_EQ(f.offset, c.offset);
    EXPECT_EQ(f.wLength, c.size);
    EXPECT_EQ(f.type, c.type);
    // The initial flags are stored XORed with kAttrInitialXor, so that XOR is undone before the
    // editable bit is tested.
    const uint32_t word = d.attrs[c.field].initialFlags ^ tmpl::kAttrInitialXor;
    EXPECT_EQ((word & tmpl::kAttrEditable) != 0, c.editable);
  }
  // OPERATION: the list 1, 2; its first value is the default.
  const tmpl::EditRecord* list = d.attrs[kOperation].presentation;
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->count, 2);
  EXPECT_EQ(list->values[0], kOpActivate);
  EXPECT_EQ(list->values[1], kOpDeactivate);
  // The subview table, in order, all opened on demand; GL0001 only looked up.
  ASSERT_EQ(tmpl::CompositeCount(d), kSubviewCount);
  EXPECT_EQ(d.onDemandComposites, kSubviewCount);
  for (int e = 0; e < kSubviewCount; ++e) {
    EXPECT_STREQ(d.composites[e].viewId, kSubviewIds[e]) << e;
    // The entry kEntryGlAccounts is the only one expected to carry open flags; every other entry
    // has 0.
    EXPECT_EQ(d.composites[e].openFlags, e == kEntryGlAccounts ? 0x40u : 0u) << e;
  }
  EXPECT_STREQ(kSubviewIds[0], "QX0001");
  EXPECT_STREQ(kSubviewIds[kProductViews - 1], "QX0420");
  EXPECT_STREQ(kSubviewIds[kEntryAccounts], "GL0110");
  // Process takes every right of the setup resource.
  ASSERT_NE(d.process, nullptr);
  ASSERT_NE(d.process->processRight, nullptr);
  // The resource name is compared with its padding, so it must be space-filled to its full width.
  EXPECT_EQ(std::string(d.process->processRight->resource), "QXSETUP   ");
  EXPECT_EQ(d.process->processRight->rights, tmpl::kRightsAll);
}

}  // namespace
}  // namespace qxinit
