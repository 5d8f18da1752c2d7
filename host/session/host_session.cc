// HostSession: initialise, company list, sign-on and sign-off, views by ID
// and the message collection (host/host_session.h). The field access of
// HostView is in host_view.cc.
#include "host/host_session.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "host/message.h"
#include "host/roto.h"
#include "host/security.h"
#include "host/tables/as_tables.h"
#include "host/users.h"

namespace host {
namespace {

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
  st = userCheck(store, user, password, &admin);
  if (st == HOST_SIGNON_REFUSED) {
    // One answer for every refusal, but for the one userCheck explains.
    if (msgAll(preSession_).empty()) msgPostText(preSession_, 3, "Invalid user ID or password.");
    return st;
  }
  if (st != 0) return st;
  Organisation org;
  st = orgFind(store, company, &org);
  if (st == DB_NOT_FOUND || (st == 0 && org.type != tables::kOrgCompany)) {
    msgPostText(preSession_, 3, "Company " + company + " does not exist.");
    return HOST_SIGNON_REFUSED;
  }
  if (st != 0) return st;
  bool allowed = false;
  st = companyAccess(store, user, company, &allowed);
  if (st != 0) return st;
  if (!allowed) {
    msgPostText(preSession_, 3, "User " + user + " has no access to company " + company + ".");
    return HOST_SIGNON_REFUSED;
  }
  std::vector<std::string> resources;
  if (!admin) {
    st = grantsOf(store, company, user, &resources);
    if (st != 0) return st;
  }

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

void HostSession::signOff() {
  // Views close first: closing may still call into the view's links.
  while (!views_.empty()) views_.back()->Close();
  if (session_ == 0) return;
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
  if (session_ == 0 || (link != companyLink_ && link != systemLink_)) return HOST_BAD_HANDLE;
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
  if (session_ == 0 || (link != companyLink_ && link != systemLink_)) return HOST_BAD_HANDLE;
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
