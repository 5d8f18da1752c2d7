// Installations and companies (host/install.h).
#include "host/install.h"

#include <filesystem>

#include "host/link.h"
#include "host/message.h"
#include "host/runtime.h"
#include "host/table.h"
#include "host/users.h"
#include "host/tables/host_tables.h"

namespace host {
namespace {

// The system tables, the user store and the first administrator on the
// open system link `system`.
Status CreateStore(SessionId s, LinkId system, const std::string& adminPassword) {
  std::string why;
  Status st = tables::createTables(system, tables::systemTables(), &why);
  if (st != 0) {
    msgPostText(s, 3, "creating " + why + " failed (status " + std::to_string(st) + ")");
    return st;
  }
  st = usersCreateTables(system);
  if (st != 0) return st;
  if (userExists(system, kAdminUser)) return 0;
  if (adminPassword.empty()) {
    msgPostText(s, 3,
                "the administrator's password is not set (KLV_ADMIN_PASSWORD or "
                "KLV_ADMIN_PASSWORD_FILE)");
    return HOST_BAD_ARGUMENT;
  }
  return userAdd(system, kAdminUser, "Administrator", adminPassword, true);
}

}  // namespace

Status installCreate(SessionId s, const std::string& dir, const std::string& adminPassword) {
  Status st = rvRegistryCreate(s, dir);
  if (st != 0) return st;
  std::string error;
  st = dbSetDirectory(dir, &error);
  if (st != 0) {
    msgPostText(s, 3, error);
    return st;
  }
  st = rvRegistryAttach(dir);
  if (st != 0) return st;
  // A link of its own: the session's system link may still be one to
  // another data directory.
  LinkId system = 0;
  st = lnkOpen(s, nullptr, false, &system);
  if (st != 0) return st;
  st = CreateStore(s, system, adminPassword);
  lnkClose(system);
  return st;
}

bool installExists(const std::string& dir) {
  std::error_code ec;
  return std::filesystem::exists(std::filesystem::path(dir) / "system.db", ec);
}

Status companyCreate(SessionId s, const std::string& org, const std::string& name,
                     const std::string& currency) {
  LinkId system = 0;
  Status st = lnkOpen(s, nullptr, false, &system);
  if (st != 0) return st;
  Organisation o;
  o.id = org;
  o.description = name.empty() ? org : name;
  o.type = 1;
  o.homeCurrency = currency;
  st = orgAdd(system, o);
  if (st == 0) {
    LinkId company = 0;
    st = lnkOpen(s, org.c_str(), true, &company);
    if (st == 0) {
      std::string why;
      st = tables::createTables(company, tables::companyTables(), &why);
      if (st != 0)
        msgPostText(s, 3, "creating " + why + " failed (status " + std::to_string(st) + ")");
      lnkClose(company);
    }
    // The company row goes again, so that a retry can add it.
    if (st != 0) orgRemove(system, org);
  }
  lnkClose(system);
  return st;
}

}  // namespace host
