// Instances: checked handles, open, compose and close, and the one place
// where a request reaches a plug-in's rotoEntry. See host/runtime.h.
//
// Every instance record keeps the plug-in's instance pointer, which only
// this file ever passes back to the plug-in, and a depth: how many calls on
// the instance are running. A Close while the depth is above zero (a
// subscriber's callback or the plug-in itself calling back during an
// operation on the instance) is refused, so the plug-in never frees an
// instance that an outer call is still using.
#include "run_request.h"

#include <cstring>
#include <memory>
#include <new>

#include "handle_table.h"
#include "host/message.h"
#include "host/session.h"
#include "host/trace.h"
#include "module.h"

namespace host {
namespace {

enum class State { kOpening, kOpen, kClosing };

struct Instance {
  RvHandle module = 0;
  SessionId session = 0;
  LinkNo link = 0;
  void* lpv = nullptr;
  State state = State::kOpening;
  int depth = 0;
  int32_t compCount = 1;  // composite handles the next Compose passes
};

HandleTable<Instance>& instances() {
  static HandleTable<Instance> table;
  return table;
}

// The open instance `view` of plug-in `rvh`, or nullptr.
Instance* findOpen(RvHandle rvh, ViewHandle view) {
  Instance* in = instances().find(view);
  if (!in || in->module != rvh || in->state == State::kOpening) return nullptr;
  return in;
}

// Calls rotoEntry with the instance's depth and its session's call-nesting
// counter raised for the length of the call. A plug-in that leaves the
// counter unbalanced is put right and traced.
Status enter(Module* m, RvHandle rvh, Instance* in, RotoRequest* r, int32_t size) {
  ModuleHold hold(rvh);
  const SessionId s = in->session;
  const bool counted = sessionValid(s);
  const int32_t nesting = counted ? sessionNesting(s, 1) : 0;
  ++in->depth;
  Status status = m->roto(r, size);
  --in->depth;
  if (counted && sessionValid(s)) {
    const int32_t now = sessionNesting(s, 0);
    if (now != nesting) {
      tracePrintf("View %s: operation %d left the call-nesting counter at %d instead of %d",
                  viewIdString(m->viewId).c_str(), static_cast<int>(r->op), static_cast<int>(now),
                  static_cast<int>(nesting));
      sessionNesting(s, nesting - now);
    }
    sessionNesting(s, -1);
  }
  return status;
}

}  // namespace

bool opNeedsNoInstance(int32_t op) {
  return op == OP_COMPOSITES || op == OP_SECURITY || op == OP_CREATE || op == OP_DROP;
}

Status instanceCall(RvHandle rvh, ViewHandle view, RotoRequest* r, int32_t size) {
  Module* m = moduleFind(rvh);
  Instance* in = m ? findOpen(rvh, view) : nullptr;
  if (!in) return HOST_BAD_HANDLE;
  r->lpv = in->lpv;
  return enter(m, rvh, in, r, size);
}

Status moduleCall(RvHandle rvh, RotoRequest* r, int32_t size) {
  Module* m = moduleFind(rvh);
  if (!m) return HOST_BAD_HANDLE;
  r->lpv = nullptr;
  ModuleHold hold(rvh);
  return m->roto(r, size);
}

Status instanceOpen(RvHandle rvh, RotoRequest* r, int32_t size, ViewHandle* view) {
  if (!view) return HOST_BAD_ARGUMENT;
  *view = 0;
  Module* m = moduleFind(rvh);
  if (!m) return HOST_BAD_HANDLE;
  std::unique_ptr<Instance> fresh(new (std::nothrow) Instance);
  if (!fresh) return VIEW_NO_MEMORY;
  Instance* in = fresh.get();
  in->module = rvh;
  in->session = static_cast<SessionId>(r->lParam);
  in->link = static_cast<LinkNo>(r->wParam & 0xFFFF);
  const ViewHandle h = instances().add(std::move(fresh));
  if (h == 0) return VIEW_NO_MEMORY;
  moduleRetain(rvh);  // the instance's own reference

  r->lpv = nullptr;
  if (r->op == OP_INSTANCE_OPEN) r->lpArg1 = reinterpret_cast<void*>(static_cast<uintptr_t>(h));
  Status status = enter(m, rvh, in, r, size);

  // 32766 says "already reported": the open may still have succeeded.
  const bool failed = isError(status) && status != VIEW_SKIP;
  if (!failed && r->lpv) {
    in->lpv = r->lpv;
    in->state = State::kOpen;
    *view = h;
    return status;
  }
  if (!failed) {
    std::string text = "View " + viewIdString(m->viewId) + ": the open answered " +
                       std::to_string(status) + " but gave no instance";
    traceLine(text);
    if (sessionValid(in->session)) msgPostText(in->session, 3, text);
    if (status != VIEW_SKIP) status = HOST_PLUGIN_FAULT;
  }
  instances().remove(h);
  rvRelease(rvh);
  return status;
}

Status viewOpen(RvHandle rvh, SessionId s, LinkNo link, ViewHandle* view) {
  RotoRequest r{};
  r.op = OP_OPEN;
  r.lParam = static_cast<intptr_t>(s);
  r.wParam = link;
  return instanceOpen(rvh, &r, kRotoHeaderSize, view);
}

Status viewInstanceOpen(RvHandle rvh, SessionId s, LinkNo link, int32_t flags, const void* data,
                        int32_t length, ViewHandle* view) {
  if (!view) return HOST_BAD_ARGUMENT;
  *view = 0;
  if (length < 0 || length > INT32_MAX - kRotoHeaderSize) return VIEW_BAD_SIZE;
  if (length > 0 && !data) return HOST_BAD_ARGUMENT;
  const int32_t size = kRotoHeaderSize + length;
  std::unique_ptr<unsigned char[]> buf(new (std::nothrow) unsigned char[size]);
  if (!buf) return VIEW_NO_MEMORY;
  auto* r = new (buf.get()) RotoRequest{};
  r->op = OP_INSTANCE_OPEN;
  r->lField = flags;
  r->lParam = static_cast<intptr_t>(s);
  r->wParam = link;
  if (length > 0) std::memcpy(rotoOpenData(r), data, static_cast<size_t>(length));
  return instanceOpen(rvh, r, size, view);
}

Status viewOpenById(SessionId s, uint32_t viewId, LinkNo link, int32_t flags, const void* data,
                    int32_t length, RvHandle* rvh, ViewHandle* view) {
  if (!rvh || !view) return HOST_BAD_ARGUMENT;
  *rvh = 0;
  *view = 0;
  RvHandle loaded = 0;
  Status status = rvLoad(s, viewId, &loaded);
  if (status != 0) return status;
  char build[3] = {'4', '1', 'A'};
  rvTemplateVersion(loaded, build, nullptr);
  const bool newer = std::memcmp(build, "42A", 3) >= 0;
  if (newer || length > 0) {
    status = viewInstanceOpen(loaded, s, link, flags, data, length, view);
  } else {
    status = viewOpen(loaded, s, link, view);
  }
  if (*view != 0) *rvh = loaded;
  rvRelease(loaded);  // an open instance holds its own reference
  return status;
}

Status viewClose(RvHandle rvh, ViewHandle view) {
  Module* m = moduleFind(rvh);
  Instance* in = m ? findOpen(rvh, view) : nullptr;
  if (!in) return HOST_BAD_HANDLE;
  if (in->depth > 0) {
    std::string text = "View " + viewIdString(m->viewId) +
                       ": an instance cannot be closed while an operation on it is running";
    traceLine(text);
    if (sessionValid(in->session)) msgPostText(in->session, 3, text);
    return HOST_IN_CALL;
  }
  in->state = State::kClosing;
  RotoRequest r{};
  r.op = OP_CLOSE;
  r.lpv = in->lpv;
  Status status = enter(m, rvh, in, &r, kRotoHeaderSize);
  if (status == HOST_IN_CALL) {
    in->state = State::kOpen;
    return status;
  }
  instances().remove(view);
  rvRelease(rvh);
  return status;
}

Status viewCompCnt(RvHandle rvh, ViewHandle view, int32_t count) {
  Instance* in = moduleFind(rvh) ? findOpen(rvh, view) : nullptr;
  if (!in) return HOST_BAD_HANDLE;
  if (count < 0) return HOST_BAD_ARGUMENT;
  in->compCount = count;
  return 0;
}

Status viewCompose(RvHandle rvh, ViewHandle view, const CompositeHandle* list) {
  Instance* in = moduleFind(rvh) ? findOpen(rvh, view) : nullptr;
  if (!in) return HOST_BAD_HANDLE;
  RotoRequest r{};
  r.op = OP_COMPOSE;
  r.lParam = in->compCount;
  r.lpArg1 = const_cast<CompositeHandle*>(list);
  in->compCount = 1;
  return instanceCall(rvh, view, &r, kRotoHeaderSize);
}

int viewOpenCount() {
  int n = 0;
  instances().forEach([&](uint64_t, Instance* in) {
    if (in->state != State::kOpening) ++n;
  });
  return n;
}

}  // namespace host
