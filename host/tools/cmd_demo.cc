// klvadmin demo: shows the runtime at work in a scratch folder of its own
// (a fresh temporary directory, removed at the end; never a user's
// installation): registers the test view, identifies it, opens an
// instance, reads its field count and closes it, saying what it does at
// each step.
//
// The test view is QX9990 (libqxtest.so, built on the view template) when
// that module is in the plug-in directory, else the hand-written QX9991
// (librawview.so).
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "commands.h"
#include "host/link.h"
#include "host/message.h"
#include "host/runtime.h"

namespace klvadmin {
namespace {

struct DemoView {
  const char* id;
  const char* module;
};

// The company whose database the demo opens its view on.
constexpr const char* kDemoCompany = "DEMO";

constexpr DemoView kViews[] = {{"QX9990", "libqxtest.so"}, {"QX9991", "librawview.so"}};

// The first demo view whose module is present.
const DemoView* chooseView() {
  std::error_code ec;
  for (const DemoView& v : kViews) {
    if (std::filesystem::is_regular_file(host::rvPluginDir() + "/" + v.module, ec)) return &v;
  }
  return nullptr;
}

// A scratch directory that is removed with everything in it.
class Scratch {
 public:
  Scratch() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "klvadmin-demo-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~Scratch() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

int RunDemo(Context& ctx);

}  // namespace

int cmdDemo(Context& ctx, const Args& args) {
  if (!args.empty()) return usageError("demo", "no arguments expected");
  Scratch scratch;
  if (scratch.path().empty()) return fail(ctx, "demo", "cannot make a scratch folder");
  Context own = ctx;
  own.dataDir = scratch.path();
  const int rc = RunDemo(own);
  host::lnkCloseSession(ctx.session);
  host::rvRegistryDetach();
  return rc;
}

namespace {

int RunDemo(Context& ctx) {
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

  // The view's tables live in a company database: open (or make) the demo
  // company's and create the view's tables there unless they exist.
  host::LinkId link = 0;
  if (host::lnkOpen(ctx.session, kDemoCompany, true, &link) != 0) {
    return fail(ctx, "demo", std::string("cannot open company ") + kDemoCompany);
  }
  std::printf("company database %s is open on link %u\n", kDemoCompany,
              static_cast<unsigned>(link));
  host::RvHandle rvh = 0;
  if (host::rvLoad(ctx.session, viewId, &rvh) != 0) {
    return fail(ctx, "demo", std::string("view ") + view->id + " cannot be loaded");
  }
  host::Status status = host::viewCreate(rvh, ctx.session, link);
  host::rvRelease(rvh);
  if (status == host::DB_TABLE_EXISTS) {
    host::msgClear(ctx.session);
    std::printf("the tables of %s exist\n", view->id);
  } else if (status == 0) {
    std::printf("created the tables of %s\n", view->id);
  } else if (status != host::VIEW_NOT_SUPPORTED) {
    return fail(ctx, "demo", std::string("creating the tables of ") + view->id + " failed");
  }

  rvh = 0;
  host::ViewHandle instance = 0;
  status = host::viewOpenById(ctx.session, viewId, link, 0, nullptr, 0, &rvh, &instance);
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
  host::lnkClose(link);
  return 0;
}

}  // namespace
}  // namespace klvadmin
