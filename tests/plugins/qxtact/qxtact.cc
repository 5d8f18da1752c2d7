// qxtact: see qxtact.h. QXTACT_VARIANT selects the variant (CMakeLists.txt).
#include "qxtact.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "host/activation.h"
#include "host/apprec.h"
#include "host/date.h"
#include "host/longop.h"
#include "host/message.h"
#include "host/runtime.h"
#include "host/trace.h"

namespace {

using host::RotoRequest;
using host::Status;

// Per-open state. The session comes from the open request's lParam, and operation, the view's
// single field, starts at 1 and changes only through a put of 1 or 2.
struct View {
  host::SessionId session = 0;
  int16_t operation = 1;
};

// The answer QXTACT_ANSWER gives entry point `name` (0 when it names none).
int32_t answer(const char* name) {
  // The setting is read on every call and holds one entry. The prefix includes '=', so with
  // QXTACT_ANSWER=activateSetup=5 only activateSetup answers 5. A name that merely starts the
  // same, an unset variable, or text strtol cannot read all give 0.
  const char* env = std::getenv("QXTACT_ANSWER");
  if (env == nullptr) return 0;
  const std::string setting = env;
  const std::string prefix = std::string(name) + "=";
  if (setting.rfind(prefix, 0) != 0) return 0;
  return static_cast<int32_t>(std::strtol(setting.c_str() + prefix.size(), nullptr, 10));
}

// more is appended as it stands, so callers begin it with a space.
int32_t traced(const char* name, const std::string& more = "") {
  host::traceLine(std::string("qxtact: ") + name + more);
  return answer(name);
}

// lParam is the size of the caller's buffer, and the 16-bit value is copied as raw bytes.
Status get(View* v, RotoRequest* r) {
  if (r->lField != 1) return host::VIEW_BAD_FIELD;
  if (r->lParam < 2 || r->lpArg1 == nullptr) return host::VIEW_BAD_SIZE;
  std::memcpy(r->lpArg1, &v->operation, 2);
  return 0;
}

Status put(View* v, RotoRequest* r) {
  if (r->lField != 1) return host::VIEW_BAD_FIELD;
  if (r->lParam < 2 || r->lpArg1 == nullptr) return host::VIEW_BAD_SIZE;
  int16_t value = 0;
  std::memcpy(&value, r->lpArg1, 2);
  // A refused value leaves the stored operation unchanged.
  if (value != 1 && value != 2) return host::VIEW_CHECK_FAILED;
  v->operation = value;
  return 0;
}

// Process as a check view: with QXTACT_FINDINGS=N set, posts a heading,
// N error findings and a summary with the count of the errors posted
// meanwhile (the heading and summary each under a held summary setting),
// and answers 1140 when N > 0; without it, not supported.
Status process(View* v) {
  const char* env = std::getenv("QXTACT_FINDINGS");
  if (env == nullptr) return host::VIEW_NOT_SUPPORTED;
  const long n = std::strtol(env, nullptr, 10);
  // The summary setting is queried before the heading and restored after it, and the same is done
  // around the summary lines, so both are posted under the held setting.
  int32_t token = host::msgQuerySetting(v->session, host::kMsgSettingSummary);
  host::msgPostText(v->session, 1, "Checks\n");
  host::msgRestoreSetting(v->session, host::kMsgSettingSummary, token);
  // The count reported is the growth of the host's error counter across the findings, not n
  // itself, so errors posted earlier in the session are left out. An n of 0 or less posts no
  // findings and answers 0.
  const uint64_t before = host::msgErrorsPosted(v->session);
  for (long i = 1; i <= n; ++i) host::msgPostText(v->session, 3, "finding " + std::to_string(i));
  const uint64_t errors = host::msgErrorsPosted(v->session) - before;
  token = host::msgQuerySetting(v->session, host::kMsgSettingSummary);
  host::msgPostText(v->session, 1, std::to_string(errors) + " Error(s) found in Checks\n");
  host::msgPostText(v->session, 1, " ");
  host::msgRestoreSetting(v->session, host::kMsgSettingSummary, token);
  return errors > 0 ? host::VIEW_CHECK_FAILED : 0;
}

}  // namespace

// The build text goes to the buffer in lParam, whose size is in lField. "63A" is copied without a
// terminator, and the date is written only when lpArg1 is given.
KLV_EXPORT int16_t identifyEntry(RotoRequest* r, int32_t size) {
  if (!r || size < host::kRotoHeaderSize) return host::VIEW_BAD_SIZE;
  char* text = reinterpret_cast<char*>(r->lParam);
  if (r->op != host::ID_BUILD) return host::VIEW_NOT_SUPPORTED;
  if (r->lField < 3 || !text) return host::VIEW_BAD_SIZE;
  std::memcpy(text, "63A", 3);
  if (r->lpArg1) host::datePack(r->lpArg1, 20140815);
  return 0;
}

