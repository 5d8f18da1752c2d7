// A generated run as the output views answer it: the rows of one run
// number, read through HostSession and HostView like any client (texts in
// UTF-8, numbers as decimal text).
#ifndef HOST_REPORT_RUN_H
#define HOST_REPORT_RUN_H

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/status.h"

namespace host {
class HostSession;
}

namespace host::report {

// The rows of one view: field names once, values per row.
struct RowSet {
  std::map<std::string, size_t> index;  // field name -> position
  std::vector<std::vector<std::string>> rows;
};

// One row of a RowSet, read by field name. A name the view does not have
// reads as "" (and 0).
class Row {
 public:
  Row(const RowSet* set, size_t row) : set_(set), row_(row) {}
  const std::string& text(const std::string& field) const;
  int32_t integer(const std::string& field) const;

 private:
  const RowSet* set_;
  size_t row_;
};

struct RunData {
  std::string seqno;   // the run number as digits
  RowSet head;         // QX0401: one row per section
  RowSet lines;        // QX0400, in key order
  RowSet totals;       // QX0405
  RowSet headings[5];  // QX0411..QX0415
};

// Reads run `seqno` (1 to 19 digits) through the session's company link.
// 0; HOST_BAD_ARGUMENT for a run number that is no number; DB_NOT_FOUND
// when the run has no rows; the views' statuses. *why says what failed.
Status readRun(HostSession& session, const std::string& seqno, RunData* out, std::string* why);

}  // namespace host::report

#endif  // HOST_REPORT_RUN_H
