// Registration of the host's own views (host_views.h).
#include "host_views.h"

#include "host/roto.h"
#include "host/runtime.h"

namespace host {

const std::vector<HostViewModule>& hostViewModules() {
  static const std::vector<HostViewModule> list = {
      {"GL0001", "libgl0001.so"}, {"GL0110", "libgl0001.so"}, {"GL0005", "libgl0005.so"},
      {"GL0021", "libgl0021.so"}, {"GL0022", "libgl0022.so"}, {"GL0031", "libgl0031.so"},
      {"GL0055", "libgl0055.so"}, {"GL0500", "libgl0500.so"}, {"CS0001", "libcs0001.so"}, {"CS0002", "libcs0002.so"},
      {"CS0004", "libcs0004.so"}, {"CS0005", "libcs0005.so"}, {"CS0020", "libcs0020.so"},
      {"AS0003", "libas0003.so"}, {"AS0020", "libas0020.so"},
  };
  return list;
}

Status registerHostViews(SessionId s, std::string* why) {
  for (const HostViewModule& m : hostViewModules()) {
    const uint32_t id = viewIdFromText(m.viewId);
    ViewRegistration old;
    if (rvLookup(id, &old) == 0 && !old.inProcess && old.baseViewId != 0) continue;
    const Status st = rvRegister(s, id, m.module, 0);
    if (st != 0) {
      if (why != nullptr) *why = std::string("cannot register ") + m.viewId;
      return st;
    }
  }
  return 0;
}

}  // namespace host
