// The user store in system.db (host/users.h); the administrator's rights
// are in users_admin.cc, the helpers both use in users_internal.h.
//
// Map: the store's layouts; IDs and tables; organisations; users;
// security groups; sealed secrets.
#include "host/users.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "host/browse.h"
#include "host/tables/as_tables.h"
#include "host/tables/host_tables.h"
#include "users_internal.h"

namespace host {
namespace store {

// --- the store's layouts -----------------------------------------------------------

constexpr tables::FieldRun kAuth[] = {
    tables::text("USERID", 8),
    tables::text("PWHASH", kPasswordHashSize),
    tables::int16("ADMIN"),
};
// A group row ties a company and group ID to one resource. grantResource always writes GROUPID
// equal to RESOURCE, so each resource it grants gets its own group in each company.
constexpr tables::FieldRun kGroups[] = {
    tables::text("ORGID", 6),
    tables::text("GROUPID", 10),
    tables::text("RESOURCE", 10),
};
// One row per user, group and company. grantsOf browses these rows by ORGID and USERID. userForget
// has no company to start from, so it has to walk every row.
constexpr tables::FieldRun kMembers[] = {
    tables::text("ORGID", 6),
    tables::text("USERID", 8),
    tables::text("GROUPID", 10),
};
// A sealed value: "S1:" and the base64 of nonce, tag and text; room for a
// plain text of 300 bytes.
constexpr tables::FieldRun kSecrets[] = {
    tables::text("NAME", 16),
    tables::text("VALUE", 480),
};

// Each layout accessor builds its TableLayout once, on the first call, as a function-local static.
// Every caller then shares that one object, and usersCreateTables and the record buffers below
// rely on it.
const TableLayout& Auth() {
  static const TableLayout t({"ASAUTH", 1, kAuth, {}});
  return t;
}
const TableLayout& Groups() {
  static const TableLayout t({"ASSECGRP", 3, kGroups, {}});
  return t;
}
const TableLayout& Members() {
  static const TableLayout t({"ASSECUSR", 3, kMembers, {}});
  return t;
}
const TableLayout& Secrets() {
  static const TableLayout t({"ASSECRET", 1, kSecrets, {}});
  return t;
}

}  // namespace store

// --- IDs and tables ---------------------------------------------------------------------

namespace {

// Accepts 1 to `most` characters, each one A-Z, 0-9 or '_'. An empty ID fails, and so does any
// lowercase letter or punctuation: "BAD-ID" fails at '-', and "qxsetup" fails at its first letter.
bool IdChars(const std::string& id, size_t most) {
  if (id.empty() || id.size() > most) return false;
  return std::all_of(id.begin(), id.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  });
}

}  // namespace

// The numeric value of the IdKind is used as the greatest length. The refusal messages elsewhere
// pair kOrg with 6, kUser with 8 and kGroup with 10.
bool idValid(const std::string& id, IdKind kind) { return IdChars(id, static_cast<size_t>(kind)); }

// All six tables are handed to tables::createTables in a single call. On failure `why` names what
// could not be created, and the posted message reads "creating " followed by it.
Status usersCreateTables(LinkId system) {
  static const std::vector<const tables::TableLayout*> list = {
      &tables::asOrganisations(), &tables::asUsers(), &store::Auth(),
      &store::Groups(),           &store::Members(),  &store::Secrets(),
  };
  std::string why;
  const Status st = tables::createTables(system, list, &why);
  if (st != 0) return store::Failed(system, "creating " + why, st);
  return 0;
}

// --- organisations ----------------------------------------------------------------------

namespace {

// Copies the four columns of an ASORGS row into an Organisation.
Organisation OrgFrom(const store::Rec& r) {
  Organisation o;
  o.id = r.Text("ORGID");
  o.description = r.Text("ORGDESC");
  o.type = r.Int16("ORGTYPE");
  o.homeCurrency = r.Text("HOMECUR");
  return o;
}

// Exactly three uppercase ASCII letters, so "cad" and "CA" are both refused.
bool CurrencyValid(const std::string& c) {
  return c.size() == 3 &&
         std::all_of(c.begin(), c.end(), [](char x) { return x >= 'A' && x <= 'Z'; });
}

}  // namespace

