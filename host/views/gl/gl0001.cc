// GL0001: accounts over the SQL table GLAMF. GL0110, the account
// view clients open, is served by this module until the account extension
// takes it over (field 1 ACCTID ... 34 ACCTGRPSCD, gl_tables.h).
#include "host/tables/gl_tables.h"
#include "host/views/common/table_view.h"

namespace {

const tmpl::ViewDescriptor& View() {
  static const hostview::TableView view({"GL0001", 61000, &host::tables::glAccounts()});
  return view.descriptor();
}

}  // namespace

KLV_VIEW_ENTRY_POINTS(View())
