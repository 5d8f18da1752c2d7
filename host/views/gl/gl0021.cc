// GL0021: segment values (1 IDSEG, 2 SEGVAL, 3 SEGVALDESC), key IDSEG,
// SEGVAL. The fields carry no checks: a verified put of a value that does
// not exist succeeds, and the caller asks Exists afterwards.
#include "host/tables/gl_tables.h"
#include "host/views/common/table_view.h"

namespace {

const tmpl::ViewDescriptor& View() {
  static const hostview::TableView view({"GL0021", 61020, &host::tables::glSegmentValues()});
  return view.descriptor();
}

}  // namespace

KLV_VIEW_ENTRY_POINTS(View())
