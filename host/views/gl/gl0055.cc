// GL0055: account groups (1 ACCTGRPCOD, 2 ACCTGRPDES, 3 ACCTGRPSCD,
// 4 GRPCOD category 10..210).
#include "host/tables/gl_tables.h"
#include "host/views/common/table_view.h"

namespace {

const tmpl::ViewDescriptor& View() {
  static const hostview::TableView view({"GL0055", 61040, &host::tables::glAccountGroups()});
  return view.descriptor();
}

}  // namespace

KLV_VIEW_ENTRY_POINTS(View())
