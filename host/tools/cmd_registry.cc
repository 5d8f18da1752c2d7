// klvadmin register and identify: the view registry.
#include <cstdio>
#include <filesystem>

#include "commands.h"
#include "host/runtime.h"

namespace klvadmin {

// Words other than --base and its value are collected into `plain` in order, so --base may stand
// before, between or after VIEWID and MODULE.
int cmdRegister(Context& ctx, const Args& args) {
  Args plain;
  uint32_t base = 0;
  std::string baseText;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--base") {
      // The view ID is parsed inside the condition; a missing value or one that parses to 0 is a
      // usage error, so `base` stays 0 only when no --base was given.
      if (i + 1 >= args.size() || (base = parseViewId(args[i + 1])) == 0) {
        return usageError("register", "--base needs a view ID such as GL0001");
      }
      baseText = args[++i];
    } else {
      plain.push_back(args[i]);
    }
  }
  if (plain.size() != 2) return usageError("register", "VIEWID and MODULE expected");
  const uint32_t viewId = parseViewId(plain[0]);
  if (viewId == 0) {
    return usageError("register", "'" + plain[0] + "' is no view ID (two letters, four digits)");
  }
  if (!attachRegistry(ctx, "register")) return 1;
  std::error_code ec;
  // The plug-in file is checked only for a module name that rvModuleNameValid accepts; any other
  // name goes straight to rvRegister. `ec` keeps a filesystem error from throwing and counts it as
  // no file.
  if (host::rvModuleNameValid(plain[1]) &&
      !std::filesystem::is_regular_file(host::rvPluginDir() + "/" + plain[1], ec)) {
    return fail(ctx, "register",
                plain[1] + " does not exist in the plug-in directory " + host::rvPluginDir());
  }
  if (host::rvRegister(ctx.session, viewId, plain[1], base) != 0) {
    return fail(ctx, "register", plain[0] + " was not registered");
  }
  // With a base, the line ends as in "... served by MOD extending GL0001", where the base is
  // printed as it was typed.
  std::printf("view %s is served by %s%s%s\n", plain[0].c_str(), plain[1].c_str(),
              base ? " extending " : "", baseText.c_str());
  return 0;
}

int cmdIdentify(Context& ctx, const Args& args) {
  if (args.size() != 1) return usageError("identify", "VIEWID expected");
  const uint32_t viewId = parseViewId(args[0]);
  if (viewId == 0) {
    return usageError("identify", "'" + args[0] + "' is no view ID (two letters, four digits)");
  }
  if (!attachRegistry(ctx, "identify")) return 1;
  // The registry must be attached first; any nonzero status from printIdentity is reported as the
  // view not loading.
  if (printIdentity(ctx, viewId) != 0) {
    return fail(ctx, "identify", "view " + args[0] + " cannot be loaded");
  }
  return 0;
}

}  // namespace klvadmin
