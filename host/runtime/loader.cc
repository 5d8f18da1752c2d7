// The plug-in loader: load by view ID, release, reference counts. See
// host/runtime.h.
//
// A load resolves the view through the registry and then checks, in order,
// that the module file exists, that it loads, that both entry points are
// exported and that the plug-in identifies itself. The first check that
// fails is reported once, names the view, the file and the check, and
// leaves nothing loaded. Loaded plug-ins are records in a handle table keyed
// by the view ID they were loaded for, so loading a view twice shares one
// record and its reference count.
#include <dlfcn.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

#include "handle_table.h"
#include "host/message.h"
#include "host/runtime.h"
#include "host/trace.h"
#include "module.h"
#include "registry.h"

namespace host {
namespace {

HandleTable<Module>& modules() {
  static HandleTable<Module> table;
  return table;
}

// Posts the load failure `what` for `viewId` and returns `status`.
Status fail(SessionId s, uint32_t viewId, const std::string& what, Status status) {
  std::string text = "View " + viewIdString(viewId) + ": " + what;
  traceLine(text);
  if (s != 0) msgPostText(s, 3, text);
  return status;
}

// View IDs whose load is in progress: identifyEntry of an extension loads
// its base, and a registration that leads back to a view being loaded
// would otherwise recurse without end.
std::vector<uint32_t>& loading() {
  static std::vector<uint32_t> ids;
  return ids;
}

// Marks a view as being loaded for the length of a scope.
class LoadingMark {
 public:
  explicit LoadingMark(uint32_t viewId) : ok_(true) {
    try {
      loading().push_back(viewId);
    } catch (const std::bad_alloc&) {
      ok_ = false;
    }
  }
  ~LoadingMark() {
    if (ok_) loading().pop_back();
  }
  bool ok() const { return ok_; }
  LoadingMark(const LoadingMark&) = delete;
  LoadingMark& operator=(const LoadingMark&) = delete;

 private:
  bool ok_;
};

bool isLoading(uint32_t viewId) {
  for (uint32_t id : loading())
    if (id == viewId) return true;
  return false;
}

RvHandle findLoaded(uint32_t viewId) {
  RvHandle found = 0;
  modules().forEach([&](uint64_t h, Module* m) {
    if (m->viewId == viewId) found = h;
  });
  return found;
}

// Asks identifyEntry request 1 and keeps the answer in `m`. Returns 0 for a
// build text or 103, else the failing status (a build text that is not
// three printable characters counts as a failure).
Status identifyBuild(SessionId s, Module* m, Status* answered) {
  char text[4] = {};
  unsigned char date[5] = {};
  RotoRequest r{};
  r.op = ID_BUILD;
  r.lpv = reinterpret_cast<void*>(static_cast<uintptr_t>(s));
  r.lField = 3;
  r.lParam = reinterpret_cast<intptr_t>(text);
  r.lpArg1 = date;
  Status status = m->identify(&r, kRotoHeaderSize);
  *answered = status;
  if (status == VIEW_NOT_SUPPORTED) return 0;
  if (status != 0) return status;
  for (int i = 0; i < 3; ++i)
    if (!std::isprint(static_cast<unsigned char>(text[i]))) return HOST_MODULE_IDENTIFY;
  m->hasBuild = true;
  std::memcpy(m->build, text, 3);
  std::memcpy(m->date, date, 5);
  return 0;
}

// Opens the module file of `reg` into `m`, running the file, load and entry
// checks. On failure nothing stays open.
Status openModule(SessionId s, const ViewRegistration& reg, Module* m) {
  if (!rvModuleNameValid(reg.module)) {
    return fail(s, reg.viewId, "module name '" + reg.module + "' is not a plain file name; refused",
                HOST_MODULE_NAME);
  }
  m->path = rvPluginDir() + "/" + reg.module;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(m->path, ec)) {
    return fail(s, reg.viewId, "module file " + m->path + " does not exist", HOST_MODULE_MISSING);
  }
  dlerror();
  m->library = dlopen(m->path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!m->library) {
    const char* why = dlerror();
    return fail(s, reg.viewId,
                "module file " + m->path + " does not load: " + (why ? why : "unknown reason"),
                HOST_MODULE_LOAD);
  }
  const char* names[2] = {kIdentifyEntryName, kRotoEntryName};
  EntryPoint* slots[2] = {&m->identify, &m->roto};
  for (int i = 0; i < 2; ++i) {
    void* sym = dlsym(m->library, names[i]);
    if (!sym) {
      dlclose(m->library);
      m->library = nullptr;
      return fail(s, reg.viewId,
                  "module " + m->path + " does not export the entry point " + names[i],
                  HOST_MODULE_ENTRY);
    }
    *slots[i] = reinterpret_cast<EntryPoint>(sym);
  }
  return 0;
}

void closeModule(Module* m) {
  if (m->library) dlclose(m->library);
  m->library = nullptr;
}

}  // namespace

