// The page headers and column headings of a run in the work tables QXHEAD,
// QXHDR1..QXHDR5 and QXCUBE, and the heading lines of a column set in
// QXCOLD: what the header step reads and writes. The SQL lives here; the
// callers see rows and values.
//
// Every function answers 0, or SQLite's code after the work database's
// message (work_db.h).
#ifndef QXGEN_WORK_HEADER_STORE_H
#define QXGEN_WORK_HEADER_STORE_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/status.h"
#include "work_catalogue.h"
#include "work_db.h"

namespace qxgen::work {

// The heading lines a column set has.
inline constexpr int kHeadingLines = 5;

// One line of a column set as the headings need it; texts as stored.
struct HeadingLine {
  std::string colId;                                // COLID (3)
  std::array<std::string, kHeadingLines> header;    // HEADER1..5 (120)
  std::array<std::string, kHeadingLines> headerTo;  // HDRTO1..5 (3)
  int16_t function = 0, fieldName = 0, fieldHash = 0;
  std::string rptYr;  // RPTYR (4)
  int16_t rptYrOff = 0;
};

// The lines of column set `colSetId` (blank-padded to 12) in QXCOLD, in
// COLID order. A failed prepare posts "Can't retrieve data: %s\n".
host::Status ReadHeadingLines(WorkDb& db, const std::string& colSetId,
                              std::vector<HeadingLine>* out);

// One value of a row to insert: the column (index in its table) and its
// bytes in the view's form.
struct BoundValue {
  size_t column;
  std::vector<unsigned char> value;
};

// Inserts one row into `t` with the columns of `values`: a text at the
// length of its value, every other value as its column is stored.
host::Status InsertValues(WorkDb& db, const WorkTable& t, const std::vector<BoundValue>& values);

// Whether section `sectNo` of run `seqno` has its QXHEAD row.
host::Status HeaderRowExists(WorkDb& db, const unsigned char seqno[10], int32_t sectNo,
                             bool* exists);

// Writes LABELn of the cube rows of one column, section and company; each
// line's statement is prepared on its first use and kept while the object
// lives.
class CubeLabelWriter {
 public:
  explicit CubeLabelWriter(WorkDb& db) : db_(db) {}
  // LABEL`line` (1..5) = `text` where SEQNO, SECTNO, COLID (`colId`) and
  // ORGID (`orgId`, padded to 6) match.
  host::Status Write(int line, const std::string& text, const unsigned char seqno[10],
                     int32_t sectNo, const std::string& colId, const std::string& orgId);

 private:
  WorkDb& db_;
  std::array<Statement, kHeadingLines> update_;
};

}  // namespace qxgen::work

#endif  // QXGEN_WORK_HEADER_STORE_H
