// The table layer's steps of open and close (table_hook.h). No table layer
// is built in yet: the open opens nothing and the close has nothing to
// release.
#include "table_hook.h"

namespace tmpl {

host::Status TableLayerOpen(ViewInstance* v) {
  (void)v;
  return host::VIEW_OK;
}

void TableLayerClose(ViewInstance* v) {
  const int32_t stored = v->desc->storedTableCount;
  for (int32_t i = 0; i < stored; ++i) v->tableOpen[i] = 0;
}

}  // namespace tmpl
