// The user store in system.db (host/users.h).
//
// Map: the store's layouts; records and handles; IDs and tables;
// organisations; users; security groups; sealed secrets.
#include "host/users.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "host/browse.h"
#include "host/message.h"
#include "host/record.h"
#include "host/tables/as_tables.h"
#include "host/tables/host_tables.h"
#include "host/tables/layout_def.h"

namespace host {
namespace {

using tables::TableLayout;

// --- the store's layouts -----------------------------------------------------------

constexpr tables::FieldRun kAuth[] = {
    tables::text("USERID", 8),
    tables::text("PWHASH", kPasswordHashSize),
    tables::int16("ADMIN"),
};
constexpr tables::FieldRun kGroups[] = {
    tables::text("ORGID", 6),
    tables::text("GROUPID", 10),
    tables::text("RESOURCE", 10),
};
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

// --- records and handles ----------------------------------------------------------------

// A record image of one layout: texts blank, everything else zero.
class Rec {
 public:
  explicit Rec(const TableLayout& t) : t_(t), img_(t.recordLength(), '\0') {
    for (const FieldEntry& f : t.fields())
      if (f.type == kTypeText) std::memset(img_.data() + f.offset, ' ', f.wLength);
  }
  void Set(const char* name, const std::string& value) {
    const FieldEntry& f = t_.field(name);
    std::memset(img_.data() + f.offset, ' ', f.wLength);
    std::memcpy(img_.data() + f.offset, value.data(), std::min<size_t>(value.size(), f.wLength));
  }
  void SetInt16(const char* name, int16_t value) {
    std::memcpy(img_.data() + t_.field(name).offset, &value, sizeof value);
  }
  std::string Text(const char* name) const {
    const FieldEntry& f = t_.field(name);
    std::string s(img_.data() + f.offset, f.wLength);
    const size_t nul = s.find('\0');
    if (nul != std::string::npos) s.resize(nul);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }
  int16_t Int16(const char* name) const {
    int16_t v = 0;
    std::memcpy(&v, img_.data() + t_.field(name).offset, sizeof v);
    return v;
  }
  void* data() { return img_.data(); }
  size_t size() const { return img_.size(); }
  void Wipe() { std::fill(img_.begin(), img_.end(), '\0'); }

 private:
  const TableLayout& t_;
  std::vector<char> img_;
};

// An open table handle, closed when it goes.
class Table {
 public:
  Table(LinkId link, const TableLayout& t) : link_(link) {
    status_ = tblOpen(link, &t.spec(), 0, &h_);
  }
  ~Table() {
    if (h_ != 0) tblClose(link_, h_);
  }
  Status status() const { return status_; }
  TableHandle h() const { return h_; }

 private:
  LinkId link_;
  TableHandle h_ = 0;
  Status status_ = 0;
};

// One write transaction of its own: rolled back unless committed.
class Trans {
 public:
  explicit Trans(LinkId link) : link_(link) {
    int16_t level = 0;
    status_ = lnkBeginTrans(link, &level, &id_);
  }
  ~Trans() {
    if (status_ == 0 && !done_) {
      int16_t level = 0;
      lnkRollbackTrans(link_, &level, id_);
    }
  }
  Status status() const { return status_; }
  Status Commit() {
    int16_t level = 0;
    done_ = true;
    return lnkCommitTrans(link_, &level, id_);
  }

 private:
  LinkId link_;
  uint32_t id_ = 0;
  Status status_ = 0;
  bool done_ = false;
};

void Post(LinkId link, const std::string& text) { msgPostText(lnkSession(link), 3, text); }

// Posts a failed table call on `table` as one message and answers it.
Status Failed(LinkId link, const std::string& what, Status st) {
  Post(link, what + " failed (status " + std::to_string(st) + ")");
  return st;
}

}  // namespace

// --- IDs and tables ---------------------------------------------------------------------

namespace {

bool IdChars(const std::string& id, size_t most) {
  if (id.empty() || id.size() > most) return false;
  return std::all_of(id.begin(), id.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  });
}

}  // namespace

bool idValid(const std::string& id, IdKind kind) { return IdChars(id, static_cast<size_t>(kind)); }