// Both checks post their own message and return before any table is opened. That is why two bad
// calls in a row leave two lines in the messages.
Status orgAdd(LinkId system, const Organisation& org) {
  if (!idValid(org.id, IdKind::kOrg)) {
    store::Post(system, "'" + org.id + "' is no company ID (1 to 6 of A-Z, 0-9, _)");
    return HOST_BAD_ARGUMENT;
  }
  if (!CurrencyValid(org.homeCurrency)) {
    store::Post(system, "'" + org.homeCurrency + "' is no currency code (3 letters A-Z)");
    return HOST_BAD_ARGUMENT;
  }
  store::Table t(system, tables::asOrganisations());
  if (t.status() != 0) return store::Failed(system, "opening ASORGS", t.status());
  store::Rec r(tables::asOrganisations());
  r.Set("ORGID", org.id);
  r.Set("ORGDESC", org.description);
  // The stored type is always kOrgCompany, whatever org.type holds.
  r.SetInt16("ORGTYPE", tables::kOrgCompany);
  r.Set("HOMECUR", org.homeCurrency);
  const Status st = tblInsert(system, t.h(), r.data(), r.size());
  // A duplicate ID comes back as DB_KEY_EXISTS with a plain message, not through store::Failed.
  if (st == DB_KEY_EXISTS) {
    store::Post(system, "company " + org.id + " exists already");
    return st;
  }
  if (st != 0) return store::Failed(system, "writing company " + org.id, st);
  return 0;
}

// An ID that cannot be valid is answered DB_NOT_FOUND without touching the table, and no message
// is posted for it. `out` may be null when the caller only asks whether the company exists, as
// grantResource does.
Status orgFind(LinkId system, const std::string& id, Organisation* out) {
  if (!idValid(id, IdKind::kOrg)) return DB_NOT_FOUND;
  store::Table t(system, tables::asOrganisations());
  if (t.status() != 0) return store::Failed(system, "opening ASORGS", t.status());
  store::Rec r(tables::asOrganisations());
  r.Set("ORGID", id);
  const Status st = tblRead(system, t.h(), 0, r.data(), r.size());
  if (st == DB_NOT_FOUND) return st;
  if (st != 0) return store::Failed(system, "reading ASORGS", st);
  if (out != nullptr) *out = OrgFrom(r);
  return 0;
}

// The read positions the handle on the row, and tblDelete removes that row. A missing company
// returns DB_NOT_FOUND quietly, and only other errors post a message.
Status orgRemove(LinkId system, const std::string& id) {
  if (!idValid(id, IdKind::kOrg)) return DB_NOT_FOUND;
  store::Table t(system, tables::asOrganisations());
  if (t.status() != 0) return store::Failed(system, "opening ASORGS", t.status());
  store::Rec r(tables::asOrganisations());
  r.Set("ORGID", id);
  Status st = tblRead(system, t.h(), 0, r.data(), r.size());
  if (st == 0) st = tblDelete(system, t.h());
  if (st != 0 && st != DB_NOT_FOUND) return store::Failed(system, "removing company " + id, st);
  return st;
}

// Browses every row on key 0 and keeps those whose type matches. DB_END_OF_TABLE is the normal end
// of the walk, so an empty table gives an empty vector and status 0.
Status orgList(LinkId system, int type, std::vector<Organisation>* out) {
  if (out == nullptr) return HOST_BAD_ARGUMENT;
  out->clear();
  store::Table t(system, tables::asOrganisations());
  if (t.status() != 0) return store::Failed(system, "opening ASORGS", t.status());
  store::Rec r(tables::asOrganisations());
  Status st = tblBrowse(system, t.h(), 0, r.data(), r.size(), 0, 0, nullptr);
  while (st == 0) {
    Organisation o = OrgFrom(r);
    if (o.type == type) out->push_back(std::move(o));
    st = tblFetch(system, t.h(), r.data(), r.size());
  }
  if (st != DB_END_OF_TABLE) return store::Failed(system, "reading ASORGS", st);
  return 0;
}

