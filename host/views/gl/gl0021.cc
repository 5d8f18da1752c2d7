// GL0021: segment values (1 IDSEG, 2 SEGVAL, 3 SEGVALDESC), key IDSEG,
// SEGVAL. A verified put of a value that does not exist succeeds, and the
// caller asks Exists afterwards. SEGVAL is checked against its segment's
// length (the rule of host/master_rules.h) when it is put with checks on
// and when the record is verified; a segment the company does not hold
// leaves the value to that Exists, one whose length breaks its own rule
// to the segment's view.
#include <cstring>
#include <iterator>
#include <string>

#include "host/master_rules.h"
#include "host/tables/gl_tables.h"
#include "host/views/common/table_view.h"
#include "template/instance.h"

namespace {

constexpr int32_t kIdSeg = 1, kSegVal = 2;

host::Status CheckLength(tmpl::ViewInstance* v, int32_t, const void* value) {
  const host::FieldEntry& seg = host::tables::glSegmentValues().field("IDSEG");
  const host::FieldEntry& val = host::tables::glSegmentValues().field("SEGVAL");
  const std::string segment(reinterpret_cast<const char*>(tmpl::FieldData(v, kIdSeg, v->images)),
                            seg.wLength);
  const std::string text(static_cast<const char*>(value), val.wLength);
  std::string fault;
  const host::Status st = host::segmentValueCheck(v->wLinkNo, segment, text, "SEGVAL", &fault);
  if (st != host::VIEW_OK) return st;
  return hostview::refuseFault(v, fault);
}

constexpr hostview::FieldRule kRules[] = {{kSegVal, CheckLength}};

hostview::TableViewSpec Spec() {
  hostview::TableViewSpec spec{"GL0021", 61020, &host::tables::glSegmentValues()};
  spec.rules = kRules;
  spec.ruleCount = std::size(kRules);
  return spec;
}

const tmpl::ViewDescriptor& View() {
  static const hostview::TableView view(Spec());
  return view.descriptor();
}

}  // namespace

KLV_VIEW_ENTRY_POINTS(View())
