// The table layer's steps of open and close (table_hook.h).
//
// The open asks the link's table set-up first (its read-ahead bit forces
// read-ahead mode, as open flag 0x40 does), opens every stored table,
// checks it against the definition and takes the record size of the
// read-ahead blocks from the first table's information, then asks the
// description of the link's tables. A view without stored table (a
// process view) asks the set-up and the description all the same, so an
// open on a link the host does not know fails there. The close closes
// only the tables that were opened.
#include "table_hook.h"

#include "host/table.h"
#include "host/table_setup.h"
#include "layer_ops.h"
#include "messages.h"
#include "table_layer.h"

namespace tmpl {

static_assert(kDescribeTypes == host::kTypeInt64, "the template knows every host field type");

host::Status fileSetup(ViewInstance* v, uint16_t* setup) {
  *setup = 0;
  return dbErrorV(v, host::tblSetup(v->wLinkNo, setup));
}

host::Status fileDescribe(ViewInstance* v, uint16_t* types) {
  *types = kDescribeTypes;
  return dbErrorV(v, host::tblDescribe(v->wLinkNo, types));
}

host::Status TableLayerOpen(ViewInstance* v) {
  uint16_t setup = 0;
  host::Status s = fileSetup(v, &setup);
  if (s != host::VIEW_OK) return s;
  if (setup & host::kSetupReadAhead) v->readAhead = true;
  if (v->desc->storedTableCount > 0) {
    s = fileOpen(v);
    if (s == host::VIEW_OK) s = LayerAfterTableOpen(v);  // a two-table view checks its second
    if (s != host::VIEW_OK) return s;
    // The stored record length (at least the definition's) sizes the first
    // table's images and each read-ahead record.
    v->readAheadRecordSize = v->tableInfo[0].recordLength;
  }
  // Every field type of the template is one the host's tables store, so
  // the answer only confirms what the definition already uses; a link
  // that cannot answer ends the open.
  uint16_t types = 0;
  return fileDescribe(v, &types);
}

void TableLayerClose(ViewInstance* v) { fileClose(v); }

}  // namespace tmpl
