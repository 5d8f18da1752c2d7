// The per-layer-kind records: every kind reaches its own record, and the
// overrides a record answers leave the build variants where they were.
#include "layer_ops.h"

#include <gtest/gtest.h>

#include <string>

#include "host/roto.h"

namespace tmpl {
namespace {

TEST(LayerOpsTest, EveryKindHasItsRecord) {
  const struct {
    LayerKind kind;
    const char* name;
    LayerKind recordKind;
  } cases[] = {
      {LayerKind::kPlain, "plain", LayerKind::kPlain},
      {LayerKind::kNoComposite, "plain", LayerKind::kPlain},
      {LayerKind::kHeader, "header", LayerKind::kHeader},
      {LayerKind::kDetail, "detail", LayerKind::kDetail},
      {LayerKind::kTwoTable, "two-table", LayerKind::kTwoTable},
      {LayerKind::kProcess, "process", LayerKind::kProcess},
      {LayerKind::kHeaderLines, "header-lines", LayerKind::kHeaderLines},
      {LayerKind::kExtension, "extension", LayerKind::kExtension},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const LayerOps& ops = LayerOpsFor(c.kind);
    EXPECT_EQ(std::string(ops.name), c.name);
    EXPECT_EQ(ops.kind, c.recordKind);
  }
}

// A descriptor good enough for the handler lookups (they read the layer,
// the flags and the table and key counts only).
ViewDescriptor Descriptor(LayerKind layer, uint32_t flags, int32_t stored, int32_t keys) {
  ViewDescriptor d{};
  d.layer = layer;
  d.flags = flags;
  d.storedTableCount = stored;
  d.tableCount = stored;
  d.keyCount = keys;
  return d;
}

TEST(LayerOpsTest, OverridesFollowTheDescriptor) {
  const struct {
    const char* name;
    ViewDescriptor d;
    int32_t op;
    bool overridden;
  } cases[] = {
      // A header view answers Dirty for header and lines, unless it answers
      // from its own flag (the build variant keeps it).
      {"header dirty", Descriptor(LayerKind::kHeaderLines, 0, 1, 1), host::OP_DIRTY, true},
      {"header dirty inline", Descriptor(LayerKind::kHeaderLines, kViewDirtyInline, 1, 1),
       host::OP_DIRTY, false},
      // The two-table filter delete needs both tables.
      {"two tables", Descriptor(LayerKind::kTwoTable, 0, 2, 1), host::OP_FILTER_DELETE, true},
      {"one table", Descriptor(LayerKind::kTwoTable, 0, 1, 1), host::OP_FILTER_DELETE, false},
      // A detail view without a table or key has no detail layer.
      {"detail", Descriptor(LayerKind::kDetail, 0, 1, 1), host::OP_INSERT, true},
      {"detail without key", Descriptor(LayerKind::kDetail, 0, 1, 0), host::OP_INSERT, false},
      // The process view's fixed answers, with and without an instance.
      {"process create", Descriptor(LayerKind::kProcess, 0, 0, 0), host::OP_CREATE, true},
      {"process exists", Descriptor(LayerKind::kProcess, 0, 0, 0), host::OP_EXISTS, true},
      {"process get", Descriptor(LayerKind::kProcess, 0, 0, 0), host::OP_GET, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const LayerOps& ops = LayerOpsFor(c.d.layer);
    ASSERT_NE(ops.handler, nullptr);
    EXPECT_EQ(ops.handler(c.d, c.op) != nullptr, c.overridden);
  }
}

}  // namespace
}  // namespace tmpl
