// The generator's trace: every failing step leaves one line naming its
// status, source, line and the text of the call that failed, so a run that
// stopped can be followed from the trace file alone.
#ifndef QXGEN_GEN_TRACE_H
#define QXGEN_GEN_TRACE_H

#include <string>

#include "host/status.h"

namespace qxgen {

// The source names of the failure traces. They are the names of the
// modules the generator was first built from, kept so that a trace reads
// as it always has and a trace reader can tell the parts apart:
//   qxgen   the view's own calls (run number, company list, opening slots)
//   qxgen1  the deletion of a run
//   qxgen4  the steps of a run, a company and a section, the definitions
//   qxgen5  the work database and the transfer into the output views
inline constexpr char kTraceView[] = "qxgen";
inline constexpr char kTraceDelete[] = "qxgen1";
inline constexpr char kTraceSteps[] = "qxgen4";
inline constexpr char kTraceWork[] = "qxgen5";

// The longest line TracePrintf writes; a longer text is cut there.
inline constexpr size_t kTraceMaxChars = 1997;

// Formats one line (printf style) of at most kTraceMaxChars characters and
// sends it to the host trace and the debug output. Returns its length
// plus 2 (the line end of the debug output).
int TracePrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Traces "ERRNUM #<status> IN '<source>' LINE #<line> EXECUTING '<call>'"
// when `status` is an error (above 0 and not 10). Returns `status`.
host::Status TraceFailed(host::Status status, const char* source, int line, const char* call);

}  // namespace qxgen

// Runs `call` (a status expression) and traces it under `source` when it
// fails; the value is the call's status. The trace names the expression
// as written here.
#define GEN_TRACED(source, call) ::qxgen::TraceFailed((call), (source), __LINE__, #call)

// As GEN_TRACED, but the trace names the call by `text` (a C string): the
// generator's own naming of the call, with the run's handle names
// ("viewExtendedRead (CSSEQN->rvh, CSSEQN->view)"), where the expression
// would only name a local slot.
#define GEN_TRACED_AS(source, text, call) ::qxgen::TraceFailed((call), (source), __LINE__, (text))

#endif  // QXGEN_GEN_TRACE_H
