// The sign-on of the commands that work as a user of one company (view,
// activate, deactivate, check): the administrator with the password from
// the settings, or --user with KLV_PASSWORD or one line of standard input.
#include <cstdio>
#include <string>

#include "commands.h"
#include "host/crypto.h"
#include "host/host_session.h"
#include "host/install.h"

namespace klvadmin {

int signOnCompany(const Context& ctx, const char* command, const std::string& org,
                  const std::string& user, host::HostSession* hs, int failure) {
  std::string password;
  std::string who = user;
  if (who.empty()) {
    who = host::kAdminUser;
    std::string why;
    password = adminPassword(&why);
    if (!why.empty()) {
      fail(ctx, command, why);
      return failure;
    }
    if (password.empty()) {
      fail(ctx, command,
           "the administrator's password is not set (KLV_ADMIN_PASSWORD or "
           "KLV_ADMIN_PASSWORD_FILE); or give --user");
      return failure;
    }
  } else {
    password = userPassword(("password of " + who + ": ").c_str());
  }
  if (hs->initialise(ctx.dataDir, "QX", "QX9999", "67A") != 0) {
    host::secretWipe(&password);
    for (const std::string& m : hs->errors())
      std::fprintf(stderr, "klvadmin: %s: %s\n", command, m.c_str());
    return failure;
  }
  const host::Status st = hs->signOn(who, password, org);
  host::secretWipe(&password);
  if (st != 0) {
    std::string why;
    for (const std::string& m : hs->errors()) why += (why.empty() ? "" : " ") + m;
    if (why.empty()) why = "sign-on failed (status " + std::to_string(st) + ")";
    std::fprintf(stderr, "klvadmin: %s: %s\n", command, why.c_str());
    return failure;
  }
  return 0;
}

}  // namespace klvadmin
