// Rights on a view (rights.h).
#include "rights.h"

#include <cstring>

#include "host/security.h"
#include "hostmap.h"
#include "messages.h"

namespace tmpl {

// An empty or null list, or a session holding all rights, grants kRightsAll. Each entry starts a
// chain through `also`. A chain grants the AND of its nodes' rights when every node's resource is
// null or held, and 0 when any resource is not held. Chains are ORed together and masked to
// kRightsAll. For example, a chain of rights 3 then rights 1, both held, gives 1; if the second
// resource is not held, it gives 0.
host::Status SecurityPermissions(host::SessionId s, uint16_t link, const SecurityEntry* list,
                                 int32_t n, uint32_t* out) {
  if (n <= 0 || list == nullptr || host::secAllRights(s, link)) {
    *out = kRightsAll;
    return host::VIEW_OK;
  }
  uint32_t rights = 0;
  for (int32_t i = 0; i < n; ++i) {
    uint32_t r = ~0u;
    for (const SecurityEntry* node = &list[i]; node != nullptr; node = node->also) {
      if (node->resource == nullptr || host::secHoldsResource(s, link, node->resource)) {
        r &= node->rights;
      } else {
        r = 0;
        break;
      }
    }
    rights |= r;
  }
  *out = rights & kRightsAll;
  return host::VIEW_OK;
}

host::Status genSecurity(const ViewDescriptor& d, host::SessionId s, uint16_t link, uint32_t* out) {
  if (out == nullptr) return host::VIEW_BAD_SIZE;
  *out = 0;
  bool on = false;
  const host::Status st = host::secLinkState(s, link, &on);
  // VIEW_SKIP counts as success here. Other statuses pass through dbError and mapDatabaseError.
  if (st != host::VIEW_OK && st != host::VIEW_SKIP)
    return mapDatabaseError(link, dbError(d, link, s, st));
  // Security switched off on the link grants everything.
  if (!on) {
    *out = kRightsAll;
    return host::VIEW_OK;
  }
  return SecurityPermissions(s, link, d.security, d.securityCount, out);
}

host::Status genInstanceSecurity(ViewInstance* v, uint32_t* out) {
  if (out == nullptr) return host::VIEW_BAD_SIZE;
  *out = 0;
  if (v->desc->securityCount <= 0) {
    *out = kRightsAll;  // a view without resources grants everything
    return host::VIEW_OK;
  }
  bool on = false;
  const host::Status st = host::secLinkState(v->hpib, v->wLinkNo, &on);
  // Unlike genSecurity, any other status, VIEW_SKIP included, is returned with *out left at 0.
  if (st != host::VIEW_OK) return st;  // the host cannot say: no rights
  if (!on) {
    *out = kRightsAll;
    return host::VIEW_OK;
  }
  return SecurityPermissions(v->hpib, v->wLinkNo, v->desc->security, v->desc->securityCount, out);
}

uint32_t GetRights(ViewInstance* v) {
  uint32_t rights = 0;
  // Any failure gives no rights, so CheckRights then refuses an operation that needs a right.
  if (genInstanceSecurity(v, &rights) != host::VIEW_OK) return 0;
  return rights;
}

// Operations not listed need no right (0), so CheckRights lets them through.
uint32_t RightsNeeded(int32_t op) {
  switch (op) {
    case host::OP_INSERT: return kRightInsert;
    case host::OP_UPDATE: return kRightUpdate;
    case host::OP_DELETE:
    case host::OP_DELETE_ALL:
    case host::OP_FILTER_DELETE: return kRightDelete;
    case host::OP_READ:
    case host::OP_READ_LOCK:
    case host::OP_FETCH:
    case host::OP_FETCH_LOCK:
    case host::OP_FILTER_FETCH: return kRightRead;
    default: return 0;
  }
}

host::Status CheckRights(ViewInstance* v, int32_t op) {
  // Only views flagged kViewCheckRights are checked at all.
  if ((v->desc->flags & kViewCheckRights) == 0) return host::VIEW_OK;
  const uint32_t bit = RightsNeeded(op);
  if (bit == 0 || (GetRights(v) & bit) != 0) return host::VIEW_OK;
  // Filter fetch and the delete-all operations get their own texts in place of OpText's.
  int32_t text = OpText(op);
  if (op == host::OP_FILTER_FETCH) text = kTextFilterFetch;
  if (op == host::OP_FILTER_DELETE || op == host::OP_DELETE_ALL) text = kTextDeleteAll;
  ErrorRights(v, text);
  return host::VIEW_NO_RIGHTS;
}

host::Status OpSecurity(const ViewDescriptor& d, ViewInstance*, host::RotoRequest* r, int32_t) {
  if (r->lpArg1 == nullptr) return host::VIEW_BAD_SIZE;
  uint32_t rights = 0;
  // The session comes from lParam and the link from the low 16 bits of wParam. No view instance is
  // used.
  const host::Status s = genSecurity(d, static_cast<host::SessionId>(r->lParam),
                                     static_cast<uint16_t>(r->wParam & 0xFFFF), &rights);
  // On failure, the 0 that genSecurity wrote first is what gets copied.
  std::memcpy(r->lpArg1, &rights, sizeof rights);
  return s;
}

host::Status OpInstanceSecurity(const ViewDescriptor&, ViewInstance* v, host::RotoRequest* r,
                                int32_t) {
  if (r->lpArg1 == nullptr) return host::VIEW_BAD_SIZE;
  uint32_t rights = 0;
  const host::Status s = genInstanceSecurity(v, &rights);
  std::memcpy(r->lpArg1, &rights, sizeof rights);
  return s;
}

}  // namespace tmpl