// --- users --------------------------------------------------------------------------------

Status userAdd(LinkId system, const std::string& user, const std::string& name,
               const std::string& password, bool admin) {
  // The ID and the password are checked before the costly hash is made.
  if (!idValid(user, IdKind::kUser)) {
    store::Post(system, "'" + user + "' is no user ID (1 to 8 of A-Z, 0-9, _)");
    return HOST_BAD_ARGUMENT;
  }
  if (password.empty()) {
    store::Post(system, "the password of user " + user + " is empty");
    return HOST_BAD_ARGUMENT;
  }
  // The hash uses the installation's cost, and userCheck later refuses hashes stored below that
  // cost. The hashing is done before any table is opened or the transaction begins.
  PasswordCost cost = PasswordCost::kInteractive;
  Status st = passwordCostOf(system, &cost);
  if (st != 0) return st;
  std::string hash;
  st = pwHash(password, &hash, cost);
  if (st != 0) return store::Failed(system, "hashing the password", st);

  store::Table users(system, tables::asUsers());
  if (users.status() != 0) return store::Failed(system, "opening ASUSERS", users.status());
  store::Table auth(system, store::Auth());
  if (auth.status() != 0) return store::Failed(system, "opening ASAUTH", auth.status());
  store::Trans trans(system);
  if (trans.status() != 0) return store::Failed(system, "starting a transaction", trans.status());

  store::Rec u(tables::asUsers());
  u.Set("USERID", user);
  // An empty display name falls back to the user ID.
  u.Set("USERNAME", name.empty() ? user : name);
  // Status 1 is the only status userCheck lets sign on.
  u.SetInt16("USERSTATUS", 1);
  st = tblInsert(system, users.h(), u.data(), u.size());
  // A second add of an existing user is refused with "user X exists already", and ASAUTH is left
  // untouched.
  if (st == DB_KEY_EXISTS) {
    store::Post(system, "user " + user + " exists already");
    return st;
  }
  if (st != 0) return store::Failed(system, "writing user " + user, st);
  // A user deleted by an earlier build may have left its password hash and
  // grants behind: the new user starts without them.
  st = userForget(system, user);
  if (st != 0) return st;
  store::Rec a(store::Auth());
  a.Set("USERID", user);
  a.Set("PWHASH", hash);
  // Stored as 1 or 0. userCheck and companyAccess treat only 1 as holding the administrator's
  // rights.
  a.SetInt16("ADMIN", admin ? 1 : 0);
  st = tblInsert(system, auth.h(), a.data(), a.size());
  if (st != 0) return store::Failed(system, "writing the password hash of " + user, st);
  st = trans.Commit();
  if (st != 0) return store::Failed(system, "committing user " + user, st);
  return 0;
}

// A bad ID and an empty password share one message.
Status userSetPassword(LinkId system, const std::string& user, const std::string& password) {
  if (!idValid(user, IdKind::kUser) || password.empty()) {
    store::Post(system, "a user ID and a password are needed");
    return HOST_BAD_ARGUMENT;
  }
  PasswordCost cost = PasswordCost::kInteractive;
  Status st = passwordCostOf(system, &cost);
  if (st != 0) return st;
  std::string hash;
  st = pwHash(password, &hash, cost);
  if (st != 0) return store::Failed(system, "hashing the password", st);
  store::Table auth(system, store::Auth());
  if (auth.status() != 0) return store::Failed(system, "opening ASAUTH", auth.status());
  store::Rec a(store::Auth());
  a.Set("USERID", user);
  // Existence is judged by the ASAUTH row, not by ASUSERS. A user without a hash row is reported
  // as not existing.
  st = tblRead(system, auth.h(), 0, a.data(), a.size());
  if (st == DB_NOT_FOUND) {
    store::Post(system, "user " + user + " does not exist");
    return st;
  }
  if (st != 0) return store::Failed(system, "reading ASAUTH", st);
  // Only PWHASH is replaced. The ADMIN flag is written back as it was read.
  a.Set("PWHASH", hash);
  st = tblUpdate(system, auth.h(), a.data(), a.size());
  if (st != 0) return store::Failed(system, "writing the password hash of " + user, st);
  return 0;
}

