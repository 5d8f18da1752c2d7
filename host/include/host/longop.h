// Long operations: the bracket a view puts around work that runs for a
// while (an integrity check, a generation run), and the message-stack
// calls that go with it.
//
// Every begin has its end on every path; a bracket left open when its
// session closes is closed with it.
//
// The bracket lies below the database layer: it records the link it is
// given (the link a view works on) without opening or checking it, and
// the end must name the same link as its begin.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/link.h"
#include "host/session.h"
#include "host/status.h"

namespace host {

// Opens the long-operation bracket of view `viewId` on `link` of session `s`.
// Brackets nest; each begin is closed by one end.
// 0; HOST_BAD_HANDLE for an unknown session; HOST_BAD_ARGUMENT for link 0,
// a malformed view ID, or when kLongOpMaxDepth brackets are open already
// (nothing is opened then).
Status longOpBegin(SessionId s, LinkId link, uint32_t viewId);
// Closes the innermost bracket of `s`, which must be on `link`.
// 0; HOST_BAD_HANDLE for an unknown session; HOST_BAD_ARGUMENT when no
// bracket is open or the innermost one is on another link (nothing is
// closed then).
Status longOpEnd(SessionId s, LinkId link);
// How many brackets of session `s` are open (0 when none).
int longOpDepth(SessionId s);
// The view ID of the innermost open bracket of `s` (0 when none).
uint32_t longOpView(SessionId s);

// Brackets open at once in one session at most.
inline constexpr int kLongOpMaxDepth = 16;

// The message stack's setting `what` (4: the posting setting a summary
// changes), kept as a token to hand back to msgRestoreSetting; query and
// restore are balanced calls.
//
// Setting 4 (kMsgSettingSummary) is the room for a summary: from the
// query to its restore, messages posted to `s` are kept even when the
// stack holds kMessageStackMax messages already, in a reserve of
// kMessageSummaryReserve messages beyond the limit (posts past the reserve
// are dropped too). A long check puts each of its headings and summaries
// between a query and its restore, so that they reach the user however
// many findings filled the stack before them.
//
// msgQuerySetting answers a token (never 0) for a setting it knows and an
// open session, else 0. msgRestoreSetting closes the hold of `token`; the
// holds of one setting close in reverse order of their queries: restoring
// an outer token closes the inner ones with it. A token of 0, of another
// session or setting, or one closed already, changes nothing. Holds left
// open are closed with their session.
inline constexpr int32_t kMsgSettingSummary = 4;
inline constexpr size_t kMessageSummaryReserve = 128;
int32_t msgQuerySetting(SessionId s, int32_t what);
void msgRestoreSetting(SessionId s, int32_t what, int32_t token);
// How many holds of setting `what` of `s` are open (for tests and checks).
int msgSettingHolds(SessionId s, int32_t what);

// How many error messages (severity 3) were ever posted to session `s`,
// counting the ones the stack dropped past its limit. Clearing the stack
// does not reset it; a count of a closed session is 0. A caller counts the
// errors of one run as the difference between two readings.
uint64_t msgErrorsPosted(SessionId s);

// How many posts to `s` the stack dropped past its limit (or past the
// reserve of a held summary setting); msgClear does not reset it, a closed
// session answers 0.
uint64_t msgDropped(SessionId s);

}  // namespace host
