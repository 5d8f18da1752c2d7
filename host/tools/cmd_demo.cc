// klvadmin demo: the main job for now. Sets up the data directory,
// registers the test view, identifies it, opens an instance, reads its
// field count and closes it, saying what it does at each step.
//
// The test view is QX9990 (libqxtest.so, built on the view template) when
// that module is in the plug-in directory, else the hand-written QX9991
// (librawview.so).
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "commands.h"
#include "host/runtime.h"

namespace klvadmin {
namespace {

struct DemoView {
  const char* id;
  const char* module;
};

constexpr DemoView kViews[] = {{"QX9990", "libqxtest.so"}, {"QX9991", "librawview.so"}};

// The first demo view whose module is present.
const DemoView* chooseView() {
  std::error_code ec;
  for (const DemoView& v : kViews) {
    if (std::filesystem::is_regular_file(host::rvPluginDir() + "/" + v.module, ec)) return &v;
  }
  return nullptr;
}

}  // namespace

int cmdDemo(Context& ctx, const Args& args) {
  if (!args.empty()) return usageError("demo", "no arguments expected");
  if (host::rvRegistryCreate(ctx.session, ctx.dataDir) != 0) {
    return fail(ctx, "demo", "cannot set up " + ctx.dataDir);
  }
  std::printf("data directory %s is ready\n", ctx.dataDir.c_str());
  if (!attachRegistry(ctx, "demo")) return 1;

  const DemoView* view = chooseView();
  if (!view) return fail(ctx, "demo", "no test view module in " + host::rvPluginDir());
  const uint32_t viewId = parseViewId(view->id);
  if (host::rvRegister(ctx.session, viewId, view->module, 0) != 0) {
    return fail(ctx, "demo", std::string("cannot register ") + view->id);
  }
  std::printf("registered %s -> %s\n", view->id, view->module);

  if (printIdentity(ctx, viewId) != 0) {
    return fail(ctx, "demo", std::string("view ") + view->id + " cannot be loaded");
  }

  host::RvHandle rvh = 0;
  host::ViewHandle instance = 0;
  host::Status status = host::viewOpenById(ctx.session, viewId, 0, 0, nullptr, 0, &rvh, &instance);
  if (host::isError(status)) {
    return fail(ctx, "demo",
                std::string("opening an instance of ") + view->id + " failed (status " +
                    std::to_string(status) + ")");
  }
  std::printf("opened an instance of %s\n", view->id);
  uint16_t fields = 0;
  if (host::viewFieldCount(rvh, instance, &fields) == 0) {
    std::printf("  it has %u fields\n", static_cast<unsigned>(fields));
  }
  status = host::viewClose(rvh, instance);
  if (host::isError(status)) {
    return fail(ctx, "demo",
                std::string("closing the instance failed (status ") + std::to_string(status) + ")");
  }
  std::printf("closed the instance; %d plug-ins remain loaded\n", host::rvLoadedCount());
  return 0;
}

}  // namespace klvadmin
