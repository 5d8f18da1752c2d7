// Registration of the host's own views (host_views.h).
#include "host_views.h"

#include <deque>

#include "host/runtime.h"
#include "host/view_list.h"

namespace host {

const std::vector<HostViewModule>& hostViewModules() {
  // Read once per process; the module list below points into these strings, so this list must
  // outlive it and never change.
  static const std::deque<ViewListEntry> entries = [] {
    ViewList list;
    viewListRead(rvPluginDir() + "/" + kHostViewList, &list, nullptr);
    return std::deque<ViewListEntry>(list.entries.begin(), list.entries.end());
  }();
  static const std::vector<HostViewModule> modules = [] {
    std::vector<HostViewModule> m;
    for (const ViewListEntry& e : entries) m.push_back({e.viewId.c_str(), e.module.c_str()});
    return m;
  }();
  return modules;
}

// Reads the list again at each call, unlike hostViewModules, so a host.views changed since the
// first read is what gets registered.
Status registerHostViews(SessionId s, std::string* why) {
  ViewList list;
  Status st = viewListRead(rvPluginDir() + "/" + kHostViewList, &list, why);
  if (st != 0) return st;
  std::string failed;
  st = viewListsRegister(s, {list}, nullptr, &failed);
  // `why` keeps the read's own message when the read fails; only a failed registration replaces it
  // with the failing view.
  if (st != 0 && why != nullptr) *why = "cannot register " + failed;
  return st;
}

}  // namespace host
