// The report layout choice, the report parameters and what stops a report
// specification before the first report (layout_params.cc), as pure
// functions over the values read from the views.
#ifndef KLV_RUNNER_LAYOUT_PARAMS_H
#define KLV_RUNNER_LAYOUT_PARAMS_H

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "host/paper.h"
#include "variables.h"

namespace runner {

// The report specification's fields that choose the layout (QX0190).
struct LayoutFields {
  std::string rptFile;  // RPTFILE
  int swRptFile = 0;    // SWRPTFILE: 1 prints with the user layout RPTFILE
  int orientation = 0;  // ORIENTATN: 0 portrait, 1 landscape
  int pageSize = 0;     // PAGESIZE: 0 letter, 1 legal, 2 A4, 3 A3, 5 user layout
};

// The options' measuring unit (QX0001 UNITS: 1 inches, any other
// centimetres) into the page of a report specification, whose lengths it
// measures, as the report specification view and the generator take it.
void setPageUnit(int units, host::PageSetup* page);

// The layout name for a report: a standard layout by orientation and page
// size, or a user layout file in brackets behind the letter layout of the
// report's orientation ("QXLTRP01[name.rpt]", "QXLTRL01[name.rpt]"; the
// name gets ".rpt" unless it ends in ".rpt" in any case). Empty when no
// rule applies (PAGESIZE 4, an orientation other than 0 and 1).
std::string reportLayoutName(const LayoutFields& f);

// The fields of the generation request (QX0900) the report parameters take.
const std::vector<std::string>& reportParameterFields();

// The report parameters, in their order, from the request's field values
// as text (`request` must hold every field of reportParameterFields) and
// the company's multicurrency switch: 57 pairs, or 56 when SORTBY is none
// of 0 to 3. False and *why naming the field when a value is missing.
bool reportParameters(const std::map<std::string, std::string>& request, bool multicurrency,
                      VariableRules* params, std::string* why);

// The format of a report file, by FORMAT 0 to 4: the number the report
// object takes (1 to 5) and the extension. False for any other FORMAT.
bool reportFormat(int format, int* number, std::string* extension);

// One active report of the set, with what its file name and layout need.
struct SetReport {
  std::string reportId;  // REPTDEFID
  std::string fileName;  // QX0190 FILENAME (the report's own pattern)
  LayoutFields layout;
  std::string layoutName;  // chosen by reportLayoutName
  host::PageSetup page;    // QX0190's page fields, in the options' unit (setPageUnit)
};

// What stops report `r` of company `orgId` before the first report, in
// the words the report specification view refuses the same values with
// when they are typed, as one line naming the company, view, record and
// field, as the generator and the integrity check name the record: a user
// layout (SWRPTFILE 1 or PAGESIZE 5) without a file (RPTFILE blank,
// host::layoutFileFault), a FILENAME pattern that is no plain file name
// (host::fileNamePatternFault) and its page (host::pageSetupFault: a
// margin below 0, a paper that leaves no room, a user-defined paper 0 wide
// among them); the line names the first of the fields refused ("Company
// SAMINC, view QX0190, record BSCYPY: RPTFILE "" is refused (...)"), or
// the record for the page alone ("... record BSCYPY: the record is refused
// (Invalid input. The page is too narrow: ...)"), with the words of every
// fault in the order the view gives them. "" when there is none.
std::string reportSpecFault(const std::string& orgId, const SetReport& r);

// What stops a report without margins of its own (SWMARGINS 0) printing
// through layout `layoutName`, whose side margins are `left` and `right`
// twips: the generator lays such a report's columns out on the paper less
// the standard margins (host::kDefaultSideMarginsTwips together), and the
// layout's margins, which the page takes, must leave that room. "" when
// they do; else one line saying what to change, the layout's margins or the
// specification's own.
std::string sideMarginsFault(const std::string& layoutName, int32_t left, int32_t right);

}  // namespace runner

#endif  // KLV_RUNNER_LAYOUT_PARAMS_H
