// CS0001: company profile, one record per company database (1 ORGID,
// 2 CONAME, 3..6 ADDR01..04, ... 21 HOMECUR; cs_tables.h).
#include "host/tables/cs_tables.h"
#include "host/views/common/table_view.h"

namespace {

const tmpl::ViewDescriptor& View() {
  static const hostview::TableView view({"CS0001", 61100, &host::tables::csCompany()});
  return view.descriptor();
}

}  // namespace

KLV_VIEW_ENTRY_POINTS(View())
