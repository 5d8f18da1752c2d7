// The trace of a view that asks for one (view_trace.h).
#include "view_trace.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "host/roto.h"
#include "host/trace.h"

namespace tmpl {
namespace {

// Pairs a host notification reason code with the text the notification trace line prints for it.
struct ReasonName {
  int32_t reason;
  const char* name;
};

// Searched front to back by NotifyReasonName, so order does not matter and a reason missing from
// this table prints as "?".
constexpr ReasonName kReasonNames[] = {
    {host::FIELD_VALUE, "FIELD_VALUE"},
    {host::FIELD_PRESENTATION, "FIELD_PRESENTATION"},
    {host::FIELD_ATTRIBUTES, "FIELD_ATTRIBUTES"},
    {host::INSTANCE_SECURITY, "INSTANCE_SECURITY"},
    {host::INSTANCE_ORDER, "INSTANCE_ORDER"},
    {host::INSTANCE_FILTER, "INSTANCE_FILTER"},
    {host::INSTANCE_CLOSING, "INSTANCE_CLOSING"},
    {host::REVISION_POSTED, "REVISION_POSTED"},
    {host::REVISION_CANCELLED, "REVISION_CANCELLED"},
    {host::REVISION_POSTING, "REVISION_POSTING"},
    {host::REVISION_EXTRACTED_RECORD, "REVISION_EXTRACTED_RECORD"},
    {host::REVISION_COMMITTED_RECORD, "REVISION_COMMITTED_RECORD"},
    {host::RECORD_INITIALIZED, "RECORD_INITIALIZED"},
    {host::RECORD_RETRIEVED, "RECORD_RETRIEVED"},
    {host::RECORD_WRITTEN, "RECORD_WRITTEN"},
    {host::RECORD_DELETING, "RECORD_DELETING"},
    {host::RECORD_DELETED, "RECORD_DELETED"},
    {host::RECORD_VERIFYING, "RECORD_VERIFYING"},
};

// The view ID of the instance's view, NUL-terminated.
std::string ViewIdText(const ViewInstance* v) {
  // The length is bounded by the size of the viewId array, so an ID that fills the whole array
  // without a NUL still yields all its characters and no read goes past the array.
  return std::string(v->desc->viewId, strnlen(v->desc->viewId, sizeof v->desc->viewId));
}

// The name of the view's first table without its trailing blanks.
std::string TableText(const ViewInstance* v) {
  // A view without tables yields an empty name, so the filter line then reads "<>".
  if (v->desc->tableCount < 1) return {};
  const char* name = v->desc->tables[0].spec->name;
  // The length is bounded by the name array and then trailing blanks are dropped: "ITEMS   "
  // becomes "ITEMS", and an all-blank name becomes "".
  size_t n = strnlen(name, sizeof v->desc->tables[0].spec->name);
  while (n > 0 && name[n - 1] == ' ') --n;
  return std::string(name, n);
}

}  // namespace

// A null instance or null descriptor counts as not tracing, so every trace function below can be
// handed any instance and simply does nothing.
bool ViewTraces(const ViewInstance* v) {
  return v != nullptr && v->desc != nullptr && (v->desc->flags & kViewTrace) != 0;
}

void TraceAssertion(const ViewInstance* v, const char* file, int line, const char* check) {
  if (!ViewTraces(v)) return;
  // Only the part after the last '/' is kept: "src/views/a.cc" prints as "a.cc", and a name
  // without '/' prints whole.
  const char* slash = std::strrchr(file, '/');
  const char* base = slash != nullptr ? slash + 1 : file;
  // snprintf cuts a longer line to 511 characters plus the terminator.
  char text[512];
  std::snprintf(text, sizeof text, "%s(%d): Assertion false: %s", base, line, check);
  host::traceDebug(text);
}

const char* NotifyReasonName(int32_t reason) {
  for (const ReasonName& r : kReasonNames)
    if (r.reason == reason) return r.name;
  return "?";
}

void TraceNotification(const ViewInstance* v, const char* label, int32_t reason, intptr_t info,
                       intptr_t extra, intptr_t context) {
  if (!ViewTraces(v)) return;
  char text[512];
  // %08lx pads the handles to at least 8 hex digits, and the reason is printed both by name and by
  // number, so an unnamed reason still shows its code.
  std::snprintf(text, sizeof text,
                "%s %s: view=0x%08lx, reason=%s:%ld, info=%ld, extra=0x%08lx, context=0x%08lx",
                label, ViewIdText(v).c_str(), static_cast<unsigned long>(v->hostView),
                NotifyReasonName(reason), static_cast<long>(reason), static_cast<long>(info),
                static_cast<unsigned long>(extra), static_cast<unsigned long>(context));
  host::traceDebug(text);
}

host::Status TraceFailedCall(const ViewInstance* v, host::Status status, int line,
                             const char* call) {
  // Non-errors and non-tracing views pass straight through, and the status always comes back
  // unchanged, so TMPL_TRACED can wrap a call expression without altering its result.
  if (!host::isError(status) || !ViewTraces(v)) return status;
  char text[2000];
  std::snprintf(text, sizeof text, "ERRNUM #%d IN '%s' LINE #%d EXECUTING '%s'", status,
                kTraceTemplateSource, line, call != nullptr ? call : "");
  host::traceDebug(text);
  return status;
}

void TraceFilter(const ViewInstance* v, const char* text) {
  if (!ViewTraces(v)) return;
  std::string line = ViewIdText(v) + ": <" + TableText(v) + "> ";
  // A null text and an empty text both print as "<null>".
  line += text != nullptr && text[0] != '\0' ? text : "<null>";
  // With kFilterTraceChars at 2047, a longer line is cut to exactly 2047 characters.
  if (line.size() > kFilterTraceChars) line.resize(kFilterTraceChars);
  host::traceDebug(line);
}

}  // namespace tmpl
