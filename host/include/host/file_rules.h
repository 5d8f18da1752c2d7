// The rules of the file names and folders a report set's files are given:
// a report set's and a report specification's FILENAME pattern (QX0020,
// QX0190), its variables included, and a set's destination folder
// PRINTDIR (QX0020).
//
// They live here once. Each view refuses a typed pattern that breaks one
// (its field check posts "Invalid input. " and the rule's words), so the
// integrity check names a stored one in the line of its record
// (host/stored_record.h) and the report-set runner, which lets the views
// verify the set and holds its specifications' patterns to the same rule,
// stops at it before the first report in that line. The runner then holds
// the names and the folder the patterns expand to (their variables
// replaced) to the same rules again, a variable's value being what the
// view could not see.
//
// Each fault shows the value as a message echoes it (host/value_text.h),
// around the character it is about:
//   "x/y" is no plain file name: it holds a path separator
//   destination folder "statements" is not absolute (it must start with '/')
#ifndef HOST_FILE_RULES_H
#define HOST_FILE_RULES_H

#include <string>
#include <vector>

namespace host {

// The variables of a file name pattern, in the order the runner replaces
// them: $ORGID (the company), $REPORT (the report specification, or the
// set for the set's own name), $YEAR and $PERIOD (the fiscal year and
// period reported). The runner replaces these and nothing else.
const std::vector<std::string>& fileNameVariables();

// What is wrong with file name pattern `pattern` by its variables: its
// first "$" followed by a letter or "_" that starts none of
// fileNameVariables ('FILENAME "$ORGID_$MONTH" names the variable $MONTH,
// which a file name does not take (it takes $ORGID, $REPORT, $YEAR and
// $PERIOD)'); "" when there is none. The variable is the "$" and the
// letters, digits and "_" after it; the comparison is exact, as the
// replacement's is ("$year" is none). A "$" followed by anything else
// ("$(id)", "cost$") is a character of the name. The pattern is shown as
// a message echoes a value (host/value_text.h), around the variable. A
// name such as "$MONTH" was kept in the file name as written.
std::string fileNameVariableFault(const std::string& pattern);

// What is wrong with `name` as one plain file name: not empty, at most 255
// bytes of UTF-8, no '/' or '\\', no "..", no NUL or other control
// character (C0, DEL or C1), not starting with '-' or '.'. "" when it is
// one; else '"NAME" is no plain file name: ' and the rule it breaks.
std::string plainFileNameFault(const std::string& name);

// What is wrong with a file name pattern as typed ($ORGID, $REPORT, $YEAR
// and $PERIOD not yet replaced): "" for a blank one (the default pattern)
// and for one that is a plain file name naming only those variables; else
// its fileNameVariableFault, or 'file name ' and its plainFileNameFault
// ('file name "../x" is no plain file name: it holds a path separator').
// The values of the variables add no separator.
std::string fileNamePatternFault(const std::string& pattern);

// What is wrong with `folder` as a destination folder: blank, a drive
// path ("C:\\..."), not absolute, not UTF-8, holding a control character
// or a "." or ".." component. "" when it is none of these; else
// 'destination folder "FOLDER" ' and the rule, the folder shown in at most
// 80 characters around what the rule is about.
std::string destinationFolderFault(const std::string& folder);

// What is wrong with a destination folder pattern as typed: "" for a blank
// one (whether a set needs a folder is its delivery method's rule), else
// destinationFolderFault. The variables' values add no separator, so a
// pattern that is not absolute never expands to an absolute folder.
std::string folderPatternFault(const std::string& pattern);

}  // namespace host

#endif  // HOST_FILE_RULES_H