std::string viewIdString(uint32_t viewId) {
  char t[7];
  if (!viewIdToText(viewId, t)) return "(invalid view ID)";
  return t;
}

Module* moduleFind(RvHandle rvh) { return modules().find(rvh); }

void moduleRetain(RvHandle rvh) {
  if (Module* m = modules().find(rvh)) ++m->refs;
}

Status rvLoad(SessionId s, uint32_t viewId, RvHandle* rvh) {
  if (!rvh) return HOST_BAD_ARGUMENT;
  *rvh = 0;
  if (RvHandle loaded = findLoaded(viewId)) {
    ++modules().find(loaded)->refs;
    *rvh = loaded;
    return 0;
  }
  if (isLoading(viewId)) {
    return fail(s, viewId, "the view is already being loaded (its base leads back to it)",
                HOST_MODULE_IDENTIFY);
  }
  LoadingMark mark(viewId);
  if (!mark.ok()) return fail(s, viewId, "out of memory while loading", VIEW_NO_MEMORY);
  ViewRegistration reg;
  Status status = rvLookup(viewId, &reg);
  if (status == HOST_VIEW_UNKNOWN) return fail(s, viewId, "the view is not registered", status);
  if (status != 0) return fail(s, viewId, "the view registry cannot be read", status);

  std::unique_ptr<Module> m(new (std::nothrow) Module);
  if (!m) return fail(s, viewId, "out of memory while loading", VIEW_NO_MEMORY);
  m->viewId = viewId;
  m->baseViewId = reg.baseViewId;
  if (reg.inProcess) {
    if (!staticViewEntries(viewId, &m->identify, &m->roto)) {
      return fail(s, viewId, "the view is not registered", HOST_VIEW_UNKNOWN);
    }
  } else {
    status = openModule(s, reg, m.get());
    if (status != 0) return status;
  }

  Status answered = 0;
  status = identifyBuild(s, m.get(), &answered);
  if (status != 0) {
    std::string where = m->path.empty() ? std::string("the in-process view") : m->path;
    closeModule(m.get());
    const std::string how =
        answered == 0 ? std::string("0 without a build text") : std::to_string(answered);
    return fail(s, viewId,
                where + " does not identify itself (identifyEntry request 1 answered " + how + ")",
                HOST_MODULE_IDENTIFY);
  }

  m->refs = 1;
  RvHandle h = modules().add(std::move(m));
  if (h == 0) return fail(s, viewId, "out of memory while loading", VIEW_NO_MEMORY);
  *rvh = h;
  return 0;
}

void rvRelease(RvHandle rvh) {
  Module* m = modules().find(rvh);
  if (!m) return;
  if (--m->refs > 0) return;
  closeModule(m);
  modules().remove(rvh);
}

int rvRefCount(RvHandle rvh) {
  Module* m = modules().find(rvh);
  return m ? m->refs : 0;
}

int rvLoadedCount() { return modules().size(); }

uint32_t rvViewId(RvHandle rvh) {
  Module* m = modules().find(rvh);
  return m ? m->viewId : 0;
}

uint32_t rvBaseView(RvHandle rvh) {
  Module* m = modules().find(rvh);
  return m ? m->baseViewId : 0;
}

Status rvTemplateVersion(RvHandle rvh, char version[3], unsigned char date[5]) {
  Module* m = modules().find(rvh);
  if (!m) return HOST_BAD_HANDLE;
  if (!m->hasBuild) return VIEW_NOT_SUPPORTED;
  if (version) std::memcpy(version, m->build, 3);
  if (date) std::memcpy(date, m->date, 5);
  return 0;
}

Status rvIdentify(RvHandle rvh, SessionId s, int32_t request, char* buf, int32_t size, void* arg1) {
  Module* m = modules().find(rvh);
  if (!m) return HOST_BAD_HANDLE;
  RotoRequest r{};
  r.op = request;
  r.lpv = reinterpret_cast<void*>(static_cast<uintptr_t>(s));
  r.lField = size;
  r.lParam = reinterpret_cast<intptr_t>(buf);
  r.lpArg1 = arg1;
  ModuleHold hold(rvh);
  return m->identify(&r, kRotoHeaderSize);
}

}  // namespace host
