// The progress meter of long operations (generation, activation, checks).
//
// When stderr is a terminal the meter draws one line there (title, text,
// percentage) and redraws it in place; elsewhere it stays silent. Ctrl-C
// (SIGINT) while a meter is open sets its cancel flag instead of ending the
// process; closing the last meter restores the previous handler. Tests
// script a cancel through meterScriptCancel.
#ifndef HOST_METER_H
#define HOST_METER_H

#include <cstdint>
#include <string>

#include "host/session.h"
#include "host/status.h"

namespace host {

using MeterId = uint32_t;  // 0 is never a valid meter

// Opens a meter with a title. Returns 0 when it cannot be opened (16
// meters are open already). The first open meter takes over SIGINT.
MeterId meterOpen(SessionId s, const std::string& title);
Status meterSetText(MeterId m, const std::string& text);
Status meterSetPercent(MeterId m, int percent);  // clamped to 0..100
// True when enough time passed since the last drawn text that a new text is
// worth drawing (callers skip formatting texts otherwise): on the first
// call, then when 200 ms passed since the last true answer.
// meterSetText/meterSetPercent/meterClose answer HOST_BAD_HANDLE and
// meterTextDue/meterCancelled false for an ID that is not open.
bool meterTextDue(MeterId m);
// True once the user (or the test script) cancelled.
bool meterCancelled(MeterId m);
Status meterClose(MeterId m);

// Test support: the k-th cancel poll from now (1 = the next) of any meter
// answers "cancelled", and every poll after it; 0 switches the script off.
void meterScriptCancel(int64_t k);

// Test support: the clock meterTextDue reads, in milliseconds of a steady
// clock; nullptr restores the real one.
void meterSetClock(int64_t (*clockMs)());

}  // namespace host

#endif  // HOST_METER_H
