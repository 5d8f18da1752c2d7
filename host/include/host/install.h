// Installations and companies: the steps that make a data directory ready
// for sign-on and add a company to it. Used by the admin command line and
// by tests that need a real installation.
#ifndef HOST_INSTALL_H
#define HOST_INSTALL_H

#include <functional>
#include <string>

#include "host/crypto.h"
#include "host/link.h"
#include "host/session.h"
#include "host/status.h"

namespace host {

// The administrator's user ID.
inline constexpr char kAdminUser[] = "ADMIN";

// Makes `dir` an installation: the directory (and missing parents), its
// system.db with the view registry, the host's system tables and the user
// store, and the administrator ADMIN with `adminPassword` (hashed; never
// stored). `cost` becomes the installation's password cost (host/users.h)
// when the administrator is made: kLowest only for the scratch
// installations of tests. Whatever exists is kept: an installation made
// before keeps its administrator, password and cost. Leaves `dir` as the
// data directory and its registry attached. 0; HOST_BAD_ARGUMENT (empty
// password for a new administrator); HOST_IO_ERROR; table statuses.
// Messages go to `s`.
Status installCreate(SessionId s, const std::string& dir, const std::string& adminPassword,
                     PasswordCost cost = PasswordCost::kInteractive);

// True when `dir` holds an installation (system.db with a registry and the
// user store).
bool installExists(const std::string& dir);

// What a company gets besides the host's tables, run on a link to its
// database before its row is written (the admin tool creates the views of
// the installed view lists there). Non-zero stops the create.
using CompanyPrepare = std::function<Status(LinkId company)>;

// Adds company `org` to the installation open as the data directory: its
// database <org>.db with the host's company tables, then `prepare` (may be
// empty) on a link to it, then its row in ASORGS (description, functional
// currency) last, so that a listed company has its data. A database left
// by an interrupted create (no row) is completed, not replaced: tables
// that exist are kept. 0; HOST_BAD_ARGUMENT (ID or currency code);
// DB_KEY_EXISTS (the company's row exists); HOST_IO_ERROR; table statuses;
// prepare's status. Messages go to `s`.
Status companyCreate(SessionId s, const std::string& org, const std::string& name,
                     const std::string& currency, const CompanyPrepare& prepare = nullptr);

}  // namespace host

#endif  // HOST_INSTALL_H
