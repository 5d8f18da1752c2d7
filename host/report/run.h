// A generated run as the output views answer it: the rows of one run
// number, read through HostSession and HostView like any client (texts in
// UTF-8, numbers as decimal text).
//
// The engine reads only the fields it prints, and names them once: the
// printed-field tables of run.cc list them per output view. When a view
// is opened on a run, every field of its table is resolved against the
// view's layout (name to field number, type and size), and a view that
// lacks one refuses the run with a message naming the field. A row is then
// one fetch and one block get (viewBlockGet) of all those fields, its
// values taken from the block by their resolved places.
#ifndef HOST_REPORT_RUN_H
#define HOST_REPORT_RUN_H

#include <cassert>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/status.h"

namespace host {
class HostSession;
}

namespace host::report {

// The rows of one view: field names once, values per row.
struct RowSet {
  std::unordered_map<std::string, size_t> index;  // field name -> position
  std::vector<std::vector<std::string>> rows;
  // True for a set read from an output view: `index` then holds every
  // field the engine prints from that view, and nothing else. A set made
  // by hand (a test's) may leave printed fields out.
  bool checked = false;
};

// True when the engine prints field `name` from one of the output views
// (a name of the printed-field tables).
bool printedField(const std::string& name);

// The printed fields of output view `viewId` ("QX0400" ... "QX0415"), in
// the order a row's block holds them; empty for another view.
std::vector<std::string> printedFields(const std::string& viewId);

// One row of a RowSet, read by field name. `field` must be a printed
// field (printedField), and one of the set's view when the set is checked:
// asking for another is a fault of the caller (asserted). A printed field
// that a hand-made set leaves out reads as "" (and 0).
class Row {
 public:
  Row(const RowSet* set, size_t row) : set_(set), row_(row) { assert(set != nullptr); }
  const std::string& text(const std::string& field) const;
  int32_t integer(const std::string& field) const;

 private:
  const RowSet* set_;
  size_t row_;
};

// The rows of a run that every page needs, read whole: the page header
// rows, the group totals and the column heading lines. The report lines
// are read one at a time into a LineSink (readRunLines), so that a run of
// many lines is never held whole.
struct RunData {
  std::string seqno;   // the run number as digits
  RowSet head;         // QX0401: one row per section
  RowSet totals;       // QX0405
  RowSet headings[5];  // QX0411..QX0415
  // The calculation columns (1 to 99) of the column set the run was made
  // with, when known (readCalculationColumns): amounts worked out from the
  // other columns, such as a total beside the periods.
  std::set<int> calculationColumns;
};

// The fields of a report line that LineSink::wants sees (printed fields
// of QX0400).
inline constexpr const char* kLineSelectFields[] = {"SECTNO", "SUPRESS", "RECTYPE", "GROUPBY",
                                                    "ROWSEQ"};

// Takes the report lines (QX0400) of a run, in key order, as they are read.
class LineSink {
 public:
  virtual ~LineSink() = default;
  // Whether `line` is wanted whole. `line` holds only the fields of
  // kLineSelectFields: every other field reads as "". Called once per line.
  virtual bool wants(const Row& line) = 0;
  // A wanted line, every field read; `line` is valid during the call only.
  virtual void take(const Row& line) = 0;
};

// Reads the page header rows, totals and heading lines of run `seqno` (1
// to 19 digits) through the session's company link. 0; HOST_BAD_ARGUMENT
// for a run number that is no number; VIEW_BAD_FIELD when one of the views
// lacks a field the engine prints from it; the views' statuses. *why says
// what failed (the view and the field for a missing one).
Status readRunHead(HostSession& session, const std::string& seqno, RunData* out, std::string* why);

// The calculation columns (FUNCTION 9) of the column set of report
// specification `reportId` (QX0190's COLSETID, its columns in QX0121), as
// column numbers 1 (A) to 99 (CU), into *out. 0 with *out empty when the
// company has no such specification, column set or views, or the user
// may not read them; the views' statuses otherwise, with *why saying what
// failed.
Status readCalculationColumns(HostSession& session, const std::string& reportId, std::set<int>* out,
                              std::string* why);

// Reads the report lines of run `seqno` into `sink` (not null): each
// line in one block get, its kLineSelectFields converted first, the rest
// only when the sink wants the line. *count (may be nullptr) receives the
// number of lines read. 0; HOST_BAD_ARGUMENT for a run number that is no
// number; VIEW_BAD_FIELD (before any line) when QX0400 lacks a field the
// engine prints; DB_NOT_FOUND when the run has neither a page header row
// (`run.head`) nor a line; the views' statuses. *why says what failed.
Status readRunLines(HostSession& session, const RunData& run, LineSink* sink, size_t* count,
                    std::string* why);

}  // namespace host::report

#endif  // HOST_REPORT_RUN_H
