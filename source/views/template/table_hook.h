// Where the table layer joins the instance's open and close.
//
// An open opens the view's stored tables on the instance's link, checks
// each against the definition and takes their information (handles,
// stored record lengths, read-ahead record size); a close releases them.
// The steps themselves are the table layer's (table_layer.h).
#ifndef TEMPLATE_TABLE_HOOK_H
#define TEMPLATE_TABLE_HOOK_H

#include "host/status.h"
#include "instance.h"

namespace tmpl {

// The table layer's steps of an open, run after the instance record and
// its open data exist and before the record images are allocated. May fill
// v->tableHandles, v->tableOpen, v->tableInfo (a stored record length
// larger than the definition's makes the first table's images longer),
// v->readAhead, v->noValidation and v->keyCount. Answers 0, 10, negative
// or VIEW_SKIP to go on; an error ends the open (already reported). What it
// opened is released by TableLayerClose, which the open's failure path
// calls.
host::Status TableLayerOpen(ViewInstance* v);

// Closes the tables marked open in v->tableOpen and clears the marks. Safe
// on an instance whose TableLayerOpen failed part way or never ran.
void TableLayerClose(ViewInstance* v);

}  // namespace tmpl

#endif  // TEMPLATE_TABLE_HOOK_H
