// Where the table layer joins the instance's open and close.
//
// An open asks the link's table set-up (whose read-ahead bit forces
// read-ahead mode), opens the view's stored tables on the instance's link,
// checks each against the definition and takes their information
// (handles, stored record lengths, read-ahead record size), then asks the
// description of the link's tables; a close releases the tables.
// The steps themselves are the table layer's (table_layer.h).
#ifndef TEMPLATE_TABLE_HOOK_H
#define TEMPLATE_TABLE_HOOK_H

#include <cstdint>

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

// The table layer's two questions about the link, asked by every open (a
// view without stored table's too):
// fileSetup: the link's table set-up word (host tblSetup) into *setup;
// with host::kSetupReadAhead the instance reads in read-ahead blocks
// whatever its open flags say. Reported.
// fileDescribe: *types is set to kDescribeTypes, the highest field type
// code the template knows, and the host's tblDescribe lowers it to the
// highest one the link's tables store. Asked after the tables are open.
// Reported.
inline constexpr uint16_t kDescribeTypes = 10;
host::Status fileSetup(ViewInstance* v, uint16_t* setup);
host::Status fileDescribe(ViewInstance* v, uint16_t* types);

// Closes the tables marked open in v->tableOpen and clears the marks. Safe
// on an instance whose TableLayerOpen failed part way or never ran.
void TableLayerClose(ViewInstance* v);

}  // namespace tmpl

#endif  // TEMPLATE_TABLE_HOOK_H
