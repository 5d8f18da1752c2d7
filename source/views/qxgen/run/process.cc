// Process of QX0900 (run/run.h).
#include "run/run.h"

#include <cassert>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

#include "gen_state.h"
#include "gen_trace.h"
#include "gen_view.h"
#include "host/decimal.h"
#include "host/longop.h"
#include "host/message.h"
#include "host/meter.h"
#include "host/runs.h"
#include "run/run_steps.h"
#include "template/composites.h"
#include "template/messages.h"
#include "template/table_layer.h"
#include "template/viewcalls.h"

namespace qxgen {
namespace {

// The host's long-operation bracket around a command, on the instance's
// link under the view's ID.
host::Status LongOpBracketBegin(tmpl::ViewInstance* v) {
  return GEN_TRACED(kTraceView, host::longOpBegin(v->hpib, v->wLinkNo, v->viewId));
}
void LongOpBracketEnd(tmpl::ViewInstance* v) {
  GEN_TRACED(kTraceView, host::longOpEnd(v->hpib, v->wLinkNo));
}

// Command 0: the meter and the cancel poll; the run checks the request
// first.
host::Status Generate(tmpl::ViewInstance* v) {
  char title[64];
  std::snprintf(title, sizeof title, "Generating Report %s ...",
                RequestText(v, kReptDefId, 12).c_str());
  const host::MeterId lpGenMtr = host::meterOpen(v->hpib, title);
  host::meterSetText(lpGenMtr, "ProcessEtc...");
  const host::Status s =
      host::meterCancelled(lpGenMtr) ? CancelledByUser(v) : GenerateReportRun(v, lpGenMtr);
  if (lpGenMtr != 0) host::meterClose(lpGenMtr);
  return s;
}

}  // namespace

host::Status DeleteReportRun(tmpl::ViewInstance* v) {
  assert(v != nullptr && State(v) != nullptr);
  // The run number as digits (up to 19 of them, beyond 64 bits).
  __int128 seqno = 0;
  host::RunningStatus s;
  if (!s.Ok(host::decToScaled(tmpl::FieldData(v, kSeqNo, v->images), 10, &seqno))) return s;
  const bool negative = seqno < 0;
  std::string digits;
  do {
    const int d = static_cast<int>(seqno % 10);
    digits.insert(digits.begin(), static_cast<char>('0' + (d < 0 ? -d : d)));
    seqno /= 10;
  } while (seqno != 0);
  const std::string szStatement = std::string("SEQNO = ") + (negative ? "-" : "") + digits;
  State(v)->colsPositioned = false;
  static const int32_t kOutputs[] = {QXLINE,     QXHEAD,     QXTTLS,     QXHDR1, QXHDR1 + 1,
                                     QXHDR1 + 2, QXHDR1 + 3, QXHDR1 + 4, QXCUBE};
  // The deletes' call texts, beside kOutputs.
  static const char* const kDeleteCalls[] = {
      "viewExtendedFilterDelete ((LPRVH)QXLINE->rvh, QXLINE->view, szStatement, 0)",
      "viewExtendedFilterDelete ((LPRVH)QXHEAD->rvh, QXHEAD->view, szStatement, 0)",
      "viewExtendedFilterDelete ((LPRVH)QXTTLS->rvh, QXTTLS->view, szStatement, 0)",
      "viewExtendedFilterDelete ((LPRVH)QXHDR1->rvh, QXHDR1->view, szStatement, 0)",
      "viewExtendedFilterDelete ((LPRVH)QXHDR2->rvh, QXHDR2->view, szStatement, 0)",
      "viewExtendedFilterDelete ((LPRVH)QXHDR3->rvh, QXHDR3->view, szStatement, 0)",
      "viewExtendedFilterDelete ((LPRVH)QXHDR4->rvh, QXHDR4->view, szStatement, 0)",
      "viewExtendedFilterDelete ((LPRVH)QXHDR5->rvh, QXHDR5->view, szStatement, 0)",
      "viewExtendedFilterDelete ((LPRVH)QXCUBE->rvh, QXCUBE->view, szStatement, 0)"};
  static_assert(std::size(kDeleteCalls) == std::size(kOutputs));
  // The views are opened before the transaction begins, so that it is the
  // only one they delete in.
  for (int32_t slot : kOutputs)
    if (!s.Ok(GEN_TRACED(kTraceDelete, tmpl::OpenComposite(v, slot)))) return s;
  // One transaction for the whole run: its output and its record go
  // together or stay together. Its begin waits for another program's
  // write lock up to the host's busy timeout.
  if (!s.Ok(GEN_TRACED(kTraceDelete, tmpl::fileTransBegin(v)))) return s;
  bool on = true;
  for (size_t i = 0; on && i < std::size(kOutputs); ++i)
    on = s.Ok(GEN_TRACED_AS(
        kTraceDelete, kDeleteCalls[i],
        tmpl::viewExtendedFilterDelete(v->composites[kOutputs[i]], szStatement.c_str(), 0)));
  if (on && !negative && digits.size() <= 18)
    on = s.Ok(GEN_TRACED(
        kTraceDelete, host::runRecordDelete(v->wLinkNo, static_cast<int64_t>(std::stoll(digits)))));
  if (!on) {
    tmpl::fileTransRollback(v);
    return s;
  }
  return s.Merge(GEN_TRACED(kTraceDelete, tmpl::fileTransCommit(v)));
}

host::Status GenProcessEtc(tmpl::ViewInstance* v) {
  const int16_t command = tmpl::RecordInt16(v, kProcessCmd);
  switch (command) {
    case kCmdNothing5:
    case kCmdNothing6: return host::VIEW_OK;
    case kCmdGenerate:
    case kCmdDeleteRun: break;
    default: {
      char text[160];
      std::snprintf(text, sizeof text, kMsgBadCommand, command);
      host::msgPostText(v->hpib, tmpl::kSeverityError, text);
      return host::VIEW_CHECK_FAILED;
    }
  }
  host::RunningStatus s;
  if (!s.Ok(LongOpBracketBegin(v))) return s;
  s.Merge(command == kCmdGenerate ? Generate(v) : DeleteReportRun(v));
  LongOpBracketEnd(v);
  return s;
}

}  // namespace qxgen
