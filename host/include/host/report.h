// The report object: prints a generated run through a report layout file,
// to a printer or into a file, in one of five formats.
//
// A program that prints (the report-set runner, klvadmin print) creates
// one report object per report for its signed-on HostSession, with the
// layout name, an empty text and a title, gives it its parameters and
// where the report goes, and calls print. The object reads the run named
// by the parameter "SEQNO" through the session's output views (QX0401,
// QX0400, QX0405, QX0411 to QX0415), builds one document from it, and
// writes that document as the format asks. A standard layout prints on
// its own paper; a user layout ("NAME[FILE]") on the paper of the report
// specification the run was made from (the parameter "STATEMENT", else
// the run's stored request: QX0190's PAGESIZE, for PAGESIZE 5 the user
// layout's own WIDTHxHEIGHT or UDHORIZ by UDVERT in the options' unit).
// It lives in the library qxreport, which only programs link: view
// plug-ins never load the PDF and spreadsheet libraries.
//
//   destination  1 the printer: one spooler job with the copies and the
//                  collation set, to the printer the setting KLV_PRINTER
//                  names or to the spooler's default printer;
//                  KLV_PRINTER=dir:FOLDER is a folder printer (one PDF per
//                  job, the copies and the collation in its name)
//                2 a file: the file name, in the format set
//                5, or none set: a PDF in the user's default output folder,
//                  DATA/USER/<user>/KLV/ (made with mode 0700); the path is
//                  posted to the session's messages and answered by
//                  fileName()
//   format       1 PDF, 2 RTF, 3 XLS as laid out, 4 XLS data only, 5 XLSX
//
// A file is whole or absent: it is written under a temporary name in its
// folder and renamed when complete. Every failure posts one message to the
// session's collection (severity 3) and print answers an error status.
#ifndef HOST_REPORT_H
#define HOST_REPORT_H

#include <cstdint>
#include <map>
#include <string>

#include "host/paper.h"
#include "host/status.h"

namespace host {

class HostSession;

class Report {
 public:
  // `session` must be signed on and outlive the object. The layout name is
  // checked when the report prints.
  Report(HostSession& session, std::string layout, std::string text, std::string title);
  ~Report();
  Report(const Report&) = delete;
  Report& operator=(const Report&) = delete;

  // A named parameter ("SEQNO", "STATEMENT", "FISCYR", ...): the last value
  // given counts. 0; HOST_BAD_ARGUMENT for an empty name.
  Status setParameter(const std::string& name, const std::string& value);

  // 0; HOST_BAD_ARGUMENT (nothing changes) for a destination other than
  // 1, 2 or 5, a format outside 1..5, or copies below 1.
  Status setDestination(int destination);
  Status setCopies(int32_t copies);
  void setCollate(bool collate);
  Status setFormat(int format);
  void setFileName(const std::string& path);
  const std::string& fileName() const { return fileName_; }

  // Prints the report. 0 when it is at its destination; an error status
  // with one message in the session's collection otherwise: the layout
  // (HOST_BAD_ARGUMENT: empty or refused name; HOST_IO_ERROR: not found),
  // the run (HOST_BAD_ARGUMENT: no or a bad "SEQNO", a run that does not
  // fit the page; DB_NOT_FOUND: no such run), the file (HOST_IO_ERROR), the
  // spooler (HOST_IO_ERROR).
  Status print();

 private:
  Status Fail(Status st, const std::string& why);

  HostSession& session_;
  std::string layout_, text_, title_;
  std::map<std::string, std::string> parameters_;
  int destination_ = 0;  // 0: none set
  int32_t copies_ = 1;
  bool collate_ = false;
  int format_ = 1;
  std::string fileName_;
};

// Checks report layout `name` as print loads it: the name, the standard
// layout's file and the user layout in its brackets (looked up in the
// `layouts` folder of data directory `dataDir` first), and every line of
// both. 0 when print would accept the layout; otherwise the status print
// would answer for it (HOST_BAD_ARGUMENT for a refused name, HOST_IO_ERROR
// for a file not found or not read, HOST_INVALID_NUMBER for a line the
// format does not allow) with *why saying what is wrong. Posts nothing.
// A program that prints many reports calls it before the first one, so
// that a wrong layout stops it before anything is generated. `pageSize` is
// the PAGESIZE of the report specification the layout prints for: a user
// layout's paper of its own (WIDTHxHEIGHT) is refused unless it is 5
// (kPaperUser); kPaperNotKnown takes it (host/paper.h).
Status checkReportLayout(const std::string& name, const std::string& dataDir, std::string* why,
                         int pageSize = kPaperNotKnown);

// The left and right margins (twips) layout `name` gives a run that has no
// margins of its own (a report specification with SWMARGINS 0), into
// *left and *right: the layout loaded as checkReportLayout loads it, with
// its statuses and *why.
Status reportLayoutSideMargins(const std::string& name, const std::string& dataDir, int32_t* left,
                               int32_t* right, std::string* why, int pageSize = kPaperNotKnown);

// What a report specification says of its layout (QX0190's fields).
struct LayoutChoice {
  std::string rptFile;  // RPTFILE: the name of a user layout file
  int swRptFile = 0;    // SWRPTFILE: 1 prints with the user layout RPTFILE
  int orientation = 0;  // ORIENTATN: 0 portrait, 1 landscape
  int pageSize = 0;     // PAGESIZE: 0 letter, 1 legal, 2 A4, 3 A3, 5 the user layout
};

// The standard layout of paper `paper` (kPaperLetter to kPaperA3) and
// `orientation` (kPortrait, kLandscape): "QXLTRP01" ... "QXA3L01"; "" for
// any other.
std::string standardLayoutName(int paper, int orientation);

// User layout file `file` behind the letter layout of `orientation`
// ("QXLTRP01[FILE]", "QXLTRL01[FILE]"): the file gets ".rpt" unless it
// ends in ".rpt" in any case. "" for an orientation other than portrait
// and landscape.
std::string userLayoutName(const std::string& file, int orientation);

// The layout a run of a report specification prints through, as runklv
// and `klvadmin print` choose it: with SWRPTFILE 1 or PAGESIZE 5 the user
// layout RPTFILE behind the letter layout of the specification's own
// orientation (a landscape graph specification prints on a landscape
// page), else the standard layout of the page size and orientation. ""
// when no rule applies (PAGESIZE 4, an orientation other than 0 and 1).
std::string chooseLayout(const LayoutChoice& c);

// The layout to print a run of orientation `orientation` through when a
// user names layout `name`: the name as it is for a standard layout (its
// file sets the orientation), a name in brackets, a refused name or a file
// with a line the format does not allow; a layout file that sets no
// orientation of its own (a graph layout such as QXLTRL03), and a name
// that is no file of the layouts folder (a user layout of the data
// directory, "MINE" or "MINE.rpt"), go behind the letter layout of the
// orientation, as a specification's user layout does (userLayoutName).
// `dataDir` as for checkReportLayout.
std::string givenLayoutName(const std::string& name, int orientation, const std::string& dataDir);

}  // namespace host

#endif  // HOST_REPORT_H
