// klvadmin: the host's admin command line.
//
//   klvadmin [--data DIR] COMMAND [ARGUMENTS]
//
// The commands are one table below: name, arguments, one line of help and
// the function that runs it. The global options come before the command.
#include <cstdio>
#include <cstring>
#include <string>

#include "commands.h"
#include "host/message.h"
#include "host/session.h"

namespace klvadmin {
namespace {

struct Command {
  const char* name;
  const char* usage;  // the arguments after the name
  const char* help;   // one line
  bool needsData;     // --data is required
  int (*run)(Context&, const Args&);
};

const Command kCommands[] = {
    {"init", "",
     "create the installation: data directory, system database, user store and the "
     "administrator ADMIN (password from KLV_ADMIN_PASSWORD or KLV_ADMIN_PASSWORD_FILE), "
     "and register the product's views; what exists is kept",
     true, cmdInstall},
    {"register", "VIEWID MODULE [--base VIEWID]",
     "register the plug-in module serving a view (MODULE is a file in the plug-in directory)", true,
     cmdRegister},
    {"identify", "VIEWID", "load a view's plug-in and print its build, level and description", true,
     cmdIdentify},
    {"demo", "",
     "set up the data directory, register and identify the test view, open and close "
     "an instance",
     true, cmdDemo},
    {"sample", "", "write the sample companies and register the host views", true, cmdSample},
    {"company", "create ORGID --name NAME --currency CUR | list",
     "add a company (its row, database and tables) or list the companies", true, cmdCompany},
    {"user", "add USERID [--name NAME] | grant USERID RESOURCE... --company ORGID",
     "add a user (password from KLV_PASSWORD or standard input) or grant resources in a company",
     true, cmdUser},
    {"secret", "set NAME | check NAME",
     "store a secret sealed under the installation's key (value from KLV_SECRET_VALUE or "
     "standard input), or check that it opens; values are never printed",
     true, cmdSecret},
    {"view", "ORGID VIEWID [--user USERID] [--system] (OPS... | --script FILE)",
     "the view console: sign on (ADMIN, or USERID with the password from KLV_PASSWORD or "
     "standard input) and run view operations in order: create init new put F=V... get F... "
     "verify read exists insert update delete browse FILTER fetch list FILTER [F...] "
     "process post cancel echo TEXT; detail OP runs OP on the detail view, try OP shows "
     "a failure on stdout and goes on",
     true, cmdView},
};

void usage(FILE* out) {
  std::fprintf(out,
               "usage: klvadmin [--data DIR] COMMAND [ARGUMENTS]\n"
               "\n"
               "options:\n"
               "  --data DIR   the data directory (one host installation)\n"
               "  --help       this text\n"
               "\n"
               "commands:\n");
  for (const Command& c : kCommands) {
    std::fprintf(out, "  %s%s%s\n      %s\n", c.name, *c.usage ? " " : "", c.usage, c.help);
  }
  std::fprintf(out,
               "\nsettings: KLV_PLUGIN_DIR names the plug-in directory (default: the lib\n"
               "directory of the installation).\n");
}

const Command* findCommand(const std::string& name) {
  for (const Command& c : kCommands)
    if (name == c.name) return &c;
  return nullptr;
}

}  // namespace
}  // namespace klvadmin

int main(int argc, char** argv) {
  using namespace klvadmin;
  Context ctx;
  int i = 1;
  for (; i < argc && argv[i][0] == '-'; ++i) {
    const std::string opt = argv[i];
    if (opt == "--help" || opt == "-h") {
      usage(stdout);
      return 0;
    }
    if (opt == "--data") {
      if (i + 1 >= argc || !*argv[i + 1]) {
        std::fprintf(stderr, "klvadmin: --data needs a directory\n");
        return 2;
      }
      ctx.dataDir = argv[++i];
      continue;
    }
    std::fprintf(stderr, "klvadmin: unknown option %s (see klvadmin --help)\n", opt.c_str());
    return 2;
  }
  if (i >= argc) {
    usage(stderr);
    return 2;
  }
  const std::string name = argv[i++];
  if (name == "help") {
    usage(stdout);
    return 0;
  }
  const Command* command = findCommand(name);
  if (!command) {
    std::fprintf(stderr, "klvadmin: unknown command '%s' (see klvadmin --help)\n", name.c_str());
    return 2;
  }
  Args args(argv + i, argv + argc);
  for (const std::string& a : args) {
    if (a == "--help" || a == "-h") {
      std::printf("usage: klvadmin [--data DIR] %s %s\n  %s\n", command->name, command->usage,
                  command->help);
      return 0;
    }
  }
  if (command->needsData && ctx.dataDir.empty()) {
    std::fprintf(stderr, "klvadmin: %s needs --data DIR\n", command->name);
    return 2;
  }
  ctx.session = host::sessionOpen("ADMIN", "");
  if (ctx.session == 0) {
    std::fprintf(stderr, "klvadmin: cannot open a host session\n");
    return 1;
  }
  const int rc = command->run(ctx, args);
  host::sessionClose(ctx.session);
  return rc;
}
