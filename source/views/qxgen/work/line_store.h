// The report lines of a run in the work table QXLINE as the amounts step
// writes them: a line inserted naming the columns it sets, a line found by
// its key, one column's cells of a line updated, whether a row has lines
// of a company yet, and the group descriptions of a row. The SQL lives
// here; the callers see row buffers, keys and cells.
//
// A line's key is (SEQNO run number, SECTNO, ROWSEQ, SORTBY 60, ORGID 6,
// ACCTID 45); the key texts are bound at full width.
//
// Every function answers 0, or SQLite's code after the work database's
// message ("SQL SELECT error: %s  " for a query that cannot be prepared,
// "SQL error: %s\n" for an insert or update, unless a function says
// otherwise; the binder's or the step's message otherwise; work_db.h); an
// insert or update that does not complete answers 1.
#ifndef QXGEN_WORK_LINE_STORE_H
#define QXGEN_WORK_LINE_STORE_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/status.h"
#include "work_catalogue.h"
#include "work_db.h"

namespace qxgen::work {

// The key of one line of QXLINE below its run number; texts at full width
// (SORTBY 60, ORGID 6, ACCTID 45).
struct LineKey {
  int32_t sectNo = 0, rowSeq = 0;
  std::string sortBy, orgId, acctId;
};

// Binds run `seqno` and `k` below it to parameters `first` to `first` + 5.
host::Status BindLineKey(WorkDb& db, Statement& st, int first, const unsigned char seqno[10],
                         const LineKey& k);

// --- inserts ---------------------------------------------------------------------

// Inserts one line: the columns `named` of `line` (a row buffer of
// QXLINE), bound from the buffer; every other column keeps its default.
host::Status InsertLine(WorkDb& db, const RowBuffer& line, const std::vector<size_t>& named);

// Inserts of lines that name the columns `named` and then some more: one
// statement per list of more columns, prepared on its first use and kept
// while the inserter lives. Values are bound where they stand in the
// buffer, which must not change until Insert returns.
class LineInserter {
 public:
  LineInserter(WorkDb& db, std::vector<size_t> named) : db_(db), named_(std::move(named)) {}
  host::Status Insert(const RowBuffer& line, const std::vector<size_t>& more);

 private:
  WorkDb& db_;
  std::vector<size_t> named_;
  std::map<std::vector<size_t>, Statement> statements_;  // by the more columns
};

// --- lines by key ------------------------------------------------------------------

// Lines found and changed by key; each statement prepared on its first use
// and kept while the object lives.
class KeyedLines {
 public:
  explicit KeyedLines(WorkDb& db) : db_(db) {}

  // Whether the line of `key` of run `seqNo` is there.
  host::Status Exists(const unsigned char seqNo[10], const LineKey& key, bool* exists);
  // Sets the cells (COLx, COLDECx, COLTYPEx) of column `column` (1..99,
  // HOST_BAD_ARGUMENT otherwise) of the line of `key`.
  host::Status UpdateCell(const unsigned char seqNo[10], const LineKey& key, int column,
                          const unsigned char amount[10], int16_t decimals, int16_t type);
  // Whether run `seqNo` has a line of section `sectNo`, row `rowSeq` and
  // company `orgId` (blank-padded to 6).
  host::Status AnyLine(const unsigned char seqNo[10], int32_t sectNo, int32_t rowSeq,
                       const std::string& orgId, bool* any);

 private:
  WorkDb& db_;
  Statement exists_;
  std::map<int, Statement> updates_;  // by column number
  Statement any_;
};

// --- group descriptions --------------------------------------------------------------

// GROUPBY (125) and ACCTDESC (60) of every line of run `seqNo`, section
// `sectNo` and row `rowSeq` in GROUPBY order, to `each`.
host::Status ForEachAccountDesc(
    WorkDb& db, const unsigned char seqNo[10], int32_t sectNo, int32_t rowSeq,
    const std::function<void(std::string_view groupBy, std::string_view desc)>& each);

// Sets GROUPDESC (blank-padded to 255) of the lines of each group of
// `groups` (GROUPBY as stored, the description) of that run, section and
// row. A statement that cannot be prepared posts "SQL error: %s   ".
host::Status WriteGroupDescs(WorkDb& db, const unsigned char seqNo[10], int32_t sectNo,
                             int32_t rowSeq,
                             const std::vector<std::pair<std::string, std::string>>& groups);

}  // namespace qxgen::work

#endif  // QXGEN_WORK_LINE_STORE_H
