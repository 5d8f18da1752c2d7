// CS0020: sequence numbers of a company (1 SEQID, 2 NEXTSEQUEN). The
// caller reads the record, puts the next number and updates it inside its
// own transaction; a read with lock serialises concurrent callers.
#include "host/tables/cs_tables.h"
#include "host/views/common/table_view.h"

namespace {

const tmpl::ViewDescriptor& View() {
  static const hostview::TableView view({"CS0020", 61140, &host::tables::csSequence()});
  return view.descriptor();
}

}  // namespace

KLV_VIEW_ENTRY_POINTS(View())
