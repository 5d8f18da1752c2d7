// The table layer's steps of open and close (table_hook.h).
//
// The host keeps no table setup answer of its own: read-ahead mode comes
// from the open flags alone (open.cc). The open opens every stored table,
// checks it against the definition and takes the record size of the
// read-ahead blocks from the first table's information; the close closes
// only the tables that were opened.
#include "table_hook.h"

#include "layer_ops.h"
#include "table_layer.h"

namespace tmpl {

host::Status TableLayerOpen(ViewInstance* v) {
  if (v->desc->storedTableCount <= 0) return host::VIEW_OK;
  host::Status s = fileOpen(v);
  if (s == host::VIEW_OK) s = LayerAfterTableOpen(v);  // a two-table view checks its second
  if (s != host::VIEW_OK) return s;
  // The stored record length (at least the definition's) sizes the first
  // table's images and each read-ahead record.
  v->readAheadRecordSize = v->tableInfo[0].recordLength;
  return host::VIEW_OK;
}

void TableLayerClose(ViewInstance* v) { fileClose(v); }

}  // namespace tmpl
