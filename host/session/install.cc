// Installations and companies (host/install.h).
#include "host/install.h"

#include <algorithm>
#include <filesystem>

#include "host/currency.h"
#include "host/link.h"
#include "host/message.h"
#include "host/runtime.h"
#include "host/table.h"
#include "host/tables/host_tables.h"
#include "host/users.h"

namespace host {
namespace {

// The system tables, the user store and the first administrator on the
// open system link `system`; the store's password cost is kept before the
// administrator's hash is made, and only then.
Status CreateStore(SessionId s, LinkId system, const std::string& adminPassword,
                   PasswordCost cost) {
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
  st = passwordCostSet(system, cost);
  if (st != 0) return st;
  return userAdd(system, kAdminUser, "Administrator", adminPassword, true);
}

}  // namespace

Status installCreate(SessionId s, const std::string& dir, const std::string& adminPassword,
                     PasswordCost cost) {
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
  st = CreateStore(s, system, adminPassword, cost);
  lnkClose(system);
  return st;
}

bool installExists(const std::string& dir) {
  std::error_code ec;
  return std::filesystem::exists(std::filesystem::path(dir) / "system.db", ec);
}

Status companyCreate(SessionId s, const std::string& org, const std::string& name,
                     const std::string& currency, const CompanyPrepare& prepare) {
  if (!idValid(org, IdKind::kOrg)) {
    msgPostText(s, 3, "'" + org + "' is no company ID (1 to 6 of A-Z, 0-9, _)");
    return HOST_BAD_ARGUMENT;
  }
  if (currency.size() != 3 ||
      !std::all_of(currency.begin(), currency.end(), [](char c) { return c >= 'A' && c <= 'Z'; })) {
    msgPostText(s, 3, "'" + currency + "' is no currency code (3 letters A-Z)");
    return HOST_BAD_ARGUMENT;
  }
  LinkId system = 0;
  Status st = lnkOpen(s, nullptr, false, &system);
  if (st != 0) return st;
  Organisation o;
  o.id = org;
  o.description = name.empty() ? org : name;
  o.type = 1;
  o.homeCurrency = currency;
  Organisation existing;
  st = orgFind(system, org, &existing);
  if (st == 0) {
    msgPostText(s, 3, "company " + org + " exists already");
    st = DB_KEY_EXISTS;
  } else if (st == DB_NOT_FOUND) {
    st = 0;
  }
  // The home currency must be one of the currency table's, once the
  // installation has currencies (the samples write theirs; an installation
  // made by init alone has none yet and takes any three-letter code).
  if (st == 0) {
    bool any = false;
    st = currencyAny(system, &any);
    CurrencyRecord known;
    const Status found = (st == 0 && any) ? currencyRead(system, currency, &known) : 0;
    if (found == DB_NOT_FOUND) {
      msgPostText(s, 3,
                  "currency " + currency +
                      " is not in the currency table (CSCCD): add it through view CS0003 first");
      st = HOST_BAD_ARGUMENT;
    } else if (found != 0) {
      st = found;
    }
  }
  if (st == 0) {
    LinkId company = 0;
    st = lnkOpen(s, org.c_str(), true, &company);
    if (st == 0) {
      std::string why;
      st = tables::createTables(company, tables::companyTables(), &why);
      if (st != 0)
        msgPostText(s, 3, "creating " + why + " failed (status " + std::to_string(st) + ")");
      if (st == 0 && prepare) st = prepare(company);
      lnkClose(company);
    }
  }
  // The row last: checks the currency and writes the company's row.
  if (st == 0) st = orgAdd(system, o);
  lnkClose(system);
  return st;
}

}  // namespace host
