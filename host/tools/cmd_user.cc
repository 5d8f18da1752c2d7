// klvadmin user: add a user, grant resources in a company.
#include <cstdio>

#include "commands.h"
#include "host/crypto.h"
#include "host/install.h"
#include "host/link.h"
#include "host/users.h"

namespace klvadmin {
namespace {

bool SystemLink(const Context& ctx, host::LinkId* system) {
  if (host::installExists(ctx.dataDir) && host::dbSetDirectory(ctx.dataDir) == 0 &&
      host::lnkSystem(ctx.session, system) == 0) {
    return true;
  }
  fail(ctx, "user", ctx.dataDir + " is no installation; run init first");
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
  if (user.empty() || resources.empty()) return usageError("user", "grant needs USERID and RESOURCE");
  if (org.empty()) return usageError("user", "grant needs --company ORGID");
  host::LinkId system = 0;
  if (!SystemLink(ctx, &system)) return 1;
  for (const std::string& r : resources) {
    if (host::grantResource(system, org, user, r) != 0) {
      return fail(ctx, "user", r + " was not granted");
    }
    std::printf("user %s holds %s in %s\n", user.c_str(), r.c_str(), org.c_str());
  }
  return 0;
}

}  // namespace

int cmdUser(Context& ctx, const Args& args) {
  if (args.empty()) return usageError("user", "add or grant expected");
  if (args[0] == "add") return Add(ctx, args);
  if (args[0] == "grant") return Grant(ctx, args);
  return usageError("user", "unknown use: " + args[0]);
}

}  // namespace klvadmin