Status usersCreateTables(LinkId system) {
  static const std::vector<const TableLayout*> list = {
      &tables::asOrganisations(), &tables::asUsers(), &Auth(), &Groups(), &Members(), &Secrets(),
  };
  std::string why;
  const Status st = tables::createTables(system, list, &why);
  if (st != 0) return Failed(system, "creating " + why, st);
  return 0;
}

// --- organisations ----------------------------------------------------------------------

namespace {

Organisation OrgFrom(const Rec& r) {
  Organisation o;
  o.id = r.Text("ORGID");
  o.description = r.Text("ORGDESC");
  o.type = r.Int16("ORGTYPE");
  o.homeCurrency = r.Text("HOMECUR");
  return o;
}

bool CurrencyValid(const std::string& c) {
  return c.size() == 3 &&
         std::all_of(c.begin(), c.end(), [](char x) { return x >= 'A' && x <= 'Z'; });
}

}  // namespace

Status orgAdd(LinkId system, const Organisation& org) {
  if (!idValid(org.id, IdKind::kOrg)) {
    Post(system, "'" + org.id + "' is no company ID (1 to 6 of A-Z, 0-9, _)");
    return HOST_BAD_ARGUMENT;
  }
  if (!CurrencyValid(org.homeCurrency)) {
    Post(system, "'" + org.homeCurrency + "' is no currency code (3 letters A-Z)");
    return HOST_BAD_ARGUMENT;
  }
  Table t(system, tables::asOrganisations());
  if (t.status() != 0) return Failed(system, "opening ASORGS", t.status());
  Rec r(tables::asOrganisations());
  r.Set("ORGID", org.id);
  r.Set("ORGDESC", org.description);
  r.SetInt16("ORGTYPE", tables::kOrgCompany);
  r.Set("HOMECUR", org.homeCurrency);
  const Status st = tblInsert(system, t.h(), r.data(), r.size());
  if (st == DB_KEY_EXISTS) {
    Post(system, "company " + org.id + " exists already");
    return st;
  }
  if (st != 0) return Failed(system, "writing company " + org.id, st);
  return 0;
}

Status orgFind(LinkId system, const std::string& id, Organisation* out) {
  if (!idValid(id, IdKind::kOrg)) return DB_NOT_FOUND;
  Table t(system, tables::asOrganisations());
  if (t.status() != 0) return Failed(system, "opening ASORGS", t.status());
  Rec r(tables::asOrganisations());
  r.Set("ORGID", id);
  const Status st = tblRead(system, t.h(), 0, r.data(), r.size());
  if (st == DB_NOT_FOUND) return st;
  if (st != 0) return Failed(system, "reading ASORGS", st);
  if (out != nullptr) *out = OrgFrom(r);
  return 0;
}

Status orgRemove(LinkId system, const std::string& id) {
  if (!idValid(id, IdKind::kOrg)) return DB_NOT_FOUND;
  Table t(system, tables::asOrganisations());
  if (t.status() != 0) return Failed(system, "opening ASORGS", t.status());
  Rec r(tables::asOrganisations());
  r.Set("ORGID", id);
  Status st = tblRead(system, t.h(), 0, r.data(), r.size());
  if (st == 0) st = tblDelete(system, t.h());
  if (st != 0 && st != DB_NOT_FOUND) return Failed(system, "removing company " + id, st);
  return st;
}

Status orgList(LinkId system, int type, std::vector<Organisation>* out) {
  if (out == nullptr) return HOST_BAD_ARGUMENT;
  out->clear();
  Table t(system, tables::asOrganisations());
  if (t.status() != 0) return Failed(system, "opening ASORGS", t.status());
  Rec r(tables::asOrganisations());
  Status st = tblBrowse(system, t.h(), 0, r.data(), r.size(), 0, 0, nullptr);
  while (st == 0) {
    Organisation o = OrgFrom(r);
    if (o.type == type) out->push_back(std::move(o));
    st = tblFetch(system, t.h(), r.data(), r.size());
  }
  if (st != DB_END_OF_TABLE) return Failed(system, "reading ASORGS", st);
  return 0;
}

// --- users --------------------------------------------------------------------------------

