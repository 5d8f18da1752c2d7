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

// The date a new session starts with: the setting's day when it names
// one, else today.
int32_t defaultDate() {
  int32_t date = 0;
  std::string why;
  return sessionDateSetting(&date, &why) && date != 0 ? date : dateToday();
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

bool sessionDateSetting(int32_t* date, std::string* why) {
  *date = 0;
  const char* env = std::getenv("KLV_SESSION_DATE");
  if (env == nullptr || *env == '\0') return true;
  const std::string text = env;
  int32_t value = 0;
  bool digits = text.size() == 8;
  for (size_t i = 0; digits && i < text.size(); ++i) {
    digits = text[i] >= '0' && text[i] <= '9';
    value = value * 10 + (text[i] - '0');
  }
  // dateValid takes 0 as "no date": a session date is a day.
  if (digits && value != 0 && dateValid(value)) {
    *date = value;
    return true;
  }
  // The value as the line shows it: control characters as '?', a long one
  // cut after 20 characters (never inside a UTF-8 sequence).
  std::string shown;
  size_t chars = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    const bool continuation = (c & 0xC0) == 0x80;
    if (!continuation && chars++ == 20) {
      shown += "...";
      break;
    }
    shown += c < 0x20 || c == 0x7F ? '?' : text[i];
  }
  *why = "KLV_SESSION_DATE \"" + shown +
         "\" is no valid date: give the session date as YYYYMMDD (e.g. 20251231), or leave "
         "it unset for today";
  return false;
}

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
