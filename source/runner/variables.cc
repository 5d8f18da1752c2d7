// Text variables of file names, folders and e-mails, and the checks that
// keep an expanded name one plain file name and a folder where its pattern
// put it.
#include <algorithm>
#include <string>

#include "host/file_rules.h"
#include "host/value_text.h"
#include "variables.h"

namespace runner {
namespace {

size_t CountSlashes(const std::string& s) { return std::count(s.begin(), s.end(), '/'); }

// Where in `expanded` (the folder pattern `pattern` expanded by `rules`)
// the first separator a variable's value added lies: the first component
// of the pattern that expands to more than one. 0 when none is found that
// way (values that make a variable of the text around them).
size_t AddedSeparator(const std::string& pattern, const VariableRules& rules,
                      const std::string& expanded) {
  size_t at = 0;
  for (size_t from = 0; from <= pattern.size();) {
    const size_t end = std::min(pattern.find('/', from), pattern.size());
    const std::string part = replaceVariables(pattern.substr(from, end - from), rules);
    const size_t slash = part.find('/');
    if (slash != std::string::npos) return at + slash < expanded.size() ? at + slash : 0;
    at += part.size() + 1;
    from = end + 1;
  }
  return 0;
}

}  // namespace

std::string replaceVariables(const std::string& text, const VariableRules& rules) {
  std::string out = text;
  for (const auto& [variable, value] : rules) {
    if (variable.empty()) continue;
    std::string next;
    size_t from = 0;
    for (;;) {
      const size_t at = out.find(variable, from);
      if (at == std::string::npos) break;
      next.append(out, from, at - from);
      next += value;
      from = at + variable.size();
    }
    next.append(out, from, std::string::npos);
    out = std::move(next);
  }
  return out;
}

VariableRules fileNameRules(const std::string& orgId, const std::string& report,
                            const std::string& year, const std::string& period) {
  const std::vector<std::string>& names = host::fileNameVariables();
  return {{names[0], orgId}, {names[1], report}, {names[2], year}, {names[3], period}};
}

const std::vector<EmailVariable>& emailVariables() {
  static const std::vector<EmailVariable> kRules = {
      {"$TYPE", "", "Report Set"},
      {"$CODE", "QX0900", "GROUPID"},
      {"$DESC", "QX0020", "DESC"},
      {"$YEAR", "QX0900", "FISCYR"},
      {"$PERIOD", "QX0900", "FISCPER"},
      {"$USER_ID", "AS0003", "USERID"},
      {"$USER_NAME", "AS0003", "USERNAME"},
      {"$USER_EMAIL1", "AS0003", "EMAIL1"},
      {"$USER_EMAIL2", "AS0003", "EMAIL2"},
      {"$GL_CONTACT", "GL0005", "CONTACT"},
      {"$COMPANY_ORGID", "CS0001", "ORGID"},
      {"$COMPANY_CONAME", "CS0001", "CONAME"},
      {"$COMPANY_TAXNBR", "CS0001", "TAXNBR"},
      {"$COMPANY_BRN", "CS0001", "BRN"},
      {"$COMPANY_LEGALNAME", "CS0001", "LEGALNAME"},
      {"$COMPANY_ADDR01", "CS0001", "ADDR01"},
      {"$COMPANY_ADDR02", "CS0001", "ADDR02"},
      {"$COMPANY_ADDR03", "CS0001", "ADDR03"},
      {"$COMPANY_ADDR04", "CS0001", "ADDR04"},
      {"$COMPANY_CITY", "CS0001", "CITY"},
      {"$COMPANY_STATE", "CS0001", "STATE"},
      {"$COMPANY_POSTAL", "CS0001", "POSTAL"},
      {"$COMPANY_COUNTRY", "CS0001", "COUNTRY"},
      {"$COMPANY_CONTACT", "CS0001", "CONTACT"},
      {"$COMPANY_LOCTYPE", "CS0001", "LOCTYPE"},
      {"$COMPANY_LOCCODE", "CS0001", "LOCCODE"},
      {"$COMPANY_CNTRYCODE", "CS0001", "CNTRYCODE"},
      {"$COMPANY_BRANCH", "CS0001", "BRANCH"},
      {"$COMPANY_HOMECUR", "CS0001", "HOMECUR"},
      {"$COMPANY_RATETYPE", "CS0001", "RATETYPE"},
      {"$COMPANY_EMAILADDR", "CS0001", "EMAILADDR"},
      {"$USER_PHONE", "AS0003", "PHONE"},
      {"$GL_PHONENBR", "GL0005", "PHONENBR"},
      {"$GL_FAX", "GL0005", "FAX"},
      {"$COMPANY_PHONE", "CS0001", "PHONE"},
      {"$COMPANY_FAX", "CS0001", "FAX"},
  };
  return kRules;
}

bool plainFileName(const std::string& name, std::string* why) {
  *why = host::plainFileNameFault(name);
  return why->empty();
}

bool expandFileName(const std::string& pattern, const VariableRules& rules, std::string* name,
                    std::string* why) {
  const bool blank = pattern.find_first_not_of(' ') == std::string::npos;
  // A variable the rules do not replace would stay in the name as written.
  if (const std::string fault = host::fileNameVariableFault(pattern); !fault.empty()) {
    *why = fault;
    return false;
  }
  const std::string expanded = replaceVariables(blank ? kDefaultFileName : pattern, rules);
  if (!plainFileName(expanded, why)) return false;
  *name = expanded;
  return true;
}

bool expandFolder(const std::string& pattern, const VariableRules& rules,
                  std::filesystem::path* folder, std::string* why) {
  const std::string expanded = replaceVariables(pattern, rules);
  *why = host::destinationFolderFault(expanded);
  if (!why->empty()) return false;
  if (CountSlashes(expanded) != CountSlashes(pattern)) {
    // Shown around the separator, so that a long folder never hides it.
    *why = "destination folder \"" +
           host::shownAround(expanded, AddedSeparator(pattern, rules, expanded), 80) +
           "\" gets a path separator from a variable's value";
    return false;
  }
  std::string normal = std::filesystem::path(expanded).lexically_normal().string();
  while (normal.size() > 1 && normal.back() == '/') normal.pop_back();
  *folder = normal;
  return true;
}

}  // namespace runner
