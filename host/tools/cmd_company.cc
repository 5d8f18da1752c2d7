// klvadmin company: add a company, list the companies.
//
// A company is added in this order: its database with the host's tables,
// then the views every company gets (installed view lists), then its row
// in ASORGS. The row comes last, so a company is listed only when it
// works, and a create that was interrupted finishes when run again.
#include <cstdio>

#include "commands.h"
#include "host/install.h"
#include "host/link.h"
#include "host/message.h"
#include "host/runtime.h"
#include "host/users.h"
#include "unclassified.h"

namespace klvadmin {
namespace {

int Create(Context& ctx, const Args& args) {
  std::string org, name, currency;
  for (size_t i = 1; i < args.size(); ++i) {
    if ((args[i] == "--name" || args[i] == "--currency") && i + 1 < args.size()) {
      (args[i] == "--name" ? name : currency) = args[i + 1];
      ++i;
    } else if (args[i].rfind("--", 0) == 0) {
      return usageError("company", "unknown option or missing value: " + args[i]);
    } else if (org.empty()) {
      org = args[i];
    } else {
      return usageError("company", "one ORGID expected");
    }
  }
  if (org.empty()) return usageError("company", "create needs ORGID");
  if (currency.empty()) return usageError("company", "create needs --currency CUR");
  if (!useInstallation(ctx, "company")) return 1;
  if (host::rvRegistryAttach(ctx.dataDir) != 0) {
    return fail(ctx, "company", ctx.dataDir + " has no view registry; run init");
  }
  std::vector<host::ViewList> lists;
  if (!installedLists(ctx, "company", &lists)) return 1;
  std::string why;
  const host::Status st = host::companyCreate(
      ctx.session, org, name, currency,
      [&](host::LinkId link) { return prepareCompany(ctx, lists, link, &why); });
  if (st != 0) {
    return fail(ctx, "company", why.empty() ? "company " + org + " was not created" : why);
  }
  if (warnUnclassifiedAccounts(ctx.session, {org}, &why) != 0) return fail(ctx, "company", why);
  std::printf("company %s is ready (currency %s)\n", org.c_str(), currency.c_str());
  return 0;
}

int List(Context& ctx) {
  if (!useInstallation(ctx, "company")) return 1;
  host::LinkId system = 0;
  std::vector<host::Organisation> orgs;
  if (host::lnkSystem(ctx.session, &system) != 0 || host::orgList(system, 1, &orgs) != 0) {
    return fail(ctx, "company", "the companies cannot be read");
  }
  std::printf("ORGID\tCURRENCY\tNAME\n");
  for (const host::Organisation& o : orgs) {
    std::printf("%s\t%s\t%s\n", o.id.c_str(), o.homeCurrency.c_str(), o.description.c_str());
  }
  return 0;
}

}  // namespace

int cmdCompany(Context& ctx, const Args& args) {
  if (args.empty()) return usageError("company", "create or list expected");
  if (args[0] == "create") return Create(ctx, args);
  if (args[0] == "list" && args.size() == 1) return List(ctx);
  return usageError("company", "unknown use: " + args[0]);
}

}  // namespace klvadmin
