// The generator's trace (gen_trace.h).
#include "gen_trace.h"

#include <cstdarg>
#include <cstdio>

#include "host/trace.h"

namespace qxgen {

// The buffer has room to spare, but vsnprintf writes at most kTraceMaxChars characters plus the
// terminator.
int TracePrintf(const char* format, ...) {
  char line[kTraceMaxChars + 3];
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(line, kTraceMaxChars + 1, format, args);
  va_end(args);
  // vsnprintf returns the uncut length: a 2500-character text gives n = 2500, is cut to len =
  // 1997, and returns 1999. A formatting failure traces nothing and returns 0.
  if (n < 0) return 0;
  const size_t len =
      static_cast<size_t>(n) > kTraceMaxChars ? kTraceMaxChars : static_cast<size_t>(n);
  host::traceDebug(std::string(line, len));
  return static_cast<int>(len) + 2;
}

host::Status TraceFailed(host::Status status, const char* source, int line, const char* call) {
  // Warnings and negative statuses pass through without a line; only what host::isError counts as
  // an error is traced.
  if (host::isError(status))
    TracePrintf("ERRNUM #%d IN '%s' LINE #%d EXECUTING '%s'", status, source, line, call);
  return status;
}

}  // namespace qxgen
