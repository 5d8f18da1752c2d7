// The text variables of file names, folders and e-mails (variables.cc),
// and the checks that keep an expanded name one file name and a folder
// where it was meant to be.
#ifndef KLV_RUNNER_VARIABLES_H
#define KLV_RUNNER_VARIABLES_H

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace runner {

// A list of variable rules: each variable and its value, applied in order.
using VariableRules = std::vector<std::pair<std::string, std::string>>;

// Applies `rules` in order to `text`: each rule replaces every occurrence
// of its variable, scanning the whole text from the start, exactly and
// case-sensitively; a later rule sees the values the earlier ones put in
// (a value holding "$USER_NAME" is expanded again by that rule when it
// comes later). No escape for "$".
std::string replaceVariables(const std::string& text, const VariableRules& rules);

// The file-name variables (host::fileNameVariables): $ORGID, $REPORT,
// $YEAR, $PERIOD, in that order.
VariableRules fileNameRules(const std::string& orgId, const std::string& report,
                            const std::string& year, const std::string& period);

// The report group's default file name pattern.
inline constexpr char kDefaultFileName[] = "$ORGID_$REPORT_$YEAR_$PERIOD";

// The e-mail variables in their order: the variable and where its value
// comes from (view and field; an empty view for a fixed text in `field`).
struct EmailVariable {
  const char* variable;
  const char* view;
  const char* field;
};
const std::vector<EmailVariable>& emailVariables();

// True when `name` is one plain file name (host/file_rules.h
// plainFileNameFault, the rule the views hold a FILENAME pattern to).
// Otherwise false with *why saying which rule, the name shown with its
// controls escaped (shownValue).
bool plainFileName(const std::string& name, std::string* why);

// Expands a file name pattern (a blank one is the default pattern) and
// checks the result with plainFileName. A pattern naming a variable a file
// name does not take is refused first (host::fileNameVariableFault). True
// and *name set, or false and *why the refusal naming the pattern.
bool expandFileName(const std::string& pattern, const VariableRules& rules, std::string* name,
                    std::string* why);

// Expands a destination folder. The folder must be one
// host::destinationFolderFault takes (absolute, a POSIX path: "C:\\..." is
// refused, no "." or ".." component: the rule the set's view holds PRINTDIR
// to), and the values put in by the variables may add no '/' and no ".."
// (the expanded folder has as many separators as its pattern). True and *folder set (lexically
// normal, no trailing '/'), or false and *why.
bool expandFolder(const std::string& pattern, const VariableRules& rules,
                  std::filesystem::path* folder, std::string* why);

}  // namespace runner

#endif  // KLV_RUNNER_VARIABLES_H