Status userSetStatus(LinkId system, const std::string& user, int status) {
  // Only 0 and 1 are accepted. 1 lets the user sign on again, and 0 makes userCheck refuse even a
  // correct password.
  if (!idValid(user, IdKind::kUser) || (status != 0 && status != 1)) {
    store::Post(system, "a user ID and a status of 0 or 1 are needed");
    return HOST_BAD_ARGUMENT;
  }
  store::Table users(system, tables::asUsers());
  if (users.status() != 0) return store::Failed(system, "opening ASUSERS", users.status());
  store::Rec u(tables::asUsers());
  u.Set("USERID", user);
  Status st = tblRead(system, users.h(), 0, u.data(), u.size());
  if (st == DB_NOT_FOUND) {
    store::Post(system, "user " + user + " does not exist");
    return st;
  }
  if (st != 0) return store::Failed(system, "reading ASUSERS", st);
  u.SetInt16("USERSTATUS", static_cast<int16_t>(status));
  st = tblUpdate(system, users.h(), u.data(), u.size());
  if (st != 0) return store::Failed(system, "writing the status of " + user, st);
  return 0;
}

namespace {

// A hash at `cost` of a password nobody has, made once per process and
// cost when first needed.
const std::string& DummyHash(PasswordCost cost) {
  // The result of pwHash is not checked here. The hash only has to cost as much to verify as a
  // real one.
  auto make = [cost] {
    std::string h;
    pwHash("klv-no-such-user", &h, cost);
    return h;
  };
  // kLowest gets its own static, and every other cost shares a second one, built at whichever such
  // cost is asked for first. Function-local statics are initialised once even when threads race,
  // per C++11.
  if (cost == PasswordCost::kLowest) {
    static const std::string lowest = make();
    return lowest;
  }
  static const std::string interactive = make();
  return interactive;
}

}  // namespace

// `admin` is cleared first, so every refusal leaves it false.
Status userCheck(LinkId system, const std::string& user, const std::string& password, bool* admin) {
  if (admin != nullptr) *admin = false;
  // A malformed ID or an empty password is refused at once, without a lookup.
  if (!idValid(user, IdKind::kUser) || password.empty()) return HOST_SIGNON_REFUSED;
  store::Table users(system, tables::asUsers());
  if (users.status() != 0) return store::Failed(system, "opening ASUSERS", users.status());
  store::Table auth(system, store::Auth());
  if (auth.status() != 0) return store::Failed(system, "opening ASAUTH", auth.status());
  PasswordCost cost = PasswordCost::kInteractive;
  Status st = passwordCostOf(system, &cost);
  if (st != 0) return st;
  store::Rec u(tables::asUsers());
  u.Set("USERID", user);
  st = tblRead(system, users.h(), 0, u.data(), u.size());
  store::Rec a(store::Auth());
  a.Set("USERID", user);
  // ASAUTH is read only when the ASUSERS row exists. A miss in either table ends up in the
  // DB_NOT_FOUND branch.
  if (st == 0) st = tblRead(system, auth.h(), 0, a.data(), a.size());
  if (st == DB_NOT_FOUND) {
    // Spend the time of a verify at the installation's cost all the same,
    // so that an unknown user is not told apart from a wrong password by
    // the answer's speed.
    pwVerify(DummyHash(cost), password);
    return HOST_SIGNON_REFUSED;
  }
  if (st != 0) return store::Failed(system, "reading the user store", st);
  const std::string hash = a.Text("PWHASH");
  // A wrong password and a disabled user (USERSTATUS 0) both return HOST_SIGNON_REFUSED with no
  // message, so the caller cannot tell the two apart.
  if (!pwVerify(hash, password) || u.Int16("USERSTATUS") != 1) return HOST_SIGNON_REFUSED;
  // Only one who knows the password learns this.
  if (pwBelowCost(hash, cost)) {
    // Even a correct password is refused until it is set again at the installation's cost.
    store::Post(system, "The password of user " + user +
                            " is stored at a lower cost than this installation takes; set it again "
                            "(klvadmin user password " +
                            user + ")");
    return HOST_SIGNON_REFUSED;
  }
  // Only a value of exactly 1 in ADMIN grants the rights.
  if (admin != nullptr) *admin = a.Int16("ADMIN") == 1;
  return 0;
}

