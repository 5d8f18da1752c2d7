// klvadmin deactivate: removes the product's tables from a company through
// the product's activation module (the G/L data stay), signed on as the
// administrator or --user. Without --yes it first refuses, naming them,
// when the company holds records its activation did not write (report
// sets, specifications, runs ...), which the tables would take with them.
// Exit 3 when the installation has no activation view registered.
#include "commands.h"

namespace klvadmin {

int cmdDeactivate(Context& ctx, const Args& args) {
  return runActivation(ctx, "deactivate", args, true);
}

}  // namespace klvadmin
