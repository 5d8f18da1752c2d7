// klvadmin user: add a user, grant resources in a company (the grants of
// one command in one transaction), give or take the administrator's
// rights, set a password, lock and unlock.
#include <algorithm>
#include <cstdio>

#include "commands.h"
#include "host/crypto.h"
#include "host/install.h"
#include "host/link.h"
#include "host/runtime.h"
#include "host/users.h"

namespace klvadmin {
namespace {

bool SystemLink(const Context& ctx, host::LinkId* system) {
  if (host::installExists(ctx.dataDir) && host::dbSetDirectory(ctx.dataDir) == 0 &&
      host::lnkSystem(ctx.session, system) == 0) {
    return true;
  }
  failInstallation(ctx, "user");
  return false;
}

int Add(Context& ctx, const Args& args) {
  std::string user, name;
  for (size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "--name" && i + 1 < args.size()) {
      name = args[++i];
    } else if (args[i].rfind("--", 0) == 0) {
      return usageError("user", "unknown option or missing value: " + args[i]);
    } else if (user.empty()) {
      user = args[i];
    } else {
      return usageError("user", "one USERID expected");
    }
  }
  if (user.empty()) return usageError("user", "add needs USERID");
  host::LinkId system = 0;
  if (!SystemLink(ctx, &system)) return 1;
  if (!host::idValid(user, host::IdKind::kUser)) {
    return fail(ctx, "user", "'" + user + "' is no user ID (1 to 8 of A-Z, 0-9, _)");
  }
  if (host::userExists(system, user)) return fail(ctx, "user", "user " + user + " exists already");
  std::string password = userPassword("password: ");
  if (password.empty()) {
    return fail(ctx, "user", "no password given (set KLV_PASSWORD or write it on standard input)");
  }
  const host::Status st = host::userAdd(system, user, name, password, false);
  host::secretWipe(&password);
  if (st != 0) return fail(ctx, "user", "user " + user + " was not added");
  std::printf("user %s added\n", user.c_str());
  return 0;
}

int Grant(Context& ctx, const Args& args) {
  std::string user, org;
  Args resources;
  for (size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "--company" && i + 1 < args.size()) {
      org = args[++i];
    } else if (args[i].rfind("--", 0) == 0) {
      return usageError("user", "unknown option or missing value: " + args[i]);
    } else if (user.empty()) {
      user = args[i];
    } else {
      resources.push_back(args[i]);
    }
  }
  if (user.empty() || resources.empty())
    return usageError("user", "grant needs USERID and RESOURCE");
  if (org.empty()) return usageError("user", "grant needs --company ORGID");
  host::LinkId system = 0;
  if (!SystemLink(ctx, &system)) return 1;
  // Only a resource some registered view grants rights by.
  host::rvRegistryAttach(ctx.dataDir);
  const std::vector<std::string> known = grantableResources(ctx);
  for (const std::string& r : resources) {
    if (std::find(known.begin(), known.end(), r) == known.end()) {
      std::string list;
      for (const std::string& k : known) list += (list.empty() ? "" : " ") + k;
      return fail(ctx, "user", "'" + r + "' is no resource of a registered view (" + list + ")");
    }
  }
  // The grants of one command in one transaction: all of them or none,
  // whenever the command stops.
  int16_t level = 0;
  uint32_t trans = 0;
  if (host::lnkBeginTrans(system, &level, &trans) != 0)
    return fail(ctx, "user", "the grants cannot be written; none was granted");
  for (const std::string& r : resources) {
    if (host::grantResource(system, org, user, r) != 0) {
      host::lnkRollbackTrans(system, &level, trans);
      return fail(ctx, "user", r + " was not granted; none was granted");
    }
  }
  if (host::lnkCommitTrans(system, &level, trans) != 0)
    return fail(ctx, "user", "the grants were not written; none was granted");
  for (const std::string& r : resources)
    std::printf("user %s holds %s in %s\n", user.c_str(), r.c_str(), org.c_str());
  return 0;
}

// user password USERID: a new password (KLV_PASSWORD or standard input,
// never the command line) for an existing user. Whoever can write the
// installation's files may set it: file access is the trust boundary of a
// local installation, which is how a lost administrator's password is set
// again.
int Password(Context& ctx, const Args& args) {
  if (args.size() != 2) return usageError("user", "password needs USERID");
  const std::string& user = args[1];
  host::LinkId system = 0;
  if (!SystemLink(ctx, &system)) return 1;
  if (!host::userExists(system, user)) return fail(ctx, "user", "user " + user + " does not exist");
  std::string password = userPassword("new password: ");
  if (password.empty()) {
    return fail(ctx, "user", "no password given (set KLV_PASSWORD or write it on standard input)");
  }
  const host::Status st = host::userSetPassword(system, user, password);
  host::secretWipe(&password);
  if (st != 0) return fail(ctx, "user", "the password of " + user + " was not set");
  std::printf("user %s has a new password\n", user.c_str());
  return 0;
}

// user lock USERID / user unlock USERID: the user's status in the store
// (0 locked, 1 active); sign-on refuses a locked user.
int SetStatus(Context& ctx, const Args& args, bool lock) {
  const char* verb = lock ? "lock" : "unlock";
  if (args.size() != 2) return usageError("user", std::string(verb) + " needs USERID");
  const std::string& user = args[1];
  host::LinkId system = 0;
  if (!SystemLink(ctx, &system)) return 1;
  if (!host::userExists(system, user)) return fail(ctx, "user", "user " + user + " does not exist");
  if (host::userSetStatus(system, user, lock ? 0 : 1) != 0) {
    return fail(ctx, "user", "the status of " + user + " was not set");
  }
  std::printf("user %s is %s\n", user.c_str(), lock ? "locked" : "active");
  return 0;
}

// user admin USERID [--revoke]: gives the user the administrator's rights
// (every right in every company), or takes them away; the last user who
// holds them keeps them (host/users.h). Whoever can write the
// installation's files may do it, as with user password.
int Admin(Context& ctx, const Args& args) {
  std::string user;
  bool revoke = false;
  for (size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "--revoke") {
      revoke = true;
    } else if (args[i].rfind("--", 0) == 0) {
      return usageError("user", "unknown option: " + args[i]);
    } else if (user.empty()) {
      user = args[i];
    } else {
      return usageError("user", "one USERID expected");
    }
  }
  if (user.empty()) return usageError("user", "admin needs USERID");
  host::LinkId system = 0;
  if (!SystemLink(ctx, &system)) return 1;
  if (host::userSetAdmin(system, user, !revoke) != 0) {
    return fail(ctx, "user", "the administrator's rights of " + user + " were not changed");
  }
  std::printf("user %s %s the administrator's rights\n", user.c_str(),
              revoke ? "does not hold" : "holds");
  return 0;
}

}  // namespace

int cmdUser(Context& ctx, const Args& args) {
  if (args.empty())
    return usageError("user", "add, grant, admin, password, lock or unlock expected");
  if (args[0] == "add") return Add(ctx, args);
  if (args[0] == "grant") return Grant(ctx, args);
  if (args[0] == "admin") return Admin(ctx, args);
  if (args[0] == "password") return Password(ctx, args);
  if (args[0] == "lock") return SetStatus(ctx, args, true);
  if (args[0] == "unlock") return SetStatus(ctx, args, false);
  return usageError("user", "unknown use: " + args[0]);
}

}  // namespace klvadmin