Status userForget(LinkId system, const std::string& user) {
  // A store without one of the tables holds nothing of the user there.
  store::Table auth(system, store::Auth());
  // DB_TABLE_MISSING is not an error here: a table that does not exist holds nothing to forget.
  // Any other open failure is reported.
  const bool hashes = auth.status() != DB_TABLE_MISSING;
  if (hashes && auth.status() != 0) return store::Failed(system, "opening ASAUTH", auth.status());
  store::Table members(system, store::Members());
  const bool grants = members.status() != DB_TABLE_MISSING;
  if (grants && members.status() != 0)
    return store::Failed(system, "opening ASSECUSR", members.status());
  // The memberships name the user after the company: every row is looked
  // at, and the user's are deleted by their keys once the walk is done.
  std::vector<store::Rec> held;
  store::Rec m(store::Members());
  // With no ASSECUSR table the walk starts already ended, so `held` stays empty.
  Status st = grants ? tblBrowse(system, members.h(), 0, m.data(), m.size(), 0, 0, nullptr)
                     : DB_END_OF_TABLE;
  // Whole rows are copied into `held`, keeping their full keys for the later reads.
  for (; st == 0; st = tblFetch(system, members.h(), m.data(), m.size()))
    if (m.Text("USERID") == user) held.push_back(m);
  if (st != DB_END_OF_TABLE) return store::Failed(system, "reading ASSECUSR", st);
  store::Trans trans(system);
  if (trans.status() != 0) return store::Failed(system, "starting a transaction", trans.status());
  // Each collected row is read again by its key to position the handle, and then deleted. A
  // failure on any one of them ends the call.
  for (store::Rec& r : held) {
    st = tblRead(system, members.h(), 0, r.data(), r.size());
    if (st == 0) st = tblDelete(system, members.h());
    if (st != 0) return store::Failed(system, "removing the grants of " + user, st);
  }
  store::Rec a(store::Auth());
  a.Set("USERID", user);
  st = hashes ? tblRead(system, auth.h(), 0, a.data(), a.size()) : DB_NOT_FOUND;
  if (st == 0) st = tblDelete(system, auth.h());
  if (st != 0 && st != DB_NOT_FOUND)
    return store::Failed(system, "removing the password hash of " + user, st);
  st = trans.Commit();
  if (st != 0) return store::Failed(system, "committing the removal of " + user, st);
  return 0;
}

// Any failure, including a table that cannot be opened, gives false and posts no message.
bool userExists(LinkId system, const std::string& user) {
  if (!idValid(user, IdKind::kUser)) return false;
  store::Table users(system, tables::asUsers());
  if (users.status() != 0) return false;
  store::Rec u(tables::asUsers());
  u.Set("USERID", user);
  return tblRead(system, users.h(), 0, u.data(), u.size()) == 0;
}

// --- security groups --------------------------------------------------------------------

