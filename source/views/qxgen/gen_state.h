// The generator's state: one object per QX0900 instance, made when the
// instance opens (the template's state hooks), destroyed with it (also when
// the open fails).
//
// What lives here rather than in the request record: the session company's
// profile (read once at open: functional currency, periods, multicurrency
// switch, default rate type), and whether the columns of the current
// section are positioned. What one generation run keeps between its steps
// lives with the run (gen_steps.h GenRun).
#ifndef QXGEN_GEN_STATE_H
#define QXGEN_GEN_STATE_H

#include <cstdint>

#include "host/fiscal.h"
#include "host/status.h"
#include "template/instance.h"

namespace qxgen {

class GeneratorState {
 public:
  // The session company's profile (texts trimmed; homeCurrency 3,
  // rateType 2, periods 12 or 13).
  host::CompanyInfo company;
  // Columns of the current section are positioned. Not part of a run's
  // reset: it outlives the run until DeleteReportRun or the end of a
  // section clears it.
  bool colsPositioned = false;
};

// The state of a QX0900 instance (never nullptr once the open succeeded).
inline GeneratorState* State(const tmpl::ViewInstance* v) {
  return tmpl::ViewState<GeneratorState>(v);
}

// The state hooks: a new state with every member at its initial value
// (nullptr when memory is short), and its destruction.
void* GenNewState(tmpl::ViewInstance* v);
void GenDeleteState(void* state);

// After-open hook: reads the profile of the company behind the instance's
// link into the state. A company without a profile fails the open with
// "The company profile of the session company cannot be read." and the
// status of the read (DB_NOT_FOUND or the table error).
host::Status GenAfterOpen(tmpl::ViewInstance* v);

}  // namespace qxgen

#endif  // QXGEN_GEN_STATE_H
