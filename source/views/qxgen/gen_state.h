// The generator's state: one object per QX0900 instance, made when the
// instance opens (the template's state hooks), destroyed with it (also when
// the open fails), its run part reset at the start of every run.
//
// What lives here rather than in the request record: the session company's
// profile (read once at open: functional currency, periods, multicurrency
// switch, default rate type), and what a generation run keeps between its
// steps. The run's work database and in-memory definition records are
// added beside `run` by the generation run.
#ifndef QXGEN_GEN_STATE_H
#define QXGEN_GEN_STATE_H

#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "host/fiscal.h"
#include "host/meter.h"
#include "host/status.h"
#include "template/instance.h"

namespace qxgen {

// A definition record of the run (report specification QX0190, row set
// header QX0110, column set header QX0120, data definition QX0130): every
// view field's bytes as the view answered them, field n at fields[n - 1];
// an empty record (no fields) when the run has none.
struct DefinitionRecord {
  std::vector<std::vector<unsigned char>> fields;

  bool Empty() const { return fields.empty(); }
  // Field `n` as text, trailing blanks removed ("" for a field the record
  // lacks or one that is not text).
  std::string Text(int32_t n) const;
  // Field `n` as a 16- or 32-bit integer (0 when the record lacks it).
  int32_t Int(int32_t n) const;
  // Field `n`'s raw bytes (nullptr when the record lacks it).
  const std::vector<unsigned char>* Raw(int32_t n) const;
};

// What one run keeps between its steps; every member starts at its value
// for a new run.
struct RunState {
  int32_t pageUnits = 0;    // options UNITS: 1 inches, otherwise centimetres
  host::MeterId meter = 0;  // the run's progress meter (0: none)
  std::string rowSetId;     // row set header: ROWSETID (12), DESC (60)
  std::string rowSetDesc;
  std::string colSetId;  // column set header: COLSETID (12), DESC (60)
  std::string colSetDesc;
  std::string dataSetId;  // data definition: DATASETID (12), DESC (60)
  std::string dataSetDesc;
  // The definition records, read at the start of the run (the column set
  // header again at every column-set switch).
  DefinitionRecord rept, rowh, colh, data;
  // Calculations already warned about in this run (a formula without a
  // number, a calculation row left out): one warning per run each.
  std::vector<std::string> calcWarned;
};

class GeneratorState {
 public:
  // The session company's profile (texts trimmed; homeCurrency 3,
  // rateType 2, periods 12 or 13).
  host::CompanyInfo company;
  // The current run.
  RunState run;
  // Columns of the current section are positioned. Not part of a run's
  // reset: it outlives the run until DeleteReportRun or the end of a
  // section clears it.
  bool colsPositioned = false;

  // Starts a new run: every run member back to its initial value.
  void ResetRun() { run = RunState{}; }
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
