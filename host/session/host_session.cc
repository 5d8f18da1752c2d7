// HostSession: initialise, company list, sign-on and sign-off, views by ID
// and the message collection (host/host_session.h). The field access of
// HostView is in host_view.cc.
#include "host/host_session.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>

#include "host/message.h"
#include "host/roto.h"
#include "host/security.h"
#include "host/tables/as_tables.h"
#include "host/users.h"

namespace host {
namespace {

// The refusal of a sign-on to company `company`, which does not exist, for
// `user`, whose password was right: the companies the user may sign on to
// are named (the first ten), and the one among them that differs only in
// letter case is offered, since company IDs are exact. Companies the user
// may not use are never named.
std::string MissingCompany(LinkId store, const std::string& user, const std::string& company) {
  std::string text = "Company " + company + " does not exist";
  std::vector<Organisation> orgs;
  if (orgList(store, tables::kOrgCompany, &orgs) != 0) return text + ".";
  std::vector<std::string> usable;
  for (const Organisation& o : orgs) {
    bool allowed = false;
    if (companyAccess(store, user, o.id, &allowed) == 0 && allowed) usable.push_back(o.id);
  }
  auto upper = [](std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
  };
  for (const std::string& id : usable)
    if (upper(id) == upper(company))
      return text + "; company IDs are exact, letter case included: did you mean " + id + "?";
  if (usable.empty()) return text + "; user " + user + " may sign on to no company.";
  constexpr size_t kNamed = 10;
  text += "; user " + user + " may sign on to ";
  const size_t named = std::min(usable.size(), kNamed);
  for (size_t i = 0; i < named; ++i)
    text += (i == 0 ? "" : i + 1 == named && named == usable.size() ? " and " : ", ") + usable[i];
  if (usable.size() > named)
    text += " and " + std::to_string(usable.size() - named) + " more (klvadmin company list)";
  return text + ".";
}

// Whether `user` may use `company` (host/users.h companyAccess): the
// refusal posted on session `s` (HOST_SIGNON_REFUSED); else the user's
// grants there into *resources (none for an administrator, `admin`, who
// holds every right). Store statuses.
Status AccessAndGrants(SessionId s, LinkId store, const std::string& user,
                       const std::string& company, bool admin,
                       std::vector<std::string>* resources) {
  bool allowed = false;
  Status st = companyAccess(store, user, company, &allowed);
  if (st != 0) return st;
  if (!allowed) {
    msgPostText(s, 3, "User " + user + " has no access to company " + company + ".");
    return HOST_SIGNON_REFUSED;
  }
  return admin ? 0 : grantsOf(store, company, user, resources);
}

// Who may sign on to what, in this order: a password given, the user and
// the password (userCheck), then only the company and the user's access to
// it, so that one who cannot sign on learns nothing of the companies. A
// refusal is posted on session `s` (HOST_SIGNON_REFUSED); else *admin and
// the user's grants in the company (*resources). Store statuses.
Status Admit(SessionId s, LinkId store, const std::string& user, const std::string& password,
             const std::string& company, bool* admin, std::vector<std::string>* resources) {
  // An empty password is never one: said so, rather than blamed on the
  // user ID or the password.
  if (password.empty()) {
    msgPostText(s, 3, "No password given.");
    return HOST_SIGNON_REFUSED;
  }
  Status st = userCheck(store, user, password, admin);
  if (st == HOST_SIGNON_REFUSED) {
    // One answer for every refusal, but for the one userCheck explains.
    if (msgAll(s).empty()) msgPostText(s, 3, "Invalid user ID or password.");
    return st;
  }
  if (st != 0) return st;
  Organisation org;
  st = orgFind(store, company, &org);
  if (st == DB_NOT_FOUND || (st == 0 && org.type != tables::kOrgCompany)) {
    msgPostText(s, 3, MissingCompany(store, user, company));
    return HOST_SIGNON_REFUSED;
  }
  if (st != 0) return st;
  return AccessAndGrants(s, store, user, company, *admin, resources);
}

// Moves the messages of session `from` to session `to` (a refused
// sign-on's messages stay readable after its session is closed).
void MoveMessages(SessionId from, SessionId to) {
  for (const Message& m : msgAll(from)) msgPostText(to, m.severity, m.text);
  msgClear(from);
}

}  // namespace

HostSession::~HostSession() {
  signOff();
  if (preSession_ != 0) {
    lnkCloseSession(preSession_);
    sessionClose(preSession_);
  }
}

Status HostSession::initialise(const std::string& dataDir, const std::string& appId,
                               const std::string& programId, const std::string& version) {
  if (preSession_ == 0) preSession_ = sessionOpen("", "");
  if (preSession_ == 0) return HOST_BAD_HANDLE;
  if (appId.empty() || programId.empty() || version.empty()) {
    msgPostText(preSession_, 3, "the application ID, program ID and version are needed");
    return HOST_BAD_ARGUMENT;
  }
  std::string dir = dataDir;
  if (dir.empty()) {
    const char* env = std::getenv("KLV_DATA");
    if (env != nullptr) dir = env;
  }
  if (dir.empty()) {
    msgPostText(preSession_, 3,
                "no data directory: set KLV_DATA to the data directory of the installation");
    return HOST_IO_ERROR;
  }
  if (dbSetDirectory(dir) != 0 || rvRegistryAttach(dir) != 0) {
    // Says which: no installation, a directory or file that cannot be
    // written, or a damaged system.db (never "run init" over a damaged one).
    std::string why = dbInstallationProblem(dir);
    if (why.empty()) why = dir + " cannot be attached as an installation";
    msgPostText(preSession_, 3, why);
    return HOST_IO_ERROR;
  }
  lnkCloseSession(preSession_);
  LinkId system = 0;
  const Status st = lnkSystem(preSession_, &system);
  if (st != 0) return st;
  dataDir_ = dir;
  appId_ = appId;
  programId_ = programId;
  version_ = version;
  return 0;
}

Status HostSession::organisations(std::vector<std::string>* ids) {
  if (ids == nullptr) return HOST_BAD_ARGUMENT;
  ids->clear();
  if (preSession_ == 0 || dataDir_.empty()) return HOST_BAD_HANDLE;
  LinkId system = 0;
  Status st = lnkSystem(messages(), &system);
  if (st != 0) return st;
  std::vector<Organisation> orgs;
  st = orgList(system, tables::kOrgCompany, &orgs);
  if (st != 0) return st;
  for (const Organisation& o : orgs) ids->push_back(o.id);
  return 0;
}

Status HostSession::signOn(const std::string& user, const std::string& password,
                           const std::string& company, int32_t date) {
  if (preSession_ == 0 || dataDir_.empty() || session_ != 0) return HOST_BAD_HANDLE;
  msgClear(preSession_);
  LinkId store = 0;
  Status st = lnkSystem(preSession_, &store);
  if (st != 0) return st;
  bool admin = false;
  std::vector<std::string> resources;
  st = Admit(preSession_, store, user, password, company, &admin, &resources);
  if (st != 0) return st;

  const SessionId s = sessionOpen(user, company);
  if (s == 0) {
    msgPostText(preSession_, 3, "no host session can be opened");
    return HOST_BAD_HANDLE;
  }
  if (date != 0) sessionSetDate(s, date);
  LinkId companyLink = 0, systemLink = 0;
  st = lnkOpen(s, company.c_str(), false, &companyLink);
  if (st == 0) st = lnkSystem(s, &systemLink);
  if (st == 0) st = secSetLinkSecurity(s, companyLink, true);
  if (st == 0) st = secSetLinkSecurity(s, systemLink, true);
  if (st == 0 && admin) st = secSetAllRights(s, kEveryLink, true);
  for (const std::string& r : resources) {
    if (st == 0) st = secGrant(s, companyLink, r.c_str());
    if (st == 0) st = secGrant(s, systemLink, r.c_str());
  }
  if (st != 0) {
    MoveMessages(s, preSession_);
    lnkCloseSession(s);
    sessionClose(s);
    return st;
  }
  session_ = s;
  companyLink_ = companyLink;
  systemLink_ = systemLink;
  user_ = user;
  company_ = company;
  admin_ = admin;
  return 0;
}

Status HostSession::openCompanyLink(const std::string& company, LinkId* link) {
  if (link == nullptr) return HOST_BAD_ARGUMENT;
  *link = 0;
  if (session_ == 0) return HOST_BAD_HANDLE;
  LinkId store = 0;
  Status st = lnkSystem(session_, &store);
  if (st != 0) return st;
  std::vector<std::string> resources;
  st = AccessAndGrants(session_, store, user_, company, admin_, &resources);
  LinkId opened = 0;
  if (st == 0) st = lnkOpen(session_, company.c_str(), false, &opened);
  if (st == 0) st = secSetLinkSecurity(session_, opened, true);
  for (const std::string& r : resources)
    if (st == 0) st = secGrant(session_, opened, r.c_str());
  if (st != 0) {
    if (opened != 0) lnkClose(opened);
    return st;
  }
  otherLinks_.push_back(opened);
  *link = opened;
  return 0;
}

bool HostSession::ownLink(LinkId link) const {
  return link != 0 &&
         (link == companyLink_ || link == systemLink_ ||
          std::find(otherLinks_.begin(), otherLinks_.end(), link) != otherLinks_.end());
}

void HostSession::signOff() {
  // Views close first: closing may still call into the view's links.
  while (!views_.empty()) views_.back()->Close();
  if (session_ == 0) return;
  for (const LinkId link : otherLinks_) lnkClose(link);
  otherLinks_.clear();
  lnkCloseSession(session_);
  sessionClose(session_);
  session_ = 0;
  companyLink_ = systemLink_ = 0;
  user_.clear();
  company_.clear();
  admin_ = false;
}

std::string HostSession::programFolder() {
  const char* home = std::getenv("KLV_HOME");
  std::string dir;
  if (home != nullptr && *home != '\0') {
    dir = home;
  } else {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) dir = exe.parent_path().parent_path().string();
  }
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir;
}

