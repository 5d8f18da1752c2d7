// CS0006: currency rates of the system database (1 HOMECUR, 2 RATETYPE,
// 3 SOURCECUR, 4 RATEDATE, 5 RATE, 6 RATEOPER, 7 SPREAD), each under the
// currency table (CS0005) of its home currency and rate type.
#include "host/tables/cs_tables.h"
#include "host/views/common/table_view.h"

namespace {

const tmpl::ViewDescriptor& View() {
  static const hostview::TableView view({"CS0006", 61160, &host::tables::csRates()});
  return view.descriptor();
}

}  // namespace

KLV_VIEW_ENTRY_POINTS(View())
