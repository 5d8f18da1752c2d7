// The trace of a view that asks for one (descriptor flag kViewTrace): what
// a run did inside the template can then be followed from the host trace
// alone. Three kinds of line, each sent through host::traceDebug:
//
//   a failed check     "<source>(<line>): Assertion false: <check>"
//                      where the template finds a request it cannot serve
//                      (a field number outside the view, a subview slot
//                      outside the on-demand entries, a revision level
//                      other than 1); the operation goes on and answers as
//                      it does for every view.
//   a notification     "<label> <view ID>: view=0x<host view>, reason=
//                      <name>:<code>, info=<info>, extra=0x<extra>,
//                      context=0x<context>"; label "NOTIFICATION FROM"
//                      before each subscriber the view calls, "NOTIFIED"
//                      for each notification a subscribed composite sends
//                      it; the name is "?" for a reason this host does not
//                      define.
//   a filter text      "<view ID>: <<table>> <text>" after each compile of
//                      a browse, filter count or filter delete filter;
//                      "<null>" for an absent or empty text; the line is
//                      cut at kFilterTraceChars.
// A view without the flag traces none of these.
#ifndef TEMPLATE_VIEW_TRACE_H
#define TEMPLATE_VIEW_TRACE_H

#include <cstddef>
#include <cstdint>

#include "instance.h"

namespace tmpl {

// The longest filter trace line (a 2048-byte buffer with its terminator).
inline constexpr size_t kFilterTraceChars = 2047;

// True when the instance's view traces (kViewTrace).
bool ViewTraces(const ViewInstance* v);

// Traces the failed check `check` at source file `file` (its directory
// dropped), `line`, when the view traces.
void TraceAssertion(const ViewInstance* v, const char* file, int line, const char* check);

// The name of notification reason `reason` ("RECORD_DELETING"), or "?".
const char* NotifyReasonName(int32_t reason);

// The notification line above, when the view traces.
void TraceNotification(const ViewInstance* v, const char* label, int32_t reason, intptr_t info,
                       intptr_t extra, intptr_t context);

// The filter line above for `text` (nullptr allowed), when the view traces.
void TraceFilter(const ViewInstance* v, const char* text);

}  // namespace tmpl

// Traces `check` (a text) as a failed check of the instance's view here.
#define TMPL_TRACE_CHECK(v, check) ::tmpl::TraceAssertion((v), __FILE__, __LINE__, (check))

#endif  // TEMPLATE_VIEW_TRACE_H