Status HostSession::openView(const std::string& viewId, LinkId link,
                             std::unique_ptr<HostView>* out) {
  if (out == nullptr) return HOST_BAD_ARGUMENT;
  out->reset();
  if (session_ == 0 || !ownLink(link)) return HOST_BAD_HANDLE;
  const uint32_t id = viewId.size() == 6 ? viewIdFromText(viewId.c_str()) : 0;
  if (id == 0) {
    msgPostText(session_, 3, "'" + viewId + "' is no view ID (two letters, four digits)");
    return HOST_BAD_ARGUMENT;
  }
  std::unique_ptr<HostView> v(new HostView(this, viewId, link));
  Status st = viewOpenById(session_, id, link, 0, nullptr, 0, &v->rvh_, &v->view_);
  if (isError(st)) {
    v->rvh_ = 0;
    v->view_ = 0;
    return st;
  }
  views_.push_back(v.get());
  const Status fields = v->LoadFields();
  if (fields != 0) return fields;  // v closes itself
  *out = std::move(v);
  return st;
}

Status HostSession::createTables(const std::string& viewId, LinkId link) {
  if (session_ == 0 || !ownLink(link)) return HOST_BAD_HANDLE;
  const uint32_t id = viewId.size() == 6 ? viewIdFromText(viewId.c_str()) : 0;
  if (id == 0) {
    msgPostText(session_, 3, "'" + viewId + "' is no view ID (two letters, four digits)");
    return HOST_BAD_ARGUMENT;
  }
  RvHandle rvh = 0;
  Status st = rvLoad(session_, id, &rvh);
  if (st != 0) return st;
  st = viewCreate(rvh, session_, link);
  rvRelease(rvh);
  return st;
}

int HostSession::errorCount() const { return msgCount(messages()); }

namespace {

// A message as UTF-8: the views' messages carry record texts in Latin-1,
// the session's own carry the caller's UTF-8.
std::string AsUtf8(const std::string& text) { return utf8Valid(text) ? text : latin1ToUtf8(text); }

}  // namespace

std::string HostSession::errorText(int index) const {
  Message m;
  return msgRead(messages(), index, &m) ? AsUtf8(m.text) : std::string();
}

std::vector<std::string> HostSession::errors() const {
  std::vector<std::string> out;
  for (const Message& m : msgAll(messages())) out.push_back(AsUtf8(m.text));
  return out;
}

void HostSession::clearErrors() { msgClear(messages()); }

}  // namespace host
