// GL0022: account segments (1 IDSEG, 3 SEGTYPE, 4 SEGDESC, 5 SEGLENGTH;
// STATUSACTV by name for the browse "STATUSACTV = 1"). SEGLENGTH is
// checked by the rule of host/master_rules.h (1 to 15 characters) when it
// is put with checks on and when the record is verified: the lengths of
// the segment values and of the accounts' segments are held to it.
#include <iterator>

#include "host/decimal.h"
#include "host/master_rules.h"
#include "host/tables/gl_tables.h"
#include "host/views/common/table_view.h"

namespace {

constexpr int32_t kSegLength = 5;

host::Status CheckLength(tmpl::ViewInstance* v, int32_t, const void* value) {
  const host::FieldEntry& e = host::tables::glSegments().field("SEGLENGTH");
  int64_t length = 0;
  const host::Status st = host::decToScaled64(value, e.wLength, &length);
  if (st != host::VIEW_OK) return st;
  return hostview::refuseFault(v, host::segmentLengthFault(length));
}

constexpr hostview::FieldRule kRules[] = {{kSegLength, CheckLength}};

hostview::TableViewSpec Spec() {
  hostview::TableViewSpec spec{"GL0022", 61030, &host::tables::glSegments()};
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
