// The one shell of the output views: the build variant of the views that
// only the generator's transfer writes, and their definition over the
// catalogue tables (output_catalogue.h).
//
// The output views are plain template views built without composites:
// operation 2 answers no composites and operation 12 the record-changed
// flag (kViewNoComposites, kViewDirtyInline); they carry no hooks and no
// field checks, and no security list, so every user holds all rights on
// them. Only QX0420 tests rights (and so grants them all).
//
// A view over one catalogue table states what is its own in one
// OutputViewDef (ID, table name, texts, build, flags, lookups) and takes
// OneTableOutputView<def, builder, keys, fields>::kView; QX0401, over two
// tables, builds its tables and attributes itself and takes the rest from
// OutputDescriptor.
#ifndef DESIGN_OUTPUT_VIEW_H
#define DESIGN_OUTPUT_VIEW_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "output_catalogue.h"
#include "template/descriptor.h"

namespace qxdesign {

inline constexpr uint32_t kOutputViewFlags = tmpl::kViewNoComposites | tmpl::kViewDirtyInline;

inline constexpr tmpl::ViewHooks kOutputHooks = {
    .initNonBlankFields = tmpl::NoHook,
    .putEtc = nullptr,
    .processEtc = tmpl::NoHook,
    .verifyEtc = tmpl::NoHook,
    .afterOpen = tmpl::NoHook,
    .afterCreate = tmpl::NoHook,
};

// What one output view names of its own. A literal type with public
// members only, so that a definition is a template argument.
struct OutputViewDef {
  char viewId[7];    // "QX0400"
  char table[9];     // the stored table, "QXLINE" (the first for a two-table view)
  int32_t textBase;  // B: B+0 description, B+1 name, B+2 the key's name
  // Field n's label is labelBase + n; 0 means B+2+n (after the key's name).
  int32_t labelBase = 0;
  uint16_t build = tmpl::kBuild63A;
  int32_t buildDate = 20140815;
  uint32_t flags = kOutputViewFlags;
  // The lookups the view declares, all opened on demand (none: nullptr).
  const tmpl::CompositeEntry* lookups = nullptr;
  int32_t lookupCount = 0;
  // The name of its post trace lines ("cube" gives "cubePost"); empty:
  // the view ID.
  char postTraceName[8] = {};
  // Whether its table is stored compactly (OutputSpec): the tables of a
  // run's output are; QX0420's is not.
  bool compactStore = true;
};

// The label base of definition `d`.
constexpr int32_t OutputLabelBase(const OutputViewDef& d) {
  return d.labelBase != 0 ? d.labelBase : d.textBase + 2;
}

// The descriptor of output view `d` over its stored tables `tables`
// (tableCount of them: one is the plain layer, two the two-table layer),
// with key 0 `key` and `fieldCount` view fields described by `attrs`
// (fieldCount + 1 entries). The arrays must outlive the descriptor.
constexpr tmpl::ViewDescriptor OutputDescriptor(const OutputViewDef& d,
                                                const tmpl::TableDef* tables, int32_t tableCount,
                                                const tmpl::ViewKey* key,
                                                const tmpl::FieldAttr* attrs, int32_t fieldCount) {
  tmpl::ViewDescriptor v = {
      .viewId = {},
      .textBase = d.textBase,
      .build = d.build,
      .buildDate = d.buildDate,
      .level = tmpl::kLevel56A,
      .layer = tableCount == 1 ? tmpl::LayerKind::kPlain : tmpl::LayerKind::kTwoTable,
      .flags = d.flags,
      .tables = tables,
      .tableCount = tableCount,
      .storedTableCount = tableCount,
      .keys = key,
      .keyCount = 1,
      .attrs = attrs,
      .fieldCount = fieldCount,
      .fieldList = nullptr,
      .composites = d.lookups,
      .headerComposites = 0,
      .detailComposites = 0,
      .hierarchyComposites = 0,
      .onDemandComposites = d.lookupCount,
      .security = nullptr,
      .securityCount = 0,
      .hooks = kOutputHooks,
      .postTraceName = d.postTraceName[0] != 0 ? d.postTraceName : nullptr,
  };
  for (size_t i = 0; i < sizeof v.viewId; ++i) v.viewId[i] = d.viewId[i];
  return v;
}

// The attribute table of a one-table view over built table `b` with `keys`
// key fields: V view fields, labels labelBase + n.
template <size_t V, size_t S>
constexpr std::array<tmpl::FieldAttr, V + 1> OutputAttrs(const FieldTableBuilder<S>& b, int keys,
                                                         int32_t labelBase) {
  const BuiltField* tables[] = {b.fields.data()};
  return BuildAttrs<V>(OutputPlaces<V>(keys), tables, labelBase);
}

// Output view `D` over the one catalogue table that `Build` makes (an
// output_catalogue.h builder), keyed by its first `Keys` fields, with
// `Fields` view fields: the stored fields without the audit stamp.
template <OutputViewDef D, auto Build, int Keys, int32_t Fields>
struct OneTableOutputView {
  static constexpr auto kBuilt = Build();
  static constexpr auto kEntries = kBuilt.Entries();
  static constexpr host::TableSpec kSpec =
      OutputSpec(std::string_view(D.table), kBuilt, Keys, D.compactStore);
  static constexpr auto kKeySpec = OutputKeySpec<Keys>();
  static constexpr tmpl::TableDef kTables[] = {
      {&kSpec, kEntries.data(), kKeySpec.data(), kKeySpec.size()},
  };
  static constexpr tmpl::ViewKey kKeys[] = {OutputKey(static_cast<uint16_t>(D.textBase + 2), Keys)};
  static constexpr auto kAttrs = OutputAttrs<Fields>(kBuilt, Keys, OutputLabelBase(D));
  static constexpr tmpl::ViewDescriptor kView =
      OutputDescriptor(D, kTables, 1, kKeys, kAttrs.data(), Fields);
};

}  // namespace qxdesign

#endif  // DESIGN_OUTPUT_VIEW_H
