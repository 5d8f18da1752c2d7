// klvadmin init: the installation with its user store and administrator,
// and the registrations of every installed view list (host/view_list.h).
// Whatever exists is kept, so a second run finishes a half-made
// installation; `init --check` says whether it is complete.
//
// KLV_TEST_INSTALLATION=1 makes a new installation a test's scratch
// installation, whose password hashes are made at the lowest cost. The
// setting is read here alone, when the administrator is made: the cost is
// kept in the installation, and every later hash and sign-on follows what
// is kept, never the environment, so the setting cannot weaken an
// installation that exists. init says so in a line of its own whenever
// the installation is one.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "commands.h"
#include "host/crypto.h"
#include "host/install.h"
#include "host/link.h"
#include "host/message.h"
#include "host/runtime.h"
#include "host/users.h"

namespace klvadmin {
namespace {

// True when the administrator exists in the installation at --data.
bool AdminExists(const Context& ctx) {
  if (!host::installExists(ctx.dataDir) || host::dbSetDirectory(ctx.dataDir) != 0) return false;
  host::LinkId system = 0;
  if (host::lnkOpen(ctx.session, nullptr, false, &system) != 0) {
    host::msgClear(ctx.session);
    return false;
  }
  const bool found = host::userExists(system, host::kAdminUser);
  host::lnkClose(system);
  host::msgClear(ctx.session);
  return found;
}

// The one-line report of the product lists' registration, e.g.
//   "product views: registered QX0010 QX0011 ... QX0190"
//   "product views: 10 registered already"
//   "product views: registered QX0111; 6 registered already; kept QX0110 (libmine.so)"
std::string Describe(const std::vector<host::ViewList>& lists,
                     const std::vector<host::ViewListReport>& reports) {
  host::ViewListReport all;
  for (size_t i = 0; i < lists.size(); ++i) {
    if (!lists[i].keepOthers) continue;  // the host's own list goes unreported
    const host::ViewListReport& r = reports[i];
    all.added.insert(all.added.end(), r.added.begin(), r.added.end());
    all.unchanged.insert(all.unchanged.end(), r.unchanged.begin(), r.unchanged.end());
    all.kept.insert(all.kept.end(), r.kept.begin(), r.kept.end());
  }
  std::string line = "product views:";
  const char* sep = " ";
  if (!all.added.empty()) {
    line += sep + std::string("registered");
    for (const std::string& id : all.added) line += " " + id;
    sep = "; ";
  }
  if (!all.unchanged.empty()) {
    line += sep + std::to_string(all.unchanged.size()) + " registered already";
    sep = "; ";
  }
  for (const std::string& k : all.kept) {
    line += sep + std::string("kept ") + k;
    sep = "; ";
  }
  if (all.added.empty() && all.unchanged.empty() && all.kept.empty()) line += " none installed";
  return line;
}

// init --check: 0 when the installation is complete, else 1 with what is
// missing.
int Check(Context& ctx) {
  std::string missing;
  std::vector<host::ViewList> lists;
  if (!host::installExists(ctx.dataDir)) {
    missing = "no system database";
  } else if (!AdminExists(ctx)) {
    missing = "no administrator";
  } else if (host::rvRegistryAttach(ctx.dataDir) != 0) {
    missing = "no view registry";
  } else if (!installedLists(ctx, "init", &lists)) {
    return 1;
  } else if (!host::viewListsRegistered(lists)) {
    missing = "views not registered";
  }
  if (missing.empty()) {
    std::printf("installation %s is complete\n", ctx.dataDir.c_str());
    return 0;
  }
  std::printf("installation %s is not complete (%s); run init\n", ctx.dataDir.c_str(),
              missing.c_str());
  return 1;
}

// The cost a new installation's password hashes are made at.
host::PasswordCost CostOfNewInstallation() {
  const char* v = std::getenv("KLV_TEST_INSTALLATION");
  return v != nullptr && std::strcmp(v, "1") == 0 ? host::PasswordCost::kLowest
                                                  : host::PasswordCost::kInteractive;
}

// True when the installation at --data keeps the lowest cost.
bool IsTestInstallation(const Context& ctx) {
  host::LinkId system = 0;
  if (host::lnkOpen(ctx.session, nullptr, false, &system) != 0) return false;
  host::PasswordCost cost = host::PasswordCost::kInteractive;
  const bool lowest =
      host::passwordCostOf(system, &cost) == 0 && cost == host::PasswordCost::kLowest;
  host::lnkClose(system);
  host::msgClear(ctx.session);
  return lowest;
}

}  // namespace

int cmdInstall(Context& ctx, const Args& args) {
  if (args.size() == 1 && args[0] == "--check") return Check(ctx);
  if (!args.empty()) return usageError("init", "no arguments expected but --check");
  std::vector<host::ViewList> lists;
  if (!installedLists(ctx, "init", &lists)) return 1;
  std::string error;
  std::string password = adminPassword(&error);
  if (!error.empty()) return fail(ctx, "init", error);
  const bool kept = AdminExists(ctx);
  // Refused before anything is written: the folder stays as it was found
  // (a folder that did not exist is not made).
  if (!kept && password.empty()) {
    return fail(ctx, "init",
                "the administrator's password is not set (KLV_ADMIN_PASSWORD or "
                "KLV_ADMIN_PASSWORD_FILE); nothing was written");
  }
  const host::Status st =
      host::installCreate(ctx.session, ctx.dataDir, password, CostOfNewInstallation());
  host::secretWipe(&password);
  if (st != 0) return fail(ctx, "init", "cannot set up " + ctx.dataDir);
  if (kept) {
    std::printf(
        "the administrator %s exists already: its password is kept (klvadmin user "
        "password %s sets a new one)\n",
        host::kAdminUser, host::kAdminUser);
  }
  std::printf("installation %s is ready (administrator %s)\n", ctx.dataDir.c_str(),
              host::kAdminUser);
  if (IsTestInstallation(ctx)) {
    std::printf(
        "installation %s is for tests: its password hashes are made at the lowest cost "
        "(KLV_TEST_INSTALLATION)\n",
        ctx.dataDir.c_str());
  }
  std::vector<host::ViewListReport> reports;
  std::string failedView;
  if (host::viewListsRegister(ctx.session, lists, &reports, &failedView) != 0) {
    return fail(ctx, "init", "cannot register " + failedView);
  }
  std::printf("%s\n", Describe(lists, reports).c_str());
  return 0;
}

}  // namespace klvadmin
