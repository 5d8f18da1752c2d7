// The rules of report file names, their variables and destination
// folders (host/file_rules.h).
#include "host/file_rules.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "host/value_text.h"

namespace host {
namespace {

// Third argument given to shownAt for folder refusals; file name refusals use shownAt's default.
constexpr size_t kFolderShown = 80;

// True for empty or all-space text; a tab or other whitespace counts as content.
bool Blank(const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; }

bool NameStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0 || c == '_'; }
bool NameChar(char c) { return NameStart(c) || std::isdigit(static_cast<unsigned char>(c)) != 0; }

}  // namespace

const std::vector<std::string>& fileNameVariables() {
  static const std::vector<std::string> kVariables = {"$ORGID", "$REPORT", "$YEAR", "$PERIOD"};
  return kVariables;
}

std::string fileNameVariableFault(const std::string& pattern) {
  for (size_t at = pattern.find('$'); at != std::string::npos; at = pattern.find('$', at + 1)) {
    if (at + 1 >= pattern.size() || !NameStart(pattern[at + 1])) continue;
    bool known = false;
    for (const std::string& v : fileNameVariables())
      known = known || pattern.compare(at, v.size(), v) == 0;
    if (known) continue;
    size_t end = at + 1;
    while (end < pattern.size() && NameChar(pattern[end])) ++end;
    std::string takes;
    const std::vector<std::string>& all = fileNameVariables();
    for (size_t i = 0; i < all.size(); ++i)
      takes += (i == 0 ? "" : i + 1 == all.size() ? " and " : ", ") + all[i];
    return "FILENAME \"" + shownAround(pattern, at) + "\" names the variable " +
           pattern.substr(at, end - at) + ", which a file name does not take (it takes " + takes +
           ")";
  }
  return "";
}

std::string plainFileNameFault(const std::string& name) {
  // Each refusal shows the name around the byte it is about (shownValue
  // finds a control character or a byte that is no UTF-8 by itself).
  auto refuse = [&](const std::string& rule, size_t at = 0) {
    const std::string shown = shownAt(name, at);
    return "\"" + shown + "\" is no plain file name: " + rule;
  };
  // Empty is refused first, which makes reading name[0] further down safe.
  if (name.empty()) return refuse("it is empty");
  // The limit counts bytes, so 128 two-byte UTF-8 characters (256 bytes) are refused.
  if (name.size() > 255) return refuse("it is longer than 255 bytes");
  if (!utf8Valid(name)) return refuse("it is not UTF-8 text");
  // The separator's position goes to refuse so the name is shown around it. This check comes
  // before the ".." check, so "../x" is refused for its '/' at position 2.
  const size_t separator = name.find_first_of("/\\");
  if (separator != std::string::npos) return refuse("it holds a path separator", separator);
  if (hasControlCharacter(name)) return refuse("it holds a control character");
  // ".." anywhere is refused, not only as a whole name, so "a..b" fails too.
  const size_t dots = name.find("..");
  if (dots != std::string::npos) return refuse("it holds \"..\"", dots);
  if (name[0] == '-' || name[0] == '.') return refuse("it starts with '-' or '.'");
  return "";
}

std::string fileNamePatternFault(const std::string& pattern) {
  // An all-space pattern passes at once, before any variable or name rule.
  if (Blank(pattern)) return "";
  // Variables are checked on the raw pattern; the test table shows known ones then passing the
  // plain-name checks.
  if (std::string fault = fileNameVariableFault(pattern); !fault.empty()) return fault;
  std::string name = pattern;
  while (!name.empty() && name.back() == ' ') name.pop_back();
  const std::string fault = plainFileNameFault(name);
  return fault.empty() ? fault : "file name " + fault;
}

std::string destinationFolderFault(const std::string& folder) {
  // Each refusal shows the folder around the byte it is about, so that a
  // long folder never hides it.
  auto refuse = [&](const std::string& rule, size_t at = 0) {
    const std::string shown = shownAt(folder, at, kFolderShown);
    return "destination folder \"" + shown + "\" " + rule;
  };
  if (folder.empty()) return refuse("is blank");
  // This runs before the '/' test so "C:\Reports" gets the drive message rather than "not
  // absolute"; size() > 1 guards folder[1].
  if (folder.size() > 1 && folder[1] == ':')
    return refuse("is a drive path; give a folder of this system such as /srv/statements");
  // folder[0] is safe because the empty case returned above.
  if (folder[0] != '/') return refuse("is not absolute (it must start with '/')");
  if (!utf8Valid(folder)) return refuse("is not UTF-8 text");
  if (hasControlCharacter(folder)) return refuse("holds a control character");
  // from may equal size() so the last component is checked. For "/srv/../etc" the parts are "",
  // "srv" and "..", which is refused at position 5.
  for (size_t from = 0; from <= folder.size();) {
    // min turns npos into size(), ending the last part at the string's end; the loop stops once
    // from reaches size() + 1.
    const size_t end = std::min(folder.find('/', from), folder.size());
    const std::string part = folder.substr(from, end - from);
    if (part == "." || part == "..") return refuse("holds a \".\" or \"..\" component", from);
    from = end + 1;
  }
  return "";
}

std::string folderPatternFault(const std::string& pattern) {
  if (Blank(pattern)) return "";
  std::string folder = pattern;
  while (!folder.empty() && folder.back() == ' ') folder.pop_back();
  return destinationFolderFault(folder);
}

}  // namespace host
