// The in-memory security table (host/security.h).
//
// Map: resource names; the table; queries; setters.
#include "host/security.h"

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>

namespace host {
namespace {

// --- resource names ------------------------------------------------------------

// The name at `p` cut at a NUL or after 10 characters, trailing blanks
// removed. `tooLong` (may be nullptr) is set when a non-blank character
// follows the 10th.
std::string ResourceName(const char* p, bool* tooLong) {
  std::string name;
  int i = 0;
  // Copying stops at a NUL, so a short string is never read past its end.
  for (; i < kResourceNameSize && p[i] != '\0'; ++i) name += p[i];
  if (tooLong != nullptr) {
    *tooLong = false;
    // Scanning continues from where copying stopped, and only when asked. A query passes nullptr,
    // so "QXCOMMINQ12" would be looked up cut to "QXCOMMINQ1".
    for (; p[i] != '\0'; ++i)
      if (p[i] != ' ') {
        *tooLong = true;
        break;
      }
  }
  while (!name.empty() && name.back() == ' ') name.pop_back();
  // Blanks are trimmed after the cut, so "QXSETUP   " and "QXSETUP" give the same key. An
  // all-blank name gives "", which every caller refuses.
  return name;
}

// --- the table -------------------------------------------------------------------

struct SessionEntry {
  std::set<SecurityLink> securityOn;                      // links with security on
  std::set<SecurityLink> allRights;                       // links (or kEveryLink)
  std::set<std::pair<SecurityLink, std::string>> grants;  // (link or kEveryLink, resource)
};

// Guards gTable; every query and setter below locks it before calling Find or gTable[s].
std::mutex gMutex;
std::map<SessionId, SessionEntry> gTable;

// The session's entry, or nullptr when it has none.
const SessionEntry* Find(SessionId s) {
  // Only the setters create entries, so a session that was never set has none and reads as holding
  // no rights.
  auto it = gTable.find(s);
  return it == gTable.end() ? nullptr : &it->second;
}

}  // namespace

// --- queries --------------------------------------------------------------------------

Status secLinkState(SessionId s, SecurityLink link, bool* on) {
  // *on is cleared before the checks below, so a call that fails with a bad handle still leaves it
  // false.
  if (on == nullptr) return HOST_BAD_ARGUMENT;
  *on = false;
  // Link 0 is refused as a bad handle, here and in secSetLinkSecurity.
  if (!sessionValid(s) || link == 0) return HOST_BAD_HANDLE;
  std::lock_guard<std::mutex> lock(gMutex);
  const SessionEntry* e = Find(s);
  *on = e != nullptr && e->securityOn.count(link) != 0;
  return 0;
}

bool secAllRights(SessionId s, SecurityLink link) {
  if (!sessionValid(s)) return false;
  std::lock_guard<std::mutex> lock(gMutex);
  const SessionEntry* e = Find(s);
  // A kEveryLink entry gives all rights on whatever link is asked for.
  return e != nullptr && (e->allRights.count(link) != 0 || e->allRights.count(kEveryLink) != 0);
}

bool secHoldsResource(SessionId s, SecurityLink link, const char* resource) {
  if (resource == nullptr || !sessionValid(s)) return false;
  const std::string name = ResourceName(resource, nullptr);
  // An empty or blank name is never held, since no grant can be stored under it.
  if (name.empty()) return false;
  std::lock_guard<std::mutex> lock(gMutex);
  const SessionEntry* e = Find(s);
  // Names compare exactly, case included; the kEveryLink grant is tried after the link's own
  // grant.
  return e != nullptr &&
         (e->grants.count({link, name}) != 0 || e->grants.count({kEveryLink, name}) != 0);
}

// --- setters ---------------------------------------------------------------------------

Status secSetLinkSecurity(SessionId s, SecurityLink link, bool on) {
  if (!sessionValid(s) || link == 0) return HOST_BAD_HANDLE;
  std::lock_guard<std::mutex> lock(gMutex);
  // operator[] creates the session's entry on first use, even when turning security off.
  SessionEntry& e = gTable[s];
  if (on) e.securityOn.insert(link);
  else e.securityOn.erase(link);
  return 0;
}

// Only the session is checked, so any link can be set, kEveryLink included.
Status secSetAllRights(SessionId s, SecurityLink link, bool all) {
  if (!sessionValid(s)) return HOST_BAD_HANDLE;
  std::lock_guard<std::mutex> lock(gMutex);
  SessionEntry& e = gTable[s];
  if (all) e.allRights.insert(link);
  else e.allRights.erase(link);
  return 0;
}

namespace {

Status Change(SessionId s, SecurityLink link, const char* resource, bool grant) {
  if (!sessionValid(s)) return HOST_BAD_HANDLE;
  if (resource == nullptr) return HOST_BAD_ARGUMENT;
  bool tooLong = false;
  const std::string name = ResourceName(resource, &tooLong);
  // Names a query could never match are refused: blank ones and those longer than 10 characters.
  if (name.empty() || tooLong) return HOST_BAD_ARGUMENT;
  std::lock_guard<std::mutex> lock(gMutex);
  // Revoking a pair that is not present changes nothing and still returns 0. A revoke removes only
  // the exact (link, name) pair, so a kEveryLink grant survives a revoke on one link.
  SessionEntry& e = gTable[s];
  if (grant) e.grants.insert({link, name});
  else e.grants.erase({link, name});
  return 0;
}

}  // namespace

Status secGrant(SessionId s, SecurityLink link, const char* resource) {
  return Change(s, link, resource, true);
}

Status secRevoke(SessionId s, SecurityLink link, const char* resource) {
  return Change(s, link, resource, false);
}

// There is no validity check, so a closed session's entry can still be dropped; sessionClose calls
// this itself.
void secForgetSession(SessionId s) {
  std::lock_guard<std::mutex> lock(gMutex);
  gTable.erase(s);
}

}  // namespace host
