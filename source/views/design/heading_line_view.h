// The definition of the column-heading views QX0411..QX0415: heading line
// `Line` (1..5) of each section of a generated run, in table QXHDR<Line>.
// The five views are alike but for their ID, table and texts; each
// plug-in (qxhdr1..qxhdr5) exports HeadingLineView<n>::kView. The five
// share one set of field labels.
#ifndef DESIGN_HEADING_LINE_VIEW_H
#define DESIGN_HEADING_LINE_VIEW_H

#include <iterator>
#include <string_view>

#include "output_view.h"

namespace qxdesign {

inline constexpr int32_t kHeadingTextBase = 14000;   // QX0411; each next view 10 on
inline constexpr int32_t kHeadingLabelBase = 14100;  // field n's label: base + n

template <int Line>
struct HeadingLineView {
  static_assert(Line >= 1 && Line <= 5, "heading lines 1 to 5");

  static constexpr int32_t kTextBase = kHeadingTextBase + 10 * (Line - 1);
  static constexpr char kTable[] = {'Q', 'X', 'H', 'D', 'R', static_cast<char>('0' + Line), '\0'};

  static constexpr auto kBuilt = HeadingTable();
  static constexpr auto kEntries = kBuilt.Entries();
  static constexpr host::TableSpec kSpec =
      OutputSpec(std::string_view(kTable, 6), kBuilt, kHeadingKeys);
  static constexpr auto kKeySpec = OutputKeySpec<kHeadingKeys>();
  static constexpr tmpl::TableDef kTables[] = {
      {&kSpec, kEntries.data(), kKeySpec.data(), kKeySpec.size()},
  };
  static constexpr tmpl::ViewKey kKeys[] = {OutputKey(kTextBase + 2, kHeadingKeys)};
  static constexpr auto kAttrs =
      OutputAttrs<kHeadingViewFields>(kBuilt, kHeadingKeys, kHeadingLabelBase);

  static constexpr tmpl::ViewDescriptor kView = {
      .viewId = {'Q', 'X', '0', '4', '1', static_cast<char>('0' + Line), '\0'},
      .textBase = kTextBase,
      .build = tmpl::kBuild63A,
      .buildDate = 20140815,
      .level = tmpl::kLevel56A,
      .layer = tmpl::LayerKind::kPlain,
      .flags = kOutputViewFlags,
      .tables = kTables,
      .tableCount = static_cast<int32_t>(std::size(kTables)),
      .storedTableCount = 1,
      .keys = kKeys,
      .keyCount = static_cast<int32_t>(std::size(kKeys)),
      .attrs = kAttrs.data(),
      .fieldCount = kHeadingViewFields,
      .fieldList = nullptr,
      .composites = nullptr,
      .headerComposites = 0,
      .detailComposites = 0,
      .hierarchyComposites = 0,
      .onDemandComposites = 0,
      .security = nullptr,
      .securityCount = 0,
      .hooks = kOutputHooks,
  };
};

}  // namespace qxdesign

#endif  // DESIGN_HEADING_LINE_VIEW_H