Status grantResource(LinkId system, const std::string& org, const std::string& user,
                     const std::string& resource) {
  // The checks run in this order: resource name, then user, then company. A bad resource is
  // reported before an unknown user, and an unknown user before an unknown company.
  if (!idValid(resource, IdKind::kGroup)) {
    store::Post(system, "'" + resource + "' is no resource name (1 to 10 of A-Z, 0-9, _)");
    return HOST_BAD_ARGUMENT;
  }
  if (!userExists(system, user)) {
    store::Post(system, "user " + user + " does not exist");
    return DB_NOT_FOUND;
  }
  Status st = orgFind(system, org, nullptr);
  if (st == DB_NOT_FOUND) {
    store::Post(system, "company " + org + " does not exist");
    return st;
  }
  if (st != 0) return st;

  store::Table groups(system, store::Groups());
  if (groups.status() != 0) return store::Failed(system, "opening ASSECGRP", groups.status());
  store::Table members(system, store::Members());
  if (members.status() != 0) return store::Failed(system, "opening ASSECUSR", members.status());
  store::Trans trans(system);
  if (trans.status() != 0) return store::Failed(system, "starting a transaction", trans.status());
  store::Rec g(store::Groups());
  g.Set("ORGID", org);
  g.Set("GROUPID", resource);
  g.Set("RESOURCE", resource);
  st = tblInsert(system, groups.h(), g.data(), g.size());
  // DB_KEY_EXISTS is accepted for both rows, so granting a resource the user already holds returns
  // 0 and changes nothing.
  if (st != 0 && st != DB_KEY_EXISTS) return store::Failed(system, "writing group " + resource, st);
  store::Rec m(store::Members());
  m.Set("ORGID", org);
  m.Set("USERID", user);
  m.Set("GROUPID", resource);
  st = tblInsert(system, members.h(), m.data(), m.size());
  if (st != 0 && st != DB_KEY_EXISTS) return store::Failed(system, "writing the grant", st);
  st = trans.Commit();
  if (st != 0) return store::Failed(system, "committing the grant", st);
  return 0;
}

// Works in two passes: first the user's group IDs in the company, then the resources of each
// group. An unknown user or company gives an empty list and status 0.
Status grantsOf(LinkId system, const std::string& org, const std::string& user,
                std::vector<std::string>* resources) {
  if (resources == nullptr) return HOST_BAD_ARGUMENT;
  resources->clear();
  store::Table groups(system, store::Groups());
  if (groups.status() != 0) return store::Failed(system, "opening ASSECGRP", groups.status());
  store::Table members(system, store::Members());
  if (members.status() != 0) return store::Failed(system, "opening ASSECUSR", members.status());

  // The user's groups in the company: key 0 of ASSECUSR with ORGID and
  // USERID pinned.
  std::vector<std::string> groupIds;
  store::Rec m(store::Members());
  m.Set("ORGID", org);
  m.Set("USERID", user);
  Status st = tblBrowse(system, members.h(), 0, m.data(), m.size(), 2, 0, nullptr);
  while (st == 0) {
    groupIds.push_back(m.Text("GROUPID"));
    st = tblFetch(system, members.h(), m.data(), m.size());
  }
  if (st != DB_END_OF_TABLE) return store::Failed(system, "reading ASSECUSR", st);

  // The std::set removes duplicates, so the resources come back sorted and each one only once.
  std::set<std::string> held;
  for (const std::string& gid : groupIds) {
    store::Rec g(store::Groups());
    g.Set("ORGID", org);
    g.Set("GROUPID", gid);
    // Browses key 0 with ORGID and GROUPID pinned. This may return several resources for a group,
    // not only the one grantResource wrote.
    st = tblBrowse(system, groups.h(), 0, g.data(), g.size(), 2, 0, nullptr);
    while (st == 0) {
      held.insert(g.Text("RESOURCE"));
      st = tblFetch(system, groups.h(), g.data(), g.size());
    }
    if (st != DB_END_OF_TABLE) return store::Failed(system, "reading ASSECGRP", st);
  }
  resources->assign(held.begin(), held.end());
  return 0;
}

