// CS0003: currencies of the system database (1 CURID, 2 CURNAME, 3 SYMBOL,
// 4 DECIMALS, 5 SYMBOLPOS, 6 THOUSSEP, 7 DECSEP, 8 NEGDISP).
#include "host/tables/cs_tables.h"
#include "host/views/common/table_view.h"

namespace {

const tmpl::ViewDescriptor& View() {
  static const hostview::TableView view({"CS0003", 61150, &host::tables::csCurrencies()});
  return view.descriptor();
}

}  // namespace

KLV_VIEW_ENTRY_POINTS(View())
