// The "Report options" block of a printed run: what the run was asked for,
// one line each, from the request the run was made from (host/runs.h).
#ifndef HOST_REPORT_OPTIONS_H
#define HOST_REPORT_OPTIONS_H

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace host::report {

// The block's lines, label and value, in order, from the stored request
// (the generator's request fields by name, as text):
//   "Report"               REPTDEFID
//   "Fiscal year / period" FISCYR / FISCPER
//   "Currency"             CURNCODE
//   "Sorted by"            by SORTBY: "Account No.", the description of the
//                          sort segment SORTBYSEG (SEG1DESC for another
//                          value), "Account Group" or "Account Sorted
//                          Group" (SWSORTCODE 1), "Company"
//   "Accounts"             ACCTFROM to ACCTTO
//   "Account groups"       GROUPFROM to GROUPTO, or "Account group sort
//                          codes" GRPSORTFR to GRPSORTTO when SWSORTCODE is 1
//   by company (SORTBY 3) only: "Company group" COYGROUP when SWCOYGRP is
//                          1, else "Companies" COYFROM to COYTO
//   one line per segment the company has (SEGnID not blank), labelled with
//                          SEGnDESC (else "Segment n"): SEGnFROM to SEGnTO
// A range is rangeText's. A line whose value is empty is left out.
std::vector<std::pair<std::string, std::string>> optionLines(
    const std::map<std::string, std::string>& request);

// A range as the block shows it: "All" when it restricts nothing (the
// first bound blank and the last blank or all letters Z, as a request is
// initialised); else "from A to B", "from A" (no last bound) or "up to B"
// (no first bound).
std::string rangeText(const std::string& from, const std::string& to);

// The block's lines for a run without a stored request (made before runs
// kept theirs): from the report's parameters, as the runner gives them.
std::vector<std::pair<std::string, std::string>> parameterOptionLines(
    const std::map<std::string, std::string>& parameters);

}  // namespace host::report

#endif  // HOST_REPORT_OPTIONS_H
