// AS0020: organisations of the installation, the system database (ORGTYPE
// 0) and the companies (ORGTYPE 1). Clients number its fields from 0:
// 0 ORGID (key), 1 ORGDESC, 2 ORGTYPE, 3 SYSORGID, 4 HOMECUR. Only an
// administrator writes them (hostview::kUserStoreSecurity).
#include "host/tables/as_tables.h"
#include "host/views/common/table_view.h"

namespace {

const tmpl::ViewDescriptor& View() {
  static const hostview::TableView view({.viewId = "AS0020",
                                         .textBase = 61200,
                                         .table = &host::tables::asOrganisations(),
                                         .flags = tmpl::kViewCheckRights,
                                         .security = hostview::kUserStoreSecurity,
                                         .securityCount = 1});
  return view.descriptor();
}

}  // namespace

KLV_EXPORT int16_t identifyEntry(host::RotoRequest* request, int32_t size) {
  return tmpl::templateIdentify(View(), request, size);
}
KLV_EXPORT int16_t rotoEntry(host::RotoRequest* request, int32_t size) {
  return hostview::zeroBasedRoto(View(), request, size);
}
