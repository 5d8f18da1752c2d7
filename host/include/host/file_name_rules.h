// The text variables a report set's file names take: the set's FILENAME
// (QX0020) and each report specification's (QX0190), which the report-set
// runner expands into the names of the files it delivers.
//
// They live here once. The runner replaces these variables and nothing
// else; the views refuse a typed FILENAME that names a variable it does
// not know (its field check posts "Invalid input. " and the rule's
// words), so the integrity check names a stored one in the line of its
// record (host/stored_record.h), and the runner, which lets the views
// verify the records it names files by, stops there before the first
// report. A name such as "$MONTH" or "$year" was kept in the file name as
// written.
#ifndef HOST_FILE_NAME_RULES_H
#define HOST_FILE_NAME_RULES_H

#include <string>
#include <vector>

namespace host {

// The variables of a file name pattern, in the order they are replaced:
// $ORGID (the company), $REPORT (the report specification, or the set for
// the set's own name), $YEAR and $PERIOD (the fiscal year and period
// reported).
const std::vector<std::string>& fileNameVariables();

// What is wrong with file name pattern `pattern`: its first "$" followed
// by a letter or "_" that starts none of fileNameVariables ('FILENAME
// "$ORGID_$MONTH" names the variable $MONTH, which a file name does not
// take (it takes $ORGID, $REPORT, $YEAR and $PERIOD)'); "" when there is
// none. The variable is the "$" and the letters, digits and "_" after it;
// the comparison is exact, as the replacement's is ("$year" is none). A
// "$" followed by anything else ("$(id)", "cost$") is a character of the
// name. The pattern is shown as a message echoes a value
// (host/value_text.h), around the variable.
std::string fileNameVariableFault(const std::string& pattern);

}  // namespace host

#endif  // HOST_FILE_NAME_RULES_H