Status userAdd(LinkId system, const std::string& user, const std::string& name,
               const std::string& password, bool admin) {
  if (!idValid(user, IdKind::kUser)) {
    Post(system, "'" + user + "' is no user ID (1 to 8 of A-Z, 0-9, _)");
    return HOST_BAD_ARGUMENT;
  }
  if (password.empty()) {
    Post(system, "the password of user " + user + " is empty");
    return HOST_BAD_ARGUMENT;
  }
  PasswordCost cost = PasswordCost::kInteractive;
  Status st = passwordCostOf(system, &cost);
  if (st != 0) return st;
  std::string hash;
  st = pwHash(password, &hash, cost);
  if (st != 0) return Failed(system, "hashing the password", st);

  Table users(system, tables::asUsers());
  if (users.status() != 0) return Failed(system, "opening ASUSERS", users.status());
  Table auth(system, Auth());
  if (auth.status() != 0) return Failed(system, "opening ASAUTH", auth.status());
  Trans trans(system);
  if (trans.status() != 0) return Failed(system, "starting a transaction", trans.status());

  Rec u(tables::asUsers());
  u.Set("USERID", user);
  u.Set("USERNAME", name.empty() ? user : name);
  u.SetInt16("USERSTATUS", 1);
  st = tblInsert(system, users.h(), u.data(), u.size());
  if (st == DB_KEY_EXISTS) {
    Post(system, "user " + user + " exists already");
    return st;
  }
  if (st != 0) return Failed(system, "writing user " + user, st);
  Rec a(Auth());
  a.Set("USERID", user);
  a.Set("PWHASH", hash);
  a.SetInt16("ADMIN", admin ? 1 : 0);
  st = tblInsert(system, auth.h(), a.data(), a.size());
  if (st != 0) return Failed(system, "writing the password hash of " + user, st);
  st = trans.Commit();
  if (st != 0) return Failed(system, "committing user " + user, st);
  return 0;
}

Status userSetPassword(LinkId system, const std::string& user, const std::string& password) {
  if (!idValid(user, IdKind::kUser) || password.empty()) {
    Post(system, "a user ID and a password are needed");
    return HOST_BAD_ARGUMENT;
  }
  PasswordCost cost = PasswordCost::kInteractive;
  Status st = passwordCostOf(system, &cost);
  if (st != 0) return st;
  std::string hash;
  st = pwHash(password, &hash, cost);
  if (st != 0) return Failed(system, "hashing the password", st);
  Table auth(system, Auth());
  if (auth.status() != 0) return Failed(system, "opening ASAUTH", auth.status());
  Rec a(Auth());
  a.Set("USERID", user);
  st = tblRead(system, auth.h(), 0, a.data(), a.size());
  if (st == DB_NOT_FOUND) {
    Post(system, "user " + user + " does not exist");
    return st;
  }
  if (st != 0) return Failed(system, "reading ASAUTH", st);
  a.Set("PWHASH", hash);
  st = tblUpdate(system, auth.h(), a.data(), a.size());
  if (st != 0) return Failed(system, "writing the password hash of " + user, st);
  return 0;
}

Status userSetStatus(LinkId system, const std::string& user, int status) {
  if (!idValid(user, IdKind::kUser) || (status != 0 && status != 1)) {
    Post(system, "a user ID and a status of 0 or 1 are needed");
    return HOST_BAD_ARGUMENT;
  }
  Table users(system, tables::asUsers());
  if (users.status() != 0) return Failed(system, "opening ASUSERS", users.status());
  Rec u(tables::asUsers());
  u.Set("USERID", user);
  Status st = tblRead(system, users.h(), 0, u.data(), u.size());
  if (st == DB_NOT_FOUND) {
    Post(system, "user " + user + " does not exist");
    return st;
  }
  if (st != 0) return Failed(system, "reading ASUSERS", st);
  u.SetInt16("USERSTATUS", static_cast<int16_t>(status));
  st = tblUpdate(system, users.h(), u.data(), u.size());
  if (st != 0) return Failed(system, "writing the status of " + user, st);
  return 0;
}

namespace {

// A hash at `cost` of a password nobody has, made once per process and
// cost when first needed.
const std::string& DummyHash(PasswordCost cost) {
  auto make = [cost] {
    std::string h;
    pwHash("klv-no-such-user", &h, cost);
    return h;
  };
  if (cost == PasswordCost::kLowest) {
    static const std::string lowest = make();
    return lowest;
  }
  static const std::string interactive = make();
  return interactive;
}

}  // namespace

