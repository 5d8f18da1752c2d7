// GL0500: optional-field locations (1 LOCATION, 2 OPTFIELD, 3 OPTFDESC),
// browsed by the account extension ("LOCATION = 0") to rewrite filters on
// optional fields. The sample companies keep four (samples/README.md).
#include "host/tables/gl_tables.h"
#include "host/views/common/table_view.h"

namespace {

const tmpl::ViewDescriptor& View() {
  static const hostview::TableView view({"GL0500", 61060, &host::tables::glOptFieldLocations()});
  return view.descriptor();
}

}  // namespace

KLV_VIEW_ENTRY_POINTS(View())
