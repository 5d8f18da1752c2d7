// Security: which rights a session's user holds on the views of a link.
//
// A view names, in its definition, the security resources that grant rights
// on it (for example QXSETUP or QXCOMMINQ). The host answers three
// questions about a session and a link:
//   - is security on for the link (secLinkState): when it is off every
//     view grants all rights without asking about resources;
//   - does the user hold every right on the link (secAllRights), as an
//     administrator does;
//   - does the user hold a named resource on the link (secHoldsResource).
//
// The answers come from an in-memory grant table per session. The sign-on
// and user store fill it (and tests drive it) with the set calls below.
// Security is off for a link until secSetLinkSecurity turns it on, which is
// the state of an installation whose company has not enabled security.
// Entries are kept per (session, link); session IDs are never reused, so a
// closed session's entries can never answer for a new one, and
// secForgetSession drops them.
//
// Resource names are up to 10 characters; trailing blanks and an early NUL
// end them (a blank-padded 10-character name and its trimmed form are the
// same resource). Names compare exactly (case matters).
//
// The calls are safe from several threads.
#ifndef HOST_SECURITY_H
#define HOST_SECURITY_H

#include <cstdint>

#include "host/session.h"
#include "host/status.h"

namespace host {

// Link number as in host/link.h (the same type, repeated here so that the
// security calls do not pull in the database layer).
using SecurityLink = uint16_t;

// Link 0 in a grant or an all-rights setting: every link of the session.
inline constexpr SecurityLink kEveryLink = 0;

// The most characters of a resource name.
inline constexpr int kResourceNameSize = 10;

// Security state of link `link` for session `s`: *on is set to true when
// security is on. 0; HOST_BAD_HANDLE for a session that is not open or
// link 0 (*on is left false); HOST_BAD_ARGUMENT for a null `on`.
Status secLinkState(SessionId s, SecurityLink link, bool* on);

// True when the user of session `s` holds every right on `link` (set with
// secSetAllRights for the link or for kEveryLink). False for an unknown
// session.
bool secAllRights(SessionId s, SecurityLink link);

// True when the user of session `s` holds `resource` on `link` (granted for
// the link or for kEveryLink). `resource` is read up to 10 characters; a
// null or blank name is held by nobody. False for an unknown session.
bool secHoldsResource(SessionId s, SecurityLink link, const char* resource);

// --- setting the table (user store, sign-on, tests) -------------------------

// Turns security on or off for `link` of session `s`. 0; HOST_BAD_HANDLE
// for a session that is not open or link 0.
Status secSetLinkSecurity(SessionId s, SecurityLink link, bool on);

// Grants or revokes every right on `link` (kEveryLink: all links) for the
// user of session `s`. 0; HOST_BAD_HANDLE for a session that is not open.
Status secSetAllRights(SessionId s, SecurityLink link, bool all);

// Grants or revokes `resource` on `link` (kEveryLink: all links). A grant
// already there or a revoke of something not granted changes nothing and
// answers 0. A revoke for kEveryLink drops only the kEveryLink grant.
// HOST_BAD_HANDLE for a session that is not open; HOST_BAD_ARGUMENT for a
// null, blank or longer than 10-character name.
Status secGrant(SessionId s, SecurityLink link, const char* resource);
Status secRevoke(SessionId s, SecurityLink link, const char* resource);

// Drops every entry of session `s` (its grants, all-rights settings and
// link states). Unknown sessions are ignored.
void secForgetSession(SessionId s);

}  // namespace host

#endif  // HOST_SECURITY_H
