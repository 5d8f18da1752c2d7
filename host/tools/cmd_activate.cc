// klvadmin activate: activates the product in a company (creates its
// tables with their predefined records, or brings older data up to the
// current version) through the product's activation module, signed on as
// the administrator or --user. `activate --check ORGID` says whether the
// company is activated at the current version (exit 0) or not (exit 1).
// Exit 3 when the installation has no activation view registered.
#include "commands.h"

namespace klvadmin {

int cmdActivate(Context& ctx, const Args& args) {
  return runActivation(ctx, "activate", args, false);
}

}  // namespace klvadmin
