// The host's stored tables by database, and the call that creates them.
#ifndef HOST_TABLES_HOST_TABLES_H
#define HOST_TABLES_HOST_TABLES_H

#include <string>
#include <vector>

#include "host/link.h"
#include "layout_def.h"

namespace host::tables {

// The tables of a company database (<ORGID>.db) and of the system
// database, in creation order. The pointers are to the static layouts.
const std::vector<const TableLayout*>& companyTables();
const std::vector<const TableLayout*>& systemTables();

// Creates on `link` every table of the list that does not exist yet
// (tables already present are left as they are). Each table is created
// whole or not at all (tblCreate). Statuses: 0; DB_BAD_LAYOUT (a layout
// that is not valid); the first failing tblProbe/tblCreate status
// (DB_LOCKED, DB_ERROR, DB_REFUSED, HOST_BAD_HANDLE). On failure the
// tables created before the failing one stay; `why` (may be nullptr)
// names the table.
Status createTables(LinkId link, const std::vector<const TableLayout*>& list,
                    std::string* why = nullptr);

}  // namespace host::tables

#endif  // HOST_TABLES_HOST_TABLES_H
