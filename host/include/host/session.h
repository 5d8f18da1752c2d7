// Host sessions: the identity every host call works for.
//
// A session is a 32-bit ID from the host's session table. It carries the
// signed-on user, the company (ORGID), the session date, the message stack
// (host/message.h) and the call-nesting counter. The full sign-on with users
// and passwords is built on top of these calls by host/session.
#ifndef HOST_SESSION_H
#define HOST_SESSION_H

#include <cstdint>
#include <string>

#include "host/status.h"

namespace host {

using SessionId = uint32_t;  // 0 is never a valid session

// The session date the setting KLV_SESSION_DATE asks for. True with *date
// 0 when it is unset or empty (sessions then date today), or with the day
// it names as eight digits YYYYMMDD; false for any other text (a dash, a
// day the month does not have, a blank), with *why one line naming the
// setting, its value and the form it takes. Programs call it before
// sign-on and refuse to start on false, so that no run dates itself today
// when another day was meant.
bool sessionDateSetting(int32_t* date, std::string* why);

// Opens a session for `user` (up to 8 chars) and company `org` (up to 6
// chars; longer names are cut). The session date is today unless
// KLV_SESSION_DATE holds a valid yyyymmdd (sessionDateSetting). IDs are never reused: a closed
// session's ID stays invalid. Returns 0 when the session table cannot grow
// (4096 sessions open).
SessionId sessionOpen(const std::string& user, const std::string& org);

// Closes the session and drops its messages. Unknown IDs are ignored.
void sessionClose(SessionId s);

// True while `s` names an open session.
bool sessionValid(SessionId s);

// The session's user ID and company, blank-padded to 8 and 6 characters
// when `padded` is set. Empty for an unknown session.
std::string sessionUser(SessionId s, bool padded = false);
std::string sessionOrg(SessionId s, bool padded = false);

// The session date as yyyymmdd (0 for an unknown session), and a setter for
// tests and for the runner's date option (0 or an impossible date is
// ignored; the session keeps its date).
int32_t sessionDate(SessionId s);
void sessionSetDate(SessionId s, int32_t yyyymmdd);

// The call-nesting counter: adds `delta` and returns the new value; an
// unknown session answers 0. Read it with delta 0.
int32_t sessionNesting(SessionId s, int32_t delta);

// Registers a call made for every session that closes, before its messages
// go (the database layer closes the session's links this way). Adding the
// same hook twice keeps one. Hooks stay for the life of the process.
using SessionCloseHook = void (*)(SessionId s);
void sessionAddCloseHook(SessionCloseHook hook);

}  // namespace host

#endif  // HOST_SESSION_H
