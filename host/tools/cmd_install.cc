// klvadmin init: the installation with its user store and administrator,
// and the registrations of the product's own views (product_views.h).
#include <cstdio>

#include "commands.h"
#include "host/crypto.h"
#include "host/install.h"
#include "product_views.h"

namespace klvadmin {

int cmdInstall(Context& ctx, const Args& args) {
  if (!args.empty()) return usageError("init", "no arguments expected");
  std::string error;
  std::string password = adminPassword(&error);
  if (!error.empty()) return fail(ctx, "init", error);
  const host::Status st = host::installCreate(ctx.session, ctx.dataDir, password);
  host::secretWipe(&password);
  if (st != 0) return fail(ctx, "init", "cannot set up " + ctx.dataDir);
  std::printf("installation %s is ready (administrator %s)\n", ctx.dataDir.c_str(),
              host::kAdminUser);
  ProductRegistration done;
  std::string failedView;
  if (registerProductViews(ctx.session, &done, &failedView) != 0) {
    return fail(ctx, "init", "cannot register " + failedView);
  }
  std::printf("%s\n", describeRegistration(done).c_str());
  return 0;
}

}  // namespace klvadmin