KLV_EXPORT int16_t rotoEntry(RotoRequest* r, int32_t size) {
  if (!r || size < host::kRotoHeaderSize) return host::VIEW_BAD_SIZE;
  // Both open kinds allocate a View and hand it back in lpv. Every later request must bring that
  // pointer back, or it is answered as not supported.
  if (r->op == host::OP_OPEN || r->op == host::OP_INSTANCE_OPEN) {
    View* v = new (std::nothrow) View;
    if (!v) return host::VIEW_NO_MEMORY;
    v->session = static_cast<host::SessionId>(r->lParam);
    r->lpv = v;
    return 0;
  }
  auto* v = static_cast<View*>(r->lpv);
  if (!v) return host::VIEW_NOT_SUPPORTED;
  switch (r->op) {
    // Close frees the View but leaves lpv as it was, so the pointer must not be sent again.
    case host::OP_CLOSE: delete v; return 0;
    case host::OP_GET: return get(v, r);
    case host::OP_PUT: return put(v, r);
    case host::OP_FIELD_COUNT: *static_cast<uint16_t*>(r->lpArg1) = 1; return 0;
    case host::OP_FIELD:
      if (r->lParam != 1) return host::VIEW_BAD_POSITION;
      // The name is 10 bytes, padded with a space and not terminated.
      std::memcpy(r->lpArg1, "OPERATION ", 10);
      *static_cast<int32_t*>(r->lpArg2) = 1;
      return 0;
    case host::OP_PROCESS: return process(v);
    default: return host::VIEW_NOT_SUPPORTED;
  }
}

// These entry points ignore their arguments; each one traces and answers what QXTACT_ANSWER sets
// for it.
KLV_EXPORT int32_t activateValidateParams(void*, void*, void*) {
  return traced("activateValidateParams");
}

KLV_EXPORT int32_t activateCheckPrerequisites(void*, void*) {
  return traced("activateCheckPrerequisites");
}

KLV_EXPORT int32_t activateCheckCompatibility(void*, void*, void*, void*, void*, void*) {
  return traced("activateCheckCompatibility");
}

KLV_EXPORT int32_t activateSetup(host::ActivationHandle* handle, host::ActivationBlock* block,
                                 void*, void*) {
  const host::SessionId s = host::activationSession(handle);
  const int32_t result = traced("activateSetup", " session " + std::to_string(s) + " link " +
                                                     std::to_string(host::activationLink(handle)));
  // A configured failure or a missing block returns before the view is opened, so there is nothing
  // to clean up.
  if (result != 0 || block == nullptr) return result;
  auto* inst = new (std::nothrow) host::ActivationInstance;
  // If allocation or the open fails, the answer is 1 and no instance is left behind.
  if (!inst) return 1;
  if (host::viewOpenById(s, qxtact::kViewId, host::activationLink(handle), 0, nullptr, 0,
                         &inst->rvh, &inst->view) != 0) {
    delete inst;
    return 1;
  }
  // The block is filled before the variant check, so every variant reports flag 1 and kSteps.
  block->flag = 1;
  block->steps = qxtact::kSteps;
  std::memset(block->reserved, 0, sizeof block->reserved);
  // Variant 2 closes and frees its view at once and never writes block->instance.
  if (QXTACT_VARIANT == 2) {
    // The faulty variant keeps its view to itself.
    host::traceLine("qxtact: leaves no instance");
    host::viewClose(inst->rvh, inst->view);
    delete inst;
    return 0;
  }
  block->instance = inst;
  return 0;
}

#if QXTACT_VARIANT != 1
KLV_EXPORT int32_t activateInvoke(host::ActivationHandle* handle, host::ActivationBlock* block,
                                  void*, void*) {
  // Without an instance, as after variant 2's setup, operation stays 0, and none of the record
  // branches below act.
  int16_t operation = 0;
  if (block && block->instance) {
    host::viewGet(block->instance->rvh, block->instance->view, 1, &operation, sizeof operation);
  }
  const host::SessionId s = host::activationSession(handle);
  const std::string what = "invoked with OPERATION " + std::to_string(operation);
  // Like a product: OPERATION 1 leaves the application record at the
  // current version, 2 removes it.
  host::AppRecHandle app = 0;
  // A nonzero QXTACT_ANSWER for activateInvoke skips the record write as well as setting the
  // answer. A failed apprOpen skips the write without a message.
  if (answer("activateInvoke") == 0 && host::apprOpen(s, nullptr, &app) == 0) {
    host::AppRecord rec;
    std::memset(&rec, ' ', sizeof rec);
    std::memcpy(rec.app, "QX", 2);
    std::memcpy(rec.seq, "00", 2);
    std::memcpy(rec.product, "QX", 2);
    const bool found = host::apprRead(app, &rec) == 0;
    // Version and level are set after the read, so an update writes 69A level 4 over whatever was
    // read.
    std::memcpy(rec.version, "69A", 3);
    rec.level = 4;
    if (operation == 2 && found) host::apprDelete(app, &rec);
    if (operation == 1 && found) host::apprUpdate(app, &rec);
    // The insert runs only when the read found nothing, so a second invoke with 1 updates the
    // record instead.
    if (operation == 1 && !found) host::apprInsertOwn(app, &rec);
    host::apprClose(app);
  }
  host::msgPostText(s, 1, "qxtact: " + what);
  const int32_t result = traced("activateInvoke", " " + what);
  // Like a module that announces more steps than it reports, the last
  // step is left out: the driver itself ends the meter at 100 %.
  for (int32_t step = 1; block && block->progress && step < qxtact::kSteps; ++step) {
    block->progress(block->context, step, 0);
  }
  return result;
}
#endif

KLV_EXPORT int32_t activateCleanup(host::ActivationHandle*, host::ActivationBlock* block) {
  // The trace and answer come first. The view is closed whatever the answer, and instance is
  // cleared so a repeated cleanup closes nothing.
  const int32_t result = traced("activateCleanup");
  if (block && block->instance) {
    host::viewClose(block->instance->rvh, block->instance->view);
    delete block->instance;
    block->instance = nullptr;
  }
  return result;
}
