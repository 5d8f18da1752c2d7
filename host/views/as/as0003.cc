// AS0003: users of the installation (1 USERID, 2 USERNAME, 3 EMAIL1,
// 4 EMAIL2, 5 PHONE).
#include "host/tables/as_tables.h"
#include "host/views/common/table_view.h"

namespace {

const tmpl::ViewDescriptor& View() {
  static const hostview::TableView view({"AS0003", 61210, &host::tables::asUsers()});
  return view.descriptor();
}

}  // namespace

KLV_VIEW_ENTRY_POINTS(View())
