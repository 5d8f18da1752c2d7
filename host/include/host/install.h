// Installations and companies: the steps that make a data directory ready
// for sign-on and add a company to it. Used by the admin command line and
// by tests that need a real installation.
#ifndef HOST_INSTALL_H
#define HOST_INSTALL_H

#include <string>

#include "host/session.h"
#include "host/status.h"

namespace host {

// The administrator's user ID.
inline constexpr char kAdminUser[] = "ADMIN";

// Makes `dir` an installation: the directory (and missing parents), its
// system.db with the view registry, the host's system tables and the user
// store, and the administrator ADMIN with `adminPassword` (hashed; never
// stored). Whatever exists is kept: an installation made before keeps its
// administrator and password. Leaves `dir` as the data directory and its
// registry attached. 0; HOST_BAD_ARGUMENT (empty password for a new
// administrator); HOST_IO_ERROR; table statuses. Messages go to `s`.
Status installCreate(SessionId s, const std::string& dir, const std::string& adminPassword);

// True when `dir` holds an installation (system.db with a registry and the
// user store).
bool installExists(const std::string& dir);

// Adds company `org` to the installation open as the data directory: its
// row in ASORGS (description, functional currency), its database <org>.db
// and the host's company tables in it. 0; HOST_BAD_ARGUMENT; DB_KEY_EXISTS
// (the company exists); HOST_IO_ERROR; table statuses. On failure the row
// is not left behind. Messages go to `s`.
Status companyCreate(SessionId s, const std::string& org, const std::string& name,
                     const std::string& currency);

}  // namespace host

#endif  // HOST_INSTALL_H
