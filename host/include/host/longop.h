// Long operations: the bracket a view puts around work that runs for a
// while (an integrity check, a generation run), and the message-stack
// calls that go with it.
//
// Every begin has its end on every path; a bracket left open when its
// session closes is closed with it.
#pragma once

#include <cstdint>

#include "host/link.h"
#include "host/session.h"
#include "host/status.h"

namespace host {

// Opens the long-operation bracket of view `viewId` on `link` of session `s`.
// Brackets nest; each begin is closed by one end.
Status longOpBegin(SessionId s, LinkId link, uint32_t viewId);
Status longOpEnd(SessionId s, LinkId link);
// How many brackets of session `s` are open (0 when none).
int longOpDepth(SessionId s);

// The message stack's setting `what` (4: the posting setting a summary
// changes), kept as a token to hand back to msgRestoreSetting; query and
// restore are balanced calls.
int32_t msgQuerySetting(SessionId s, int32_t what);
void msgRestoreSetting(SessionId s, int32_t what, int32_t token);

// How many error messages (severity 3) were ever posted to session `s`,
// counting the ones the stack dropped past its limit.
uint64_t msgErrorsPosted(SessionId s);

}  // namespace host
