// GL0005: G/L options, one record (7 ACCTSEG, 35 DFLRATETYP; CONTACT,
// PHONENBR and FAX by name). Clients reach the record with init and read,
// so the record defaults carry the one key, OPTIONID "GL".
#include <cstring>

#include "host/tables/gl_tables.h"
#include "host/views/common/table_view.h"
#include "template/instance.h"

namespace {

host::Status OptionsKey(tmpl::ViewInstance* v) {
  const host::FieldEntry& e = host::tables::glOptions().field("OPTIONID");
  std::memset(v->images[0] + e.offset, ' ', e.wLength);
  std::memcpy(v->images[0] + e.offset, "GL", 2);
  return host::VIEW_OK;
}

hostview::TableViewSpec Spec() {
  hostview::TableViewSpec spec{"GL0005", 61010, &host::tables::glOptions()};
  spec.hooks.initNonBlankFields = OptionsKey;
  return spec;
}

const tmpl::ViewDescriptor& View() {
  static const hostview::TableView view(Spec());
  return view.descriptor();
}

}  // namespace

KLV_VIEW_ENTRY_POINTS(View())
