// The group totals of a run in the work table QXTTLS: one row per run and
// group (SEQNO, GROUPBY) with the totals of the set's columns in
// GRPTTLA..GRPTTLCU. The SQL lives here; the callers see column numbers
// and cells.
//
// Every function answers 0, or SQLite's code after the work database's
// message ("SQL SELECT error: %s  " when the existence test cannot be
// prepared, "SQL error: %s\n" when the update or the insert cannot; the
// binder's or the step's message otherwise; work_db.h); a write that
// returns a row posts "SQL error: %s\n" and answers 1.
#ifndef QXGEN_WORK_TOTALS_STORE_H
#define QXGEN_WORK_TOTALS_STORE_H

#include <cstdint>
#include <string>
#include <vector>

#include "cell_store.h"
#include "host/status.h"
#include "work_db.h"

namespace qxgen::work {

// Writes the group totals of the columns `columns` (numbers 1..99, in
// order); its three statements (the existence test, the update, the
// insert) are prepared by Prepare and kept while the writer lives.
class TotalsWriter {
 public:
  TotalsWriter(WorkDb& db, std::vector<int> columns) : db_(db), columns_(std::move(columns)) {}

  // Prepares the statements (nothing once they are).
  host::Status Prepare();
  // The totals `totals` (the amounts of `columns`) of group `groupBy` (125,
  // as stored) of run `seqNo`: the group's row updated when there is one,
  // else inserted with SECTNO `sectNo` and ROWSEQ `rowSeq`. Prepare must
  // have succeeded.
  host::Status Write(const unsigned char seqNo[10], const std::string& groupBy, int32_t sectNo,
                     int32_t rowSeq, const Cells& totals);

 private:
  WorkDb& db_;
  std::vector<int> columns_;
  Statement exists_, update_, insert_;
  bool prepared_ = false;
};

}  // namespace qxgen::work

#endif  // QXGEN_WORK_TOTALS_STORE_H
