// klvadmin deactivate: removes the product's tables from a company through
// the product's activation module (the G/L data stay), signed on as the
// administrator or --user. Exit 3 when the installation has no activation
// view registered.
#include "commands.h"

namespace klvadmin {

int cmdDeactivate(Context& ctx, const Args& args) {
  return runActivation(ctx, "deactivate", args, true);
}

}  // namespace klvadmin
