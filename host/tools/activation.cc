// Data activation from the command line: the product klvadmin activates,
// whether its views are installed, and the run shared by activate and
// deactivate. The product's code is reached only through the activation
// driver (host/activate.h) and the views, by view ID.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "commands.h"
#include "host/activate.h"
#include "host/apprec.h"
#include "host/host_session.h"
#include "host/link.h"
#include "host/message.h"
#include "host/runtime.h"
#include "host/users.h"

namespace klvadmin {

const ProductData kProduct = {"QX", "QX0100", "QX0999", "Integrity check: ", "69A", 4};

bool viewAvailable(const Context& ctx, const char* command, const char* what,
                   const std::string& viewId) {
  host::ViewRegistration reg;
  const host::Status st = host::rvLookup(parseViewId(viewId), &reg);
  if (st == 0) return true;
  if (st == host::HOST_VIEW_UNKNOWN) {
    std::fprintf(stderr,
                 "klvadmin: %s: %s is not available in this installation: view %s is not "
                 "registered\n",
                 command, what, viewId.c_str());
    return false;
  }
  fail(ctx, command, "the view registry of " + ctx.dataDir + " cannot be read");
  return false;
}

Standing readStanding(host::SessionId s, const std::string& org, std::string* version,
                      int16_t* level) {
  host::AppRecHandle h = 0;
  if (host::apprOpen(s, org.c_str(), &h) != 0) return Standing::kFailed;
  host::AppRecord rec;
  std::memset(&rec, ' ', sizeof rec);
  std::memcpy(rec.app, kProduct.app, 2);
  std::memcpy(rec.seq, "00", 2);
  std::memcpy(rec.product, kProduct.app, 2);
  const host::Status st = host::apprRead(h, &rec);
  host::apprClose(h);
  if (st == host::DB_NOT_FOUND) return Standing::kNone;
  if (st != 0) return Standing::kFailed;
  *version = std::string(rec.version, 3);
  *level = rec.level;
  return *version == kProduct.version && *level == kProduct.level ? Standing::kCurrent
                                                                  : Standing::kOther;
}

namespace {

// activate --check: 0 when `org` holds the current version, 1 when not.
int Check(Context& ctx, const std::string& org) {
  host::LinkId system = 0;
  if (host::lnkSystem(ctx.session, &system) != 0) {
    return fail(ctx, "activate", "cannot open the system database of " + ctx.dataDir);
  }
  host::Organisation o;
  if (host::orgFind(system, org, &o) != 0) {
    host::msgClear(ctx.session);
    return fail(ctx, "activate", "company " + org + " does not exist");
  }
  // The application record is kept in the system database: the company's
  // own file must still hold a company for the record to mean anything.
  host::LinkId company = 0;
  if (host::lnkOpen(ctx.session, org.c_str(), false, &company) != 0) {
    return fail(ctx, "activate", "company " + org + " cannot be opened");
  }
  host::lnkClose(company);
  std::string version;
  int16_t level = 0;
  switch (readStanding(ctx.session, org, &version, &level)) {
    case Standing::kCurrent:
      std::printf("company %s is activated at version %s level %d\n", org.c_str(), version.c_str(),
                  level);
      return 0;
    case Standing::kOther:
      std::printf(
          "company %s holds version %s level %d, not %s level %d; run klvadmin activate %s\n",
          org.c_str(), version.c_str(), level, kProduct.version, kProduct.level, org.c_str());
      return 1;
    case Standing::kNone:
      std::printf("company %s is not activated; run klvadmin activate %s\n", org.c_str(),
                  org.c_str());
      return 1;
    case Standing::kFailed: break;
  }
  return fail(ctx, "activate", "cannot read the application record of " + org);
}

// The predefined report specifications take the company's functional
// currency and default rate type from its profile when they are written:
// a company activated before it has a profile gets specifications without
// them, which no run accepts. Says so, with the way out.
void WarnWithoutProfile(const char* command, host::HostSession& hs, const std::string& org) {
  std::unique_ptr<host::HostView> profile;
  if (!host::isError(hs.readCompanyProfile(&profile))) return;
  hs.clearErrors();
  std::fflush(stdout);
  std::fprintf(stderr,
               "klvadmin: %s: warning: company %s has no company profile (view CS0001), so its "
               "predefined report specifications have no currency or rate type; put the "
               "company's records, then run klvadmin activate %s again, which fills them in "
               "(README: \"Your own ledger\")\n",
               command, org.c_str(), org.c_str());
}

// Before a deactivation without --yes: what it would drop that activation
// did not write. 0 when there is nothing (or --yes); else 1 after one line
// naming it, or naming the view that could not be read.
int RefuseUserMade(const char* command, host::HostSession& hs, const std::string& org) {
  std::vector<std::string> found;
  std::string why;
  if (userMadeRecords(hs, &found, &why) != 0) {
    std::fprintf(stderr, "klvadmin: %s: %s; nothing was dropped\n", command, why.c_str());
    return 1;
  }
  if (found.empty()) return 0;
  std::string list;
  for (size_t i = 0; i < found.size(); ++i)
    list += (i == 0 ? "" : i + 1 == found.size() ? " and " : ", ") + found[i];
  std::fprintf(stderr,
               "klvadmin: %s: company %s holds records its activation did not write, which "
               "deactivation would drop: %s; nothing was dropped (klvadmin deactivate %s --yes "
               "drops them)\n",
               command, org.c_str(), list.c_str(), org.c_str());
  return 1;
}

// After an activation: done when the product's application record holds
// the current version and level (then the warning of a company without a
// profile); else one line saying what it holds (1).
int Activated(const char* command, host::HostSession& hs, const std::string& org) {
  // The activation is done when the record says so.
  std::string version;
  int16_t level = 0;
  switch (readStanding(hs.id(), org, &version, &level)) {
    case Standing::kCurrent:
      std::printf("company %s is activated at version %s level %d\n", org.c_str(), version.c_str(),
                  level);
      WarnWithoutProfile(command, hs, org);
      return 0;
    case Standing::kOther:
      std::fprintf(stderr,
                   "klvadmin: %s: the activation of %s ended at version %s level %d, not %s "
                   "level %d\n",
                   command, org.c_str(), version.c_str(), level, kProduct.version, kProduct.level);
      return 1;
    case Standing::kNone:
      std::fprintf(stderr,
                   "klvadmin: %s: the activation of %s ended without the application record "
                   "of %s\n",
                   command, org.c_str(), kProduct.app);
      return 1;
    case Standing::kFailed: break;
  }
  printMessages(command, hs.id(), "");
  std::fprintf(stderr, "klvadmin: %s: cannot read the application record of %s\n", command,
               org.c_str());
  return 1;
}

}  // namespace

int runActivation(Context& ctx, const char* command, const Args& args, bool deactivate) {
  std::string org, user;
  bool check = false, yes = false;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--user" && i + 1 < args.size()) {
      user = args[++i];
    } else if (args[i] == "--check" && !deactivate) {
      check = true;
    } else if (args[i] == "--yes" && deactivate) {
      yes = true;
    } else if (args[i].rfind("--", 0) == 0) {
      return usageError(command, "unknown option or missing value: " + args[i]);
    } else if (org.empty()) {
      org = args[i];
    } else {
      return usageError(command, "one ORGID expected, also given: " + args[i]);
    }
  }
  if (org.empty()) return usageError(command, "ORGID expected");
  if (check && !user.empty()) return usageError(command, "--check takes no --user");
  if (!useInstallation(ctx, command) || !attachRegistry(ctx, command)) return 1;
  if (!viewAvailable(ctx, command, "data activation", kProduct.activationView)) {
    return kNotAvailable;
  }
  if (check) return Check(ctx, org);

  host::HostSession hs;
  if (const int rc = signOnCompany(ctx, command, org, user, &hs, 1); rc != 0) return rc;
  if (deactivate && !yes) {
    if (const int rc = RefuseUserMade(command, hs, org); rc != 0) return rc;
  }
  const host::Status st = host::activateProduct(
      hs.id(), hs.companyLink(), parseViewId(kProduct.activationView),
      deactivate ? host::ActivationKind::kDeactivate : host::ActivationKind::kActivate);
  printMessages(command, hs.id(), "");
  if (host::isError(st)) return 1;
  if (deactivate) {
    std::printf("company %s is deactivated\n", org.c_str());
    return 0;
  }
  return Activated(command, hs, org);
}

}  // namespace klvadmin
