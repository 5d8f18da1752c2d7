// The report lines of a run in the work table QXLINE, as the company step
// finishes its sections: the account and calculated-row lines whose
// amounts are all zero, and the last line of a section. The SQL lives
// here; the callers see line keys.
//
// Every function answers 0, or SQLite's code after the work database's
// message (work_db.h); a bind that fails answers the binder's code, a
// delete or update that does not finish answers 1.
#ifndef QXGEN_WORK_SECTION_STORE_H
#define QXGEN_WORK_SECTION_STORE_H

#include <cstdint>
#include <string>
#include <vector>

#include "host/status.h"
#include "line_store.h"
#include "work_catalogue.h"
#include "work_db.h"

namespace qxgen::work {

// The keys of run `seqno`'s account and calculated-row lines (RECTYPE 0
// or 1) with NOZERO = 1 whose columns COLA..COLCU of `line` are all zero,
// in table order. `firstAmount` is the index of COLA in `line`, followed
// by the `amounts` amount columns.
host::Status AllZeroLines(WorkDb& db, const WorkTable& line, int firstAmount, int amounts,
                          const unsigned char seqno[10], std::vector<LineKey>* out);

// Deletes the lines of run `seqno` with the keys `keys`.
host::Status DeleteLines(WorkDb& db, const unsigned char seqno[10],
                         const std::vector<LineKey>& keys);

// The last line (in key order) of section `sectNo` of run `seqno`;
// *found false when the section has none.
host::Status LastLineOfSection(WorkDb& db, const unsigned char seqno[10], int32_t sectNo,
                               LineKey* out, bool* found);

// Sets NEWPGAFTER and RESETPGNO of the line `key` of run `seqno`.
host::Status MarkPageBreak(WorkDb& db, const unsigned char seqno[10], const LineKey& key);

}  // namespace qxgen::work

#endif  // QXGEN_WORK_SECTION_STORE_H
