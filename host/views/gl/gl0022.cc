// GL0022: account segments (1 IDSEG, 3 SEGTYPE, 4 SEGDESC, 5 SEGLENGTH;
// STATUSACTV by name for the browse "STATUSACTV = 1").
#include "host/tables/gl_tables.h"
#include "host/views/common/table_view.h"

namespace {

const tmpl::ViewDescriptor& View() {
  static const hostview::TableView view({"GL0022", 61030, &host::tables::glSegments()});
  return view.descriptor();
}

}  // namespace

KLV_VIEW_ENTRY_POINTS(View())
