// klvadmin company: add a company, list the companies.
#include <cstdio>

#include "commands.h"
#include "product_views.h"
#include "host/install.h"
#include "host/link.h"
#include "host/users.h"
#include "unclassified.h"

namespace klvadmin {
namespace {

// Makes --data the data directory; false (with the line printed) when it is
// no installation.
bool UseInstallation(const Context& ctx, const char* command) {
  // dbSetDirectory runs only when installExists holds, so a folder with no installation is never
  // made the data directory and gets the same failure line.
  if (host::installExists(ctx.dataDir) && host::dbSetDirectory(ctx.dataDir) == 0) return true;
  fail(ctx, command, ctx.dataDir + " is no installation; run init first");
  return false;
}

int Create(Context& ctx, const Args& args) {
  std::string org, name, currency;
  // Parsing starts at 1 because args[0] is the subcommand word "create".
  for (size_t i = 1; i < args.size(); ++i) {
    if ((args[i] == "--name" || args[i] == "--currency") && i + 1 < args.size()) {
      (args[i] == "--name" ? name : currency) = args[i + 1];
      ++i;
    } else if (args[i].rfind("--", 0) == 0) {
      return usageError("company", "unknown option or missing value: " + args[i]);
    } else if (org.empty()) {
      org = args[i];
    } else {
      // Only one positional ORGID is accepted: "create A B" is refused at B.
      return usageError("company", "one ORGID expected");
    }
  }
  if (org.empty()) return usageError("company", "create needs ORGID");
  // --currency is required while --name may stay empty, so the company is created with a blank
  // name.
  if (currency.empty()) return usageError("company", "create needs --currency CUR");
  if (!UseInstallation(ctx, "company")) return 1;
  if (host::companyCreate(ctx.session, org, name, currency) != 0) {
    return fail(ctx, "company", "company " + org + " was not created");
  }
  std::string why;
  // These steps run only after companyCreate answered 0; the first one that fails stops the
  // command with its own reason in `why`.
  if (prepareAccountExtension(ctx.session, org, &why) != 0) return fail(ctx, "company", why);
  if (warnUnclassifiedAccounts(ctx.session, {org}, &why) != 0) return fail(ctx, "company", why);
  std::printf("company %s is ready (currency %s)\n", org.c_str(), currency.c_str());
  return 0;
}

int List(Context& ctx) {
  if (!UseInstallation(ctx, "company")) return 1;
  host::LinkId system = 0;
  std::vector<host::Organisation> orgs;
  if (host::lnkSystem(ctx.session, &system) != 0 || host::orgList(system, 1, &orgs) != 0) {
    return fail(ctx, "company", "the companies cannot be read");
  }
  // Tab-separated output, one header line and then one line per company.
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
  // "list" takes no further arguments: "list X" falls through to the usage error.
  if (args[0] == "list" && args.size() == 1) return List(ctx);
  return usageError("company", "unknown use: " + args[0]);
}

}  // namespace klvadmin
