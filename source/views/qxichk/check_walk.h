// The integrity check's walk: every stored record of the product's setup,
// design and output views, verified by its own view, with a heading and an
// error count per group of views on the session's message stack. It
// changes no data.
//
// The findings are the records the views' own verifications refuse and
// the records that cannot be read (a stored value that does not fit its
// field, a two-table record's missing row), each posted in one line naming the company, the view,
// the record, the field and its value (design/stored_fault.h, the same line a run stops with); the
// count of a step is the rise of the host's count of error messages posted (host/longop.h
// msgErrorsPosted), less the views' own messages that the lines stand for; the host's count goes on
// when the message stack is full and drops posts, so a damaged company cannot make later steps look
// clean.
//
// Shapes of a step:
//   single   initialise, read (the options record), verify; a record that
//            does not exist is named (host/stored_record.h
//            missingActivationRecordLine)
//   flat     clear, browse all ascending, fetch and verify each
//   header   compose header and detail both ways, browse the headers, verify
//            each, browse its details, verify each
#ifndef QXICHK_CHECK_WALK_H
#define QXICHK_CHECK_WALK_H

#include <cstdint>

#include "host/link.h"
#include "host/runtime.h"
#include "host/session.h"
#include "host/status.h"

namespace qxichk {

// The subview table: entries in this order.
inline constexpr int kSubviewCount = 23;
extern const char* const kSubviewIds[kSubviewCount];

enum class Shape : int { kSingle, kFlat, kHeaderDetail };

struct CheckStep {
  const char* label;  // ends in a line feed
  Shape shape;
  int entry;   // the view (the header of kHeaderDetail)
  int detail;  // the detail of kHeaderDetail, else -1
  int percent;
};
inline constexpr int kStepCount = 18;
extern const CheckStep kCheckSteps[kStepCount];

// What the check answers when it ran to the end and found errors.
inline constexpr host::Status kCheckFoundErrors = host::VIEW_CHECK_FAILED;

// The progress meter's title.
inline constexpr char kMeterTitle[] = "KLV Integrity Check";

// The open flags of the checked views: no line cache (template/
// detail_layer.h), so that a detail walks its table, which passes a line
// that cannot be read; with validation and without read-ahead, so that
// every record is verified.
inline constexpr int32_t kCheckOpenFlags = 0x80;

// Where the walk finds its views by entry.
class CheckViews {
 public:
  virtual ~CheckViews() = default;
  // An open instance of entry e (opened for checking, kCheckOpenFlags),
  // or the open's status with its message posted.
  virtual host::Status Open(int e, host::RvHandle* rvh, host::ViewHandle* view) = 0;
  virtual void Close(int e) = 0;
};

struct CheckRun {
  host::SessionId session = 0;
  host::LinkId link = 0;
  uint32_t viewId = 0;  // the checking view, for the long-operation bracket
  CheckViews* views = nullptr;
  // Out: the errors found by the steps that ran.
  uint64_t errors = 0;
};

// Runs the 18 steps in order inside the long-operation bracket, with the
// progress meter. Every step posts its label, then "%d Error(s) found in
// %s" and a blank line, all as information; a closing line gives the
// run's count. After each step the meter's cancel flag is tested.
//
// A record that cannot be read (a stored value that does not fit its
// field, a missing row) stops nothing: its view's one line is posted as the finding and
// the walk goes on past it; it counts once, under the step of its own
// view. Met by another view instead (a lookup of a verification, the
// calculated fields of a record read, or the open of a step's view, which
// then leaves its step unchecked), it is noted once as information and
// counts where its own view is walked (a host view's record among
// klvadmin's master records).
//
// Answers 0 when no error was found; kCheckFoundErrors when some were;
// VIEW_CANCELLED (1234) when cancelled; or the status of a step that could
// not run (a view that does not open, a failing read, browse or compose,
// for another cause), after the messages posted so far. The bracket and
// the meter are closed and the message setting restored on every path.
host::Status RunIntegrityCheck(CheckRun& run);

}  // namespace qxichk

#endif  // QXICHK_CHECK_WALK_H