// A refusal is status 0 with `*allowed` false. Only read errors return nonzero.
Status companyAccess(LinkId system, const std::string& user, const std::string& company,
                     bool* allowed) {
  if (allowed == nullptr) return HOST_BAD_ARGUMENT;
  *allowed = false;
  if (!idValid(user, IdKind::kUser) || !idValid(company, IdKind::kOrg)) return 0;
  Organisation org;
  Status st = orgFind(system, company, &org);
  if (st == DB_NOT_FOUND) return 0;
  if (st != 0) return store::Failed(system, "reading ASORGS", st);
  // An organisation that exists but is not of the company type grants no access to anyone.
  if (org.type != tables::kOrgCompany) return 0;
  store::Table auth(system, store::Auth());
  if (auth.status() != 0) return store::Failed(system, "opening ASAUTH", auth.status());
  store::Rec a(store::Auth());
  a.Set("USERID", user);
  st = tblRead(system, auth.h(), 0, a.data(), a.size());
  if (st == DB_NOT_FOUND) return 0;
  if (st != 0) return store::Failed(system, "reading ASAUTH", st);
  // An administrator may enter every company that exists as one. The ASUSERS row and the user's
  // status are not consulted here.
  if (a.Int16("ADMIN") == 1) {
    *allowed = true;
    return 0;
  }
  std::vector<std::string> resources;
  st = grantsOf(system, company, user, &resources);
  if (st != 0) return st;
  *allowed = !resources.empty();
  return 0;
}

// --- sealed secrets -------------------------------------------------------------------------

Status secretStore(LinkId system, const SecretKey& key, const std::string& name,
                   const std::string& plain) {
  // Secret names follow the ID rules, with at most 16 characters.
  if (!IdChars(name, 16)) {
    store::Post(system, "'" + name + "' is no secret name (1 to 16 of A-Z, 0-9, _)");
    return HOST_BAD_ARGUMENT;
  }
  std::string sealed;
  Status st = secretSeal(key, plain, &sealed);
  if (st != 0) return store::Failed(system, "sealing secret " + name, st);
  // The length is checked after sealing, because nonce, tag and base64 make the sealed text longer
  // than the plain one. The limit is the width of the VALUE column.
  if (sealed.size() > store::Secrets().field("VALUE").wLength) {
    store::Post(system, "the value of secret " + name + " is too long");
    return HOST_BAD_ARGUMENT;
  }
  store::Table t(system, store::Secrets());
  if (t.status() != 0) return store::Failed(system, "opening ASSECRET", t.status());
  store::Rec r(store::Secrets());
  r.Set("NAME", name);
  // The read only tells whether the name exists, and it fills `r` with the stored row. VALUE is
  // therefore set after it, or the old ciphertext would be written back.
  st = tblRead(system, t.h(), 0, r.data(), r.size());
  r.Set("VALUE", sealed);
  // An existing secret is overwritten and a new one inserted. Any other read error falls through
  // to the failure below.
  if (st == 0) {
    st = tblUpdate(system, t.h(), r.data(), r.size());
  } else if (st == DB_NOT_FOUND) {
    st = tblInsert(system, t.h(), r.data(), r.size());
  }
  if (st != 0) return store::Failed(system, "writing secret " + name, st);
  return 0;
}

Status secretFetch(LinkId system, const SecretKey& key, const std::string& name,
                   std::string* plain) {
  if (plain == nullptr) return HOST_BAD_ARGUMENT;
  // `plain` is cleared first, so a refused key or a missing name leaves it empty.
  plain->clear();
  store::Table t(system, store::Secrets());
  if (t.status() != 0) return store::Failed(system, "opening ASSECRET", t.status());
  store::Rec r(store::Secrets());
  r.Set("NAME", name);
  Status st = tblRead(system, t.h(), 0, r.data(), r.size());
  // A missing name returns DB_NOT_FOUND without a message.
  if (st == DB_NOT_FOUND) return st;
  if (st != 0) return store::Failed(system, "reading ASSECRET", st);
  st = secretOpen(key, r.Text("VALUE"), plain);
  // The messages name the secret and the status, and never the stored or opened value.
  if (st == HOST_SECRET_REFUSED) {
    store::Post(system, "secret " + name + " cannot be opened with this installation's key");
  } else if (st != 0) {
    store::Post(system, "secret " + name + " cannot be opened (status " + std::to_string(st) + ")");
  }
  return st;
}

}  // namespace host