Status userCheck(LinkId system, const std::string& user, const std::string& password, bool* admin) {
  if (admin != nullptr) *admin = false;
  if (!idValid(user, IdKind::kUser) || password.empty()) return HOST_SIGNON_REFUSED;
  Table users(system, tables::asUsers());
  if (users.status() != 0) return Failed(system, "opening ASUSERS", users.status());
  Table auth(system, Auth());
  if (auth.status() != 0) return Failed(system, "opening ASAUTH", auth.status());
  PasswordCost cost = PasswordCost::kInteractive;
  Status st = passwordCostOf(system, &cost);
  if (st != 0) return st;
  Rec u(tables::asUsers());
  u.Set("USERID", user);
  st = tblRead(system, users.h(), 0, u.data(), u.size());
  Rec a(Auth());
  a.Set("USERID", user);
  if (st == 0) st = tblRead(system, auth.h(), 0, a.data(), a.size());
  if (st == DB_NOT_FOUND) {
    // Spend the time of a verify at the installation's cost all the same,
    // so that an unknown user is not told apart from a wrong password by
    // the answer's speed.
    pwVerify(DummyHash(cost), password);
    return HOST_SIGNON_REFUSED;
  }
  if (st != 0) return Failed(system, "reading the user store", st);
  const std::string hash = a.Text("PWHASH");
  if (!pwVerify(hash, password) || u.Int16("USERSTATUS") != 1) return HOST_SIGNON_REFUSED;
  // Only one who knows the password learns this.
  if (pwBelowCost(hash, cost)) {
    Post(system, "The password of user " + user +
                     " is stored at a lower cost than this installation takes; set it again "
                     "(klvadmin user password " +
                     user + ")");
    return HOST_SIGNON_REFUSED;
  }
  if (admin != nullptr) *admin = a.Int16("ADMIN") == 1;
  return 0;
}

bool userExists(LinkId system, const std::string& user) {
  if (!idValid(user, IdKind::kUser)) return false;
  Table users(system, tables::asUsers());
  if (users.status() != 0) return false;
  Rec u(tables::asUsers());
  u.Set("USERID", user);
  return tblRead(system, users.h(), 0, u.data(), u.size()) == 0;
}

// --- security groups --------------------------------------------------------------------

Status grantResource(LinkId system, const std::string& org, const std::string& user,
                     const std::string& resource) {
  if (!idValid(resource, IdKind::kGroup)) {
    Post(system, "'" + resource + "' is no resource name (1 to 10 of A-Z, 0-9, _)");
    return HOST_BAD_ARGUMENT;
  }
  if (!userExists(system, user)) {
    Post(system, "user " + user + " does not exist");
    return DB_NOT_FOUND;
  }
  Status st = orgFind(system, org, nullptr);
  if (st == DB_NOT_FOUND) {
    Post(system, "company " + org + " does not exist");
    return st;
  }
  if (st != 0) return st;

  Table groups(system, Groups());
  if (groups.status() != 0) return Failed(system, "opening ASSECGRP", groups.status());
  Table members(system, Members());
  if (members.status() != 0) return Failed(system, "opening ASSECUSR", members.status());
  Trans trans(system);
  if (trans.status() != 0) return Failed(system, "starting a transaction", trans.status());
  Rec g(Groups());
  g.Set("ORGID", org);
  g.Set("GROUPID", resource);
  g.Set("RESOURCE", resource);
  st = tblInsert(system, groups.h(), g.data(), g.size());
  if (st != 0 && st != DB_KEY_EXISTS) return Failed(system, "writing group " + resource, st);
  Rec m(Members());
  m.Set("ORGID", org);
  m.Set("USERID", user);
  m.Set("GROUPID", resource);
  st = tblInsert(system, members.h(), m.data(), m.size());
  if (st != 0 && st != DB_KEY_EXISTS) return Failed(system, "writing the grant", st);
  st = trans.Commit();
  if (st != 0) return Failed(system, "committing the grant", st);
  return 0;
}

