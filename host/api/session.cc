// The host's session table. See host/session.h.
//
// Session IDs come from a counter that only grows, so an ID once closed is
// never handed out again and a stale ID can never reach another session's
// state. The message stack of a session lives in message.cc and is dropped
// here on close.
#include "host/session.h"

#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "host/date.h"
#include "host/message.h"
#include "host/security.h"

namespace host {
namespace {

// Open sessions at most; a program that leaks sessions meets this limit
// instead of growing without end.
constexpr size_t kMaxSessions = 4096;

struct Session {
  std::string user;  // up to 8 characters, no padding
  std::string org;   // up to 6 characters, no padding
  int32_t date = 0;  // yyyymmdd
  int32_t nesting = 0;
};

std::vector<SessionCloseHook>& closeHooks() {
  static std::vector<SessionCloseHook> hooks;
  return hooks;
}

std::unordered_map<SessionId, Session>& table() {
  static std::unordered_map<SessionId, Session> sessions;
  return sessions;
}

SessionId g_lastId = 0;

Session* find(SessionId s) {
  auto it = table().find(s);
  return it == table().end() ? nullptr : &it->second;
}

// The date a new session starts with: KLV_SESSION_DATE when it holds a
// valid yyyymmdd, else today.
int32_t defaultDate() {
  const char* env = std::getenv("KLV_SESSION_DATE");
  if (env && *env) {
    char* end = nullptr;
    long v = std::strtol(env, &end, 10);
    if (*end == '\0' && v > 0 && v <= 99991231 && dateValid(static_cast<int32_t>(v))) {
      return static_cast<int32_t>(v);
    }
  }
  return dateToday();
}

std::string cut(const std::string& s, size_t width) {
  std::string t = s.substr(0, width);
  while (!t.empty() && t.back() == ' ') t.pop_back();
  return t;
}

std::string padded(const std::string& s, size_t width, bool pad) {
  if (!pad) return s;
  std::string t = s;
  t.resize(width, ' ');
  return t;
}

}  // namespace

SessionId sessionOpen(const std::string& user, const std::string& org) {
  if (table().size() >= kMaxSessions || g_lastId == UINT32_MAX) return 0;
  SessionId id = ++g_lastId;
  Session& s = table()[id];
  s.user = cut(user, 8);
  s.org = cut(org, 6);
  s.date = defaultDate();
  return id;
}

void sessionAddCloseHook(SessionCloseHook hook) {
  if (hook == nullptr) return;
  for (SessionCloseHook h : closeHooks())
    if (h == hook) return;
  closeHooks().push_back(hook);
}

void sessionClose(SessionId s) {
  if (!find(s)) return;
  for (SessionCloseHook hook : closeHooks()) hook(s);
  msgClear(s);
  secForgetSession(s);
  table().erase(s);
}

bool sessionValid(SessionId s) { return find(s) != nullptr; }

std::string sessionUser(SessionId s, bool pad) {
  const Session* r = find(s);
  return r ? padded(r->user, 8, pad) : std::string();
}

std::string sessionOrg(SessionId s, bool pad) {
  const Session* r = find(s);
  return r ? padded(r->org, 6, pad) : std::string();
}

int32_t sessionDate(SessionId s) {
  const Session* r = find(s);
  return r ? r->date : 0;
}

void sessionSetDate(SessionId s, int32_t yyyymmdd) {
  Session* r = find(s);
  // A session always has a real date: 0 and impossible days are ignored.
  if (r && yyyymmdd != 0 && dateValid(yyyymmdd)) r->date = yyyymmdd;
}

int32_t sessionNesting(SessionId s, int32_t delta) {
  Session* r = find(s);
  if (!r) return 0;
  int64_t v = static_cast<int64_t>(r->nesting) + delta;
  if (v > INT32_MAX) v = INT32_MAX;
  if (v < INT32_MIN) v = INT32_MIN;
  r->nesting = static_cast<int32_t>(v);
  return r->nesting;
}

}  // namespace host
