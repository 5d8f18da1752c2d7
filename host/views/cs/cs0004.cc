// CS0004: rate types of the system database (1 RATETYPE, 2 RATEDESC).
#include "host/tables/cs_tables.h"
#include "host/views/common/table_view.h"

namespace {

const tmpl::ViewDescriptor& View() {
  static const hostview::TableView view({"CS0004", 61120, &host::tables::csRateTypes()});
  return view.descriptor();
}

}  // namespace

KLV_VIEW_ENTRY_POINTS(View())
