// CS0002: fiscal calendar, one record per year (1 FSCYEAR, 2 PERIODS,
// 3 QTR4PERD, 4 ACTIVE, 5..17 BGNDATE1..13, 18..30 ENDDATE1..13).
#include "host/tables/cs_tables.h"
#include "host/views/common/table_view.h"

namespace {

const tmpl::ViewDescriptor& View() {
  static const hostview::TableView view({"CS0002", 61110, &host::tables::csFiscalCalendar()});
  return view.descriptor();
}

}  // namespace

KLV_VIEW_ENTRY_POINTS(View())
