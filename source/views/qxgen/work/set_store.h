// The row set and column set lines of a run in the work tables QXROWD and
// QXCOLD: what the company step, the amounts, the calculation passes and
// the column layout read of them. The SQL lives here; the callers see rows
// (RowBuffer, read by work::Col indexes) and codes.
//
// Every function answers 0, or SQLite's code after the work database's
// message (for a failed prepare "SQL SELECT error: %s  ", except where a
// function says otherwise; the binder's or the step's message otherwise;
// work_db.h). A function that hands rows to `each` stops at the first
// answer of `each` that is not 0 and answers it; the row it hands over is
// one buffer, reused from row to row.
#ifndef QXGEN_WORK_SET_STORE_H
#define QXGEN_WORK_SET_STORE_H

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "host/status.h"
#include "work_catalogue.h"
#include "work_db.h"

namespace qxgen::work {

// What a function hands each row to. The walks below merge what their
// callback answers: a warning goes on to the next row and is answered at
// the end; an error stops the walk and is answered.
using EachRow = std::function<host::Status(const RowBuffer& row)>;

// --- QXROWD ---------------------------------------------------------------------

// Every row of QXROWD (table `rowd`) in SEQNO order, appended to `out`. A
// failed prepare posts "SQL SELECT error: %s\n".
host::Status ReadRowSet(WorkDb& db, const WorkTable& rowd, std::vector<RowBuffer>* out);

// Every row of QXROWD in SEQNO order, to `each`.
host::Status ForEachRow(WorkDb& db, const WorkTable& rowd, const EachRow& each);

// Every list row (TYPE 1) of QXROWD in SEQNO order, to `each`.
host::Status ForEachListRow(WorkDb& db, const WorkTable& rowd, const EachRow& each);

// The row of SEQNO `seq` (none or one), appended to `out`.
host::Status ReadRowOfSeq(WorkDb& db, const WorkTable& rowd, int32_t seq,
                          std::vector<RowBuffer>* out);

// The SEQNO of the first row (in SEQNO order) whose ROWID is `rowId`
// (blank-padded to 12) in *seq; *seq is left as it is when none is.
host::Status FirstSeqOfRowId(WorkDb& db, const std::string& rowId, int32_t* seq);

// --- QXCOLD ---------------------------------------------------------------------

// Calls `each` with the COLID (3 bytes as stored) of every line of column
// set `colSetId` (blank-padded to 12) in QXCOLD, in COLID order, until it
// answers an error, which is then answered.
host::Status ForEachColumnId(WorkDb& db, const std::string& colSetId,
                             const std::function<host::Status(std::string_view code)>& each);

// Whether QXCOLD holds a line of column set `colSetId` (blank-padded to 12).
host::Status ColumnSetHasLines(WorkDb& db, const std::string& colSetId, bool* loaded);

// Every line of column set `colSetId` (blank-padded to 12) of QXCOLD (table
// `cold`) in COLID order, to `each`.
host::Status ForEachColumnOfSet(WorkDb& db, const WorkTable& cold, const std::string& colSetId,
                                const EachRow& each);

// Every line with FUNCTION above 0 of column set `colSetId` (blank-padded
// to 12; every set in the table when empty) in COLSETID, COLID order, to
// `each`.
host::Status ForEachPrintableColumn(WorkDb& db, const WorkTable& cold, const std::string& colSetId,
                                    const EachRow& each);

// The ledger columns (FUNCTION 1 to 8) of column set `colSetId`
// (blank-padded to 12; of every set when empty) in COLID order, appended
// to `out`.
host::Status ReadLedgerColumns(WorkDb& db, const WorkTable& cold, const std::string& colSetId,
                               std::vector<RowBuffer>* out);

// One calculated column (FUNCTION 9) of column set `colSetId` (as above),
// when it has any, appended to `out`.
host::Status ReadOneCalculatedColumn(WorkDb& db, const WorkTable& cold, const std::string& colSetId,
                                     std::vector<RowBuffer>* out);

// The COLSETIDs QXCOLD holds (12 bytes as stored), each once, in order, to
// `each`.
host::Status ForEachColumnSetId(WorkDb& db,
                                const std::function<host::Status(std::string_view id)>& each);

}  // namespace qxgen::work

#endif  // QXGEN_WORK_SET_STORE_H
