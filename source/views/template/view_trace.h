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
//   a failed step      "ERRNUM #<status> IN 'qxgen' LINE #<line> EXECUTING
//                      '<call>'" when a call of a template step answers an
//                      error (above 0 and not 10); the step then answers
//                      as it does for every view. The call is named as
//                      the template's callers know it, the current
//                      operation written as the instance holds it.
// A view without the flag traces none of these.
#ifndef TEMPLATE_VIEW_TRACE_H
#define TEMPLATE_VIEW_TRACE_H

#include <cstddef>
#include <cstdint>

#include "host/status.h"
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

// The source name of the template's failed steps: the process view's
// module, the one build whose view traces.
inline constexpr char kTraceTemplateSource[] = "qxgen";

// The failed-step line above for `call` at `line`, when the view traces
// and `status` is an error. Answers `status`.
host::Status TraceFailedCall(const ViewInstance* v, host::Status status, int line,
                             const char* call);

// The current operation of a step, as the failed-step texts write it.
#define TMPL_CURRENT_OP_TEXT "((lpv)->RotoView ? (lpv)->RotoView->op : 0)"

}  // namespace tmpl

// Traces `check` (a text) as a failed check of the instance's view here.
#define TMPL_TRACE_CHECK(v, check) ::tmpl::TraceAssertion((v), __FILE__, __LINE__, (check))

// Runs `call` (a status expression) and, when the instance's view traces,
// traces it as `text` if it fails; the value is the call's status.
#define TMPL_TRACED(v, text, call) ::tmpl::TraceFailedCall((v), (call), __LINE__, (text))

#endif  // TEMPLATE_VIEW_TRACE_H
