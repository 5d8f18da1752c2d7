// A generated run as the output views answer it: the rows of one run
// number, read through HostSession and HostView like any client (texts in
// UTF-8, numbers as decimal text).
//
// The engine reads only the fields it prints, named once in the
// printed-field tables of printed.h, and reads them by handles fixed at
// compile time. When a view is opened on a run, every field of its table
// is resolved against the view's layout (name to field number, type and
// size), and a view that lacks one refuses the run with a message naming
// the field. A row is then one fetch and one block get (viewBlockGet) of
// all those fields, its values taken from the block by their resolved
// places into the row's slots.
#ifndef HOST_REPORT_RUN_H
#define HOST_REPORT_RUN_H

#include <set>
#include <string>
#include <vector>

#include "host/paper.h"
#include "host/status.h"
#include "printed.h"

namespace host {
class HostSession;
}

namespace host::report {

// The printed fields of output view `viewId` ("QX0400" ... "QX0415"), in
// slot order (the order a row's block holds them); empty for another view.
std::vector<std::string> printedFields(const std::string& viewId);

// The paper a report specification asks for: its PAGESIZE (`code`) and
// that paper as it prints in the specification's orientation, in
// thousandths of a twip (host::printedPaper: for a user-defined paper,
// UDHORIZ across and UDVERT down). `code` kPaperNotKnown: no
// specification to ask.
struct SpecificationPaper {
  int code = kPaperNotKnown;
  PaperSize size{};
};

// The rows of a run that every page needs, read whole: the page header
// rows, the group totals and the column heading lines. The report lines
// are read one at a time into a LineSink (readRunLines), so that a run of
// many lines is never held whole.
struct RunData {
  std::string seqno;                            // the run number as digits
  RowSet<HeadView> head;                        // QX0401: one row per section
  RowSet<TotalView> totals;                     // QX0405
  RowSet<HeadingView> headings[kHeadingLines];  // QX0411..QX0415
  // The calculation columns (1 to 99) of the column set the run was made
  // with, when known (readCalculationColumns): amounts worked out from the
  // other columns, such as a total beside the periods.
  std::set<int> calculationColumns;
  // The paper of the report specification the run was made from, when
  // known (readSpecificationPaper).
  SpecificationPaper paper;
};

// The fields of a report line that LineSink::wants sees: those that say
// whether it prints, and the page break and page number it asks for after
// it, which a line that prints nothing passes on.
inline constexpr Slot<LineView, Family::kOne> kLineSelectFields[] = {
    lines::kSectNo, lines::kSupress,    lines::kRecType,  lines::kGroupBy,
    lines::kRowSeq, lines::kNewPgAfter, lines::kResetPgNo};

// Takes the report lines (QX0400) of a run, in key order, as they are read.
class LineSink {
 public:
  virtual ~LineSink() = default;
  // Whether `line` is wanted whole. `line` holds only the fields of
  // kLineSelectFields: every other field reads as "". Called once per line.
  virtual bool wants(const LineRow& line) = 0;
  // A wanted line, every field read; `line` is valid during the call only.
  virtual void take(const LineRow& line) = 0;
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

// The paper of report specification `reportId` (QX0190's PAGESIZE,
// ORIENTATN, UDHORIZ and UDVERT, the lengths in the options' measuring
// unit: QX0001 UNITS 1 inches, any other centimetres, inches without
// options) into *out. 0 with out->code kPaperNotKnown when the company has
// no such specification or views, the user may not read them, or the
// paper is none host::printedPaper knows (a value the view refuses, stored
// behind its back: the generator refuses it); the views' statuses
// otherwise, with *why saying what failed.
Status readSpecificationPaper(HostSession& session, const std::string& reportId,
                              SpecificationPaper* out, std::string* why);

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
