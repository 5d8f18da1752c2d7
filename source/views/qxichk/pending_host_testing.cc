// TEMPORARY, tests only: stand-ins for the host's long-operation bracket and
// message counter (host/longop.h), whose implementation is not in the host
// library yet. Remove this file when the host library defines them.
#include <map>

#include "host/longop.h"
#include "host/message.h"

namespace host {
namespace {
std::map<SessionId, int>& Depth() {
  static std::map<SessionId, int> depth;
  return depth;
}
}  // namespace

Status longOpBegin(SessionId s, LinkId, uint32_t) {
  ++Depth()[s];
  return 0;
}
Status longOpEnd(SessionId s, LinkId) {
  --Depth()[s];
  return 0;
}
int longOpDepth(SessionId s) { return Depth()[s]; }
int32_t msgQuerySetting(SessionId, int32_t) { return 0; }
void msgRestoreSetting(SessionId, int32_t, int32_t) {}
// Counts only what the stack holds: enough below its limit.
uint64_t msgErrorsPosted(SessionId s) {
  uint64_t n = 0;
  for (const Message& m : msgAll(s)) n += m.severity == 3 ? 1 : 0;
  return n;
}

}  // namespace host
