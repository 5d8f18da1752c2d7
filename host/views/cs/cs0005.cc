// CS0005: currency tables of the system database (1 HOMECUR,
// 2 RATETYPE, 3 TABLEDESC, 4 DATEMATCH).
#include "host/tables/cs_tables.h"
#include "host/views/common/table_view.h"

namespace {

const tmpl::ViewDescriptor& View() {
  static const hostview::TableView view({"CS0005", 61130, &host::tables::csCurrencyTables()});
  return view.descriptor();
}

}  // namespace

KLV_VIEW_ENTRY_POINTS(View())
