// Report layout files: what the page looks like around a generated run.
//
// A layout file holds `key = value` lines ('#' starts a comment line):
//
//   paper          letter | legal | A4 | A3 | A2 (turned for landscape), or
//                  WIDTHxHEIGHT in twips for a paper of its own (user
//                  layouts), across and down as it prints
//   orientation    portrait | landscape (standard layouts only: a user
//                  layout takes the orientation of the layout it is named
//                  behind)
//   margin.left, margin.right, margin.top, margin.bottom
//                  default margins in twips (a run with margins of its own
//                  replaces all four, top and bottom at least 360); left and
//                  right of the standard layouts leave the 2160 twips the
//                  generator lays out for. A page whose margins leave no
//                  room for the columns, or for its page header, column
//                  headings, footer and one report line, is refused when
//                  the run is printed
//   font           the family of every text whose font is "<Default>", and
//                  the fallback of a family no installed font answers
//   font.size      its size in points: a text in the layout's font prints
//                  at its own size times font.size / 8 (8 points being the
//                  designs' size of the default font), the footer and the
//                  report options at font.size
//   footer.pages   yes | no: "Page n of N" when the run asks for page numbers
//   footer.audit   yes | no: the audit line when the run asks for it
//   chart          none | bars | lines: a chart page after each section
//   chart.rows     calculated | accounts | all: which lines are charted
//   chart.columns  the amount columns the chart plots, in the order given:
//                  column letters (A to CU) and ranges of them, separated
//                  by commas ("A-L", "A, C, E-G"); a named column that does
//                  not print is left out. Without it the chart plots the
//                  printed columns that are no calculation columns of the
//                  run's column set (a total beside the periods is no point
//                  of their line)
//   chart.title    the chart's heading
//
// A standard layout is the file NAME.rpt of the layouts folder (the setting
// KLV_LAYOUTS, else `layouts` of the installation, else of the source
// tree). "NAME[FILE]" is the standard layout NAME with the user layout FILE
// laid over it: FILE is looked up in the data directory's `layouts` folder,
// then in the layouts folder. A user layout may set every key but the
// orientation.
#ifndef HOST_REPORT_LAYOUT_H
#define HOST_REPORT_LAYOUT_H

#include <cstdint>
#include <string>
#include <vector>

#include "host/paper.h"
#include "host/status.h"

namespace host::report {

enum class ChartKind { kNone, kBars, kLines };
enum class ChartRows { kCalculated, kAccounts, kAll };

struct Layout {
  std::string name;  // as given ("QXLTRP01[QXLTRL02.rpt]")
  int paper = 0;     // paper code (host/paper.h); kPaperUser with the size below
  // 1/1000 twip: portrait for a named paper, as it prints for WIDTHxHEIGHT.
  int64_t paperWidthMilli = 12240000, paperHeightMilli = 15840000;
  bool userPaper = false;  // the user layout set the paper
  int orientation = 0;
  bool oriented = false;  // the layout file set the orientation (a standard layout)
  int32_t marginLeft = 1080, marginRight = 1080, marginTop = 1080, marginBottom = 1080;
  std::string font = "DejaVu Sans";
  double fontSize = 8;
  bool footerPages = true, footerAudit = true;
  ChartKind chart = ChartKind::kNone;
  ChartRows chartRows = ChartRows::kCalculated;
  std::vector<int> chartColumns;  // chart.columns, 1 (A) to 99 (CU); empty: the default
  std::string chartTitle;
};

// The folder of the standard layouts (the setting KLV_LAYOUTS first).
std::string layoutsFolder();

// Checks a layout name and loads the layout. `dataDir` is the data
// directory whose `layouts` folder holds the user layouts. 0 and *out set;
// HOST_BAD_ARGUMENT for an empty name, a name with a path separator, "..",
// NUL or a control character, or a malformed bracket; HOST_IO_ERROR for a
// file that is not found ("report layout file not found: NAME") or not
// read; HOST_INVALID_NUMBER for a line the format does not allow. *why
// says what is wrong, with the name and the refused line shown with their
// control characters and the bytes that are no UTF-8 as \xHH.
//
// A user layout of the data directory's `layouts` may not name a paper
// (letter, A4 ...): the paper is the report specification's PAGESIZE. Its
// paper of its own (WIDTHxHEIGHT) is for a specification of PAGESIZE 5
// (kPaperUser) only: `pageSize`, the PAGESIZE of the specification the
// layout prints for, refuses it for any other (kPaperNotKnown, a caller
// that does not know, takes it). Both are HOST_INVALID_NUMBER with *why
// naming the line and PAGESIZE.
Status loadLayout(const std::string& name, const std::string& dataDir, Layout* out,
                  std::string* why, int pageSize = kPaperNotKnown);

// Lays the `key = value` text `text` (from file `file`, for messages) over
// *layout. `user` refuses the keys a user layout may not set. 0 or
// HOST_INVALID_NUMBER with *why naming the file, the line and the line's
// text: a key the format does not know, or one a user layout may not set,
// "is not a setting a [user] layout may hold"; a value its key does not
// take "is refused: " and what the key takes, or for a number the range it
// lies outside ('font.size 0 is out of its range, 4 to 72 points').
Status parseLayout(const std::string& text, const std::string& file, bool user, Layout* layout,
                   std::string* why);

}  // namespace host::report

#endif  // HOST_REPORT_LAYOUT_H
