// The long-operation bracket. See host/longop.h (the message-stack calls
// declared there live in message.cc, beside the stack they act on).
//
// Each session keeps its open brackets innermost last. A session that
// closes with brackets open loses them through a session close hook, so a
// bracket can never outlive the session it belongs to.
#include "host/longop.h"

#include <string>
#include <unordered_map>
#include <vector>

#include "host/roto.h"
#include "host/trace.h"

namespace host {
namespace {

struct Bracket {
  LinkId link;
  uint32_t viewId;
};

std::unordered_map<SessionId, std::vector<Bracket>>& brackets() {
  static std::unordered_map<SessionId, std::vector<Bracket>> m;
  return m;
}

void closeAll(SessionId s) {
  auto it = brackets().find(s);
  if (it == brackets().end()) return;
  if (!it->second.empty()) {
    tracePrintf("long operation: %d bracket(s) of session %u closed with the session",
                static_cast<int>(it->second.size()), s);
  }
  brackets().erase(it);
}

std::string viewText(uint32_t viewId) {
  char t[7];
  return viewIdToText(viewId, t) ? std::string(t) : std::string("(invalid view ID)");
}

}  // namespace

Status longOpBegin(SessionId s, LinkId link, uint32_t viewId) {
  if (!sessionValid(s)) return HOST_BAD_HANDLE;
  char t[7];
  if (link == 0 || !viewIdToText(viewId, t)) return HOST_BAD_ARGUMENT;
  static const bool hooked = (sessionAddCloseHook(closeAll), true);
  (void)hooked;
  std::vector<Bracket>& open = brackets()[s];
  if (open.size() >= static_cast<size_t>(kLongOpMaxDepth)) {
    tracePrintf("long operation: %s refused, %d brackets open already", t, kLongOpMaxDepth);
    return HOST_BAD_ARGUMENT;
  }
  open.push_back(Bracket{link, viewId});
  tracePrintf("long operation: %s begins on link %u (depth %d)", t, static_cast<unsigned>(link),
              static_cast<int>(open.size()));
  return 0;
}

Status longOpEnd(SessionId s, LinkId link) {
  if (!sessionValid(s)) return HOST_BAD_HANDLE;
  auto it = brackets().find(s);
  if (it == brackets().end() || it->second.empty()) return HOST_BAD_ARGUMENT;
  const Bracket inner = it->second.back();
  if (inner.link != link) {
    tracePrintf("long operation: end on link %u refused, %s is open on link %u",
                static_cast<unsigned>(link), viewText(inner.viewId).c_str(),
                static_cast<unsigned>(inner.link));
    return HOST_BAD_ARGUMENT;
  }
  it->second.pop_back();
  tracePrintf("long operation: %s ends (depth %d)", viewText(inner.viewId).c_str(),
              static_cast<int>(it->second.size()));
  return 0;
}

int longOpDepth(SessionId s) {
  auto it = brackets().find(s);
  return it == brackets().end() ? 0 : static_cast<int>(it->second.size());
}

uint32_t longOpView(SessionId s) {
  auto it = brackets().find(s);
  return it == brackets().end() || it->second.empty() ? 0 : it->second.back().viewId;
}

}  // namespace host
