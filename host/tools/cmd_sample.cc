// klvadmin sample: writes the sample installation (companies SAMINC,
// SAMLTD and SAMEUR with their ledgers, currencies, rate types and rates)
// into the data directory and registers the host's own views there.
#include <cstdio>
#include <string>

#include "commands.h"
#include "product_views.h"
#include "generator.h"
#include "host/link.h"
#include "host/runtime.h"
#include "host_views.h"
#include "unclassified.h"

namespace klvadmin {

int cmdSample(Context& ctx, const Args& args) {
  if (!args.empty()) return usageError("sample", "no arguments expected");
  std::string why;
  if (host::dbCreateDirectory(ctx.dataDir, &why) != 0) return fail(ctx, "sample", why);
  if (host::rvRegistryCreate(ctx.session, ctx.dataDir) != 0) {
    return fail(ctx, "sample", "cannot set up " + ctx.dataDir);
  }
  if (!attachRegistry(ctx, "sample")) return 1;
  if (host::samples::generateSamples(ctx.session, &why) != 0) {
    return fail(ctx, "sample", "cannot write the sample data: " + why);
  }
  std::printf("wrote the sample companies SAMINC, SAMLTD and SAMEUR into %s\n",
              ctx.dataDir.c_str());
  if (host::registerHostViews(ctx.session, &why) != 0) return fail(ctx, "sample", why);
  std::printf("registered %zu host views\n", host::hostViewModules().size());
  // The account view's group categories (when the product's extension is
  // registered, as init does).
  for (const char* org : {"SAMINC", "SAMLTD", "SAMEUR"})
    if (prepareAccountExtension(ctx.session, org, &why) != 0) return fail(ctx, "sample", why);
  if (warnUnclassifiedAccounts(ctx.session, {"SAMINC", "SAMLTD", "SAMEUR"}, &why) != 0)
    return fail(ctx, "sample", why);
  return 0;
}

}  // namespace klvadmin
