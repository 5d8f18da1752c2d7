// Stored tables of the host's organisations and users (system database).
//
//   ASORGS   organisations: the system database and the companies (view AS0020)
//   ASUSERS  users (AS0003)
#ifndef HOST_TABLES_AS_TABLES_H
#define HOST_TABLES_AS_TABLES_H

#include "layout_def.h"

namespace host::tables {

const TableLayout& asOrganisations();
const TableLayout& asUsers();

// ORGTYPE values.
inline constexpr int16_t kOrgSystem = 0;
inline constexpr int16_t kOrgCompany = 1;

}  // namespace host::tables

#endif  // HOST_TABLES_AS_TABLES_H
