// The variables of file name patterns (host/file_name_rules.h).
#include "host/file_name_rules.h"

#include <cctype>
#include <string>
#include <vector>

#include "host/value_text.h"

namespace host {
namespace {

// A name starts with an ASCII letter or underscore and goes on with those or digits. The unsigned
// char cast keeps bytes above 127 from reaching isalpha as negative values.
bool NameStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0 || c == '_'; }
bool NameChar(char c) { return NameStart(c) || std::isdigit(static_cast<unsigned char>(c)) != 0; }

}  // namespace

const std::vector<std::string>& fileNameVariables() {
  static const std::vector<std::string> kVariables = {"$ORGID", "$REPORT", "$YEAR", "$PERIOD"};
  return kVariables;
}

std::string fileNameVariableFault(const std::string& pattern) {
  for (size_t at = pattern.find('$'); at != std::string::npos; at = pattern.find('$', at + 1)) {
    // A '$' that ends the pattern, or comes before a character that cannot start a name, is plain
    // text, so "cost$" and "$1" pass.
    if (at + 1 >= pattern.size() || !NameStart(pattern[at + 1])) continue;
    bool known = false;
    // Known means a prefix match. At "$REPORTS" the "$REPORT" matches, so the trailing "S" is text
    // and the pattern passes.
    for (const std::string& v : fileNameVariables())
      known = known || pattern.compare(at, v.size(), v) == 0;
    if (known) continue;
    size_t end = at + 1;
    while (end < pattern.size() && NameChar(pattern[end])) ++end;
    std::string takes;
    const std::vector<std::string>& all = fileNameVariables();
    // The join yields "$ORGID, $REPORT, $YEAR and $PERIOD".
    for (size_t i = 0; i < all.size(); ++i)
      takes += (i == 0 ? "" : i + 1 == all.size() ? " and " : ", ") + all[i];
    // Only the first unknown variable is reported, e.g. "$Org" in "$ORGID-$Org-$FOO".
    return "FILENAME \"" + shownAround(pattern, at) + "\" names the variable " +
           pattern.substr(at, end - at) + ", which a file name does not take (it takes " + takes +
           ")";
  }
  return "";
}

}  // namespace host