Status grantsOf(LinkId system, const std::string& org, const std::string& user,
                std::vector<std::string>* resources) {
  if (resources == nullptr) return HOST_BAD_ARGUMENT;
  resources->clear();
  Table groups(system, Groups());
  if (groups.status() != 0) return Failed(system, "opening ASSECGRP", groups.status());
  Table members(system, Members());
  if (members.status() != 0) return Failed(system, "opening ASSECUSR", members.status());

  // The user's groups in the company: key 0 of ASSECUSR with ORGID and
  // USERID pinned.
  std::vector<std::string> groupIds;
  Rec m(Members());
  m.Set("ORGID", org);
  m.Set("USERID", user);
  Status st = tblBrowse(system, members.h(), 0, m.data(), m.size(), 2, 0, nullptr);
  while (st == 0) {
    groupIds.push_back(m.Text("GROUPID"));
    st = tblFetch(system, members.h(), m.data(), m.size());
  }
  if (st != DB_END_OF_TABLE) return Failed(system, "reading ASSECUSR", st);

  std::set<std::string> held;
  for (const std::string& gid : groupIds) {
    Rec g(Groups());
    g.Set("ORGID", org);
    g.Set("GROUPID", gid);
    st = tblBrowse(system, groups.h(), 0, g.data(), g.size(), 2, 0, nullptr);
    while (st == 0) {
      held.insert(g.Text("RESOURCE"));
      st = tblFetch(system, groups.h(), g.data(), g.size());
    }
    if (st != DB_END_OF_TABLE) return Failed(system, "reading ASSECGRP", st);
  }
  resources->assign(held.begin(), held.end());
  return 0;
}

Status companyAccess(LinkId system, const std::string& user, const std::string& company,
                     bool* allowed) {
  if (allowed == nullptr) return HOST_BAD_ARGUMENT;
  *allowed = false;
  if (!idValid(user, IdKind::kUser) || !idValid(company, IdKind::kOrg)) return 0;
  Organisation org;
  Status st = orgFind(system, company, &org);
  if (st == DB_NOT_FOUND) return 0;
  if (st != 0) return Failed(system, "reading ASORGS", st);
  if (org.type != tables::kOrgCompany) return 0;
  Table auth(system, Auth());
  if (auth.status() != 0) return Failed(system, "opening ASAUTH", auth.status());
  Rec a(Auth());
  a.Set("USERID", user);
  st = tblRead(system, auth.h(), 0, a.data(), a.size());
  if (st == DB_NOT_FOUND) return 0;
  if (st != 0) return Failed(system, "reading ASAUTH", st);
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
  if (!IdChars(name, 16)) {
    Post(system, "'" + name + "' is no secret name (1 to 16 of A-Z, 0-9, _)");
    return HOST_BAD_ARGUMENT;
  }
  std::string sealed;
  Status st = secretSeal(key, plain, &sealed);
  if (st != 0) return Failed(system, "sealing secret " + name, st);
  if (sealed.size() > Secrets().field("VALUE").wLength) {
    Post(system, "the value of secret " + name + " is too long");
    return HOST_BAD_ARGUMENT;
  }
  Table t(system, Secrets());
  if (t.status() != 0) return Failed(system, "opening ASSECRET", t.status());
  Rec r(Secrets());
  r.Set("NAME", name);
  st = tblRead(system, t.h(), 0, r.data(), r.size());
  r.Set("VALUE", sealed);
  if (st == 0) {
    st = tblUpdate(system, t.h(), r.data(), r.size());
  } else if (st == DB_NOT_FOUND) {
    st = tblInsert(system, t.h(), r.data(), r.size());
  }
  if (st != 0) return Failed(system, "writing secret " + name, st);
  return 0;
}

Status secretFetch(LinkId system, const SecretKey& key, const std::string& name,
                   std::string* plain) {
  if (plain == nullptr) return HOST_BAD_ARGUMENT;
  plain->clear();
  Table t(system, Secrets());
  if (t.status() != 0) return Failed(system, "opening ASSECRET", t.status());
  Rec r(Secrets());
  r.Set("NAME", name);
  Status st = tblRead(system, t.h(), 0, r.data(), r.size());
  if (st == DB_NOT_FOUND) return st;
  if (st != 0) return Failed(system, "reading ASSECRET", st);
  st = secretOpen(key, r.Text("VALUE"), plain);
  if (st == HOST_SECRET_REFUSED) {
    Post(system, "secret " + name + " cannot be opened with this installation's key");
  } else if (st != 0) {
    Post(system, "secret " + name + " cannot be opened (status " + std::to_string(st) + ")");
  }
  return st;
}

}  // namespace host
