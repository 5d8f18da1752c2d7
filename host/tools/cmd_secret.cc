// klvadmin secret: store a secret sealed under the installation's key, and
// check that a stored secret opens. No command prints a secret's value.
#include <cstdio>

#include "commands.h"
#include "host/crypto.h"
#include "host/install.h"
#include "host/link.h"
#include "host/users.h"

namespace klvadmin {
namespace {

// The checks run in order, and each stops the rest: the installation must exist, the database
// directory must be set and the system link must open. The key is loaded last, and each failure is
// reported before false is returned.
bool Prepare(const Context& ctx, host::LinkId* system, host::SecretKey* key) {
  std::string error;
  if (!host::installExists(ctx.dataDir) || host::dbSetDirectory(ctx.dataDir) != 0 ||
      host::lnkSystem(ctx.session, system) != 0) {
    failInstallation(ctx, "secret");
    return false;
  }
  if (host::secretKeyLoad(ctx.dataDir, key, &error) != 0) {
    fail(ctx, "secret", error);
    return false;
  }
  return true;
}

}  // namespace

int cmdSecret(Context& ctx, const Args& args) {
  // The command takes exactly two words: set or check, then NAME.
  if (args.size() != 2 || (args[0] != "set" && args[0] != "check")) {
    return usageError("secret", "set NAME or check NAME expected");
  }
  host::LinkId system = 0;
  host::SecretKey key;
  if (!Prepare(ctx, &system, &key)) return 1;
  const std::string& name = args[1];
  if (args[0] == "set") {
    std::string value, why;
    // When secretValue fails, nothing reaches secretStore.
    if (!secretValue(name, &value, &why)) return fail(ctx, "secret", why + "; nothing was stored");
    const host::Status st = host::secretStore(system, key, name, value);
    // The plain value is wiped after the store, whether or not the store succeeded.
    host::secretWipe(&value);
    if (st != 0) return fail(ctx, "secret", "secret " + name + " was not stored");
    std::printf("secret %s is stored sealed\n", name.c_str());
    return 0;
  }
  std::string value;
  const host::Status st = host::secretFetch(system, key, name, &value);
  // The value is fetched only to show that it opens, and it is wiped before the status is read;
  // DB_NOT_FOUND is told apart from every other failure.
  host::secretWipe(&value);
  if (st == host::DB_NOT_FOUND) return fail(ctx, "secret", "secret " + name + " does not exist");
  if (st != 0) return fail(ctx, "secret", "secret " + name + " does not open");
  std::printf("secret %s opens with this installation's key\n", name.c_str());
  return 0;
}

}  // namespace klvadmin
