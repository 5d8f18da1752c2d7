// The "Report options" block's lines (options.h).
#include "options.h"

#include <cstdio>

namespace host::report {
namespace {

// Returns an empty string for a key the map lacks, so a missing request field reads like a blank
// one, and its line can later be dropped.
std::string Get(const std::map<std::string, std::string>& m, const std::string& k) {
  const auto it = m.find(k);
  return it == m.end() ? std::string() : it->second;
}

// True for an empty string or one made only of spaces. Only the space character counts as blank
// here.
bool Blank(const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; }

// An empty string is not "all Z". In rangeText the empty case is already covered by Blank.
bool AllZ(const std::string& s) {
  return !s.empty() && s.find_first_not_of('Z') == std::string::npos;
}

// Turns the SORTBY code into the label shown. Any code other than "0" to "3" gives "", and
// optionLines then drops the "Sorted by" line.
std::string SortedBy(const std::map<std::string, std::string>& r) {
  const std::string sortBy = Get(r, "SORTBY");
  if (sortBy == "0") return "Account No.";
  if (sortBy == "1") {
    const std::string seg = Get(r, "SORTBYSEG");
    // Formats each segment number 1 to 10 as six digits and compares it with SORTBYSEG. For
    // example, "000002" matches n = 2 and returns SEG2DESC. An unpadded "2" matches none and falls
    // through to SEG1DESC.
    for (int n = 1; n <= 10; ++n) {
      char want[16];
      std::snprintf(want, sizeof want, "%06d", n);
      // If that segment's description is empty, the label is empty and the line is dropped.
      if (seg == want) return Get(r, "SEG" + std::to_string(n) + "DESC");
    }
    return Get(r, "SEG1DESC");
  }
  // Only "0" gives "Account Group". Any other SWSORTCODE, including a missing one, gives "Account
  // Sorted Group".
  if (sortBy == "2") return Get(r, "SWSORTCODE") == "0" ? "Account Group" : "Account Sorted Group";
  if (sortBy == "3") return "Company";
  return "";
}

}  // namespace

// The first bound counts when it is not blank. The last counts when it is neither blank nor all Z.
// Traces: ("", "ZZ") gives "All", ("A", "ZZ") gives "from A", and ("", "ZA") gives "up to ZA". A
// first bound of Zs is still shown.
std::string rangeText(const std::string& from, const std::string& to) {
  const bool first = !Blank(from);
  const bool last = !Blank(to) && !AllZ(to);
  if (!first && !last) return "All";
  if (!last) return "from " + from;
  if (!first) return "up to " + to;
  return "from " + from + " to " + to;
}

std::vector<std::pair<std::string, std::string>> optionLines(
    const std::map<std::string, std::string>& r) {
  auto get = [&](const std::string& k) { return Get(r, k); };
  // Rows are built in display order, and blank values are filtered at the end. The period is
  // appended with " / " only when FISCPER is not empty, so year Y and period P give "Y / P".
  std::vector<std::pair<std::string, std::string>> rows = {
      {"Report", get("REPTDEFID")},
      {"Fiscal year / period",
       get("FISCYR") + (get("FISCPER").empty() ? "" : " / " + get("FISCPER"))},
      {"Currency", get("CURNCODE")},
      {"Sorted by", SortedBy(r)},
      {"Accounts", rangeText(get("ACCTFROM"), get("ACCTTO"))},
  };
  // Exactly one group line is added: sort-code ranges only when SWSORTCODE is "1", otherwise group
  // ranges.
  if (get("SWSORTCODE") == "1")
    rows.emplace_back("Account group sort codes", rangeText(get("GRPSORTFR"), get("GRPSORTTO")));
  else rows.emplace_back("Account groups", rangeText(get("GROUPFROM"), get("GROUPTO")));
  // Company lines appear only when sorting by company, and they sit after the group line and
  // before the segments.
  if (get("SORTBY") == "3") {
    if (get("SWCOYGRP") == "1") rows.emplace_back("Company group", get("COYGROUP"));
    else rows.emplace_back("Companies", rangeText(get("COYFROM"), get("COYTO")));
  }
  for (int n = 1; n <= 10; ++n) {
    const std::string k = "SEG" + std::to_string(n);
    // A segment with a blank ID is skipped, even if its bounds are set.
    if (Blank(get(k + "ID"))) continue;
    const std::string desc = get(k + "DESC");
    rows.emplace_back(Blank(desc) ? "Segment " + std::to_string(n) : desc,
                      rangeText(get(k + "FROM"), get(k + "TO")));
  }
  // Drops rows whose value is empty or all spaces, such as an unknown sort code or an empty
  // currency.
  std::vector<std::pair<std::string, std::string>> out;
  for (auto& row : rows)
    if (!Blank(row.second)) out.push_back(std::move(row));
  return out;
}

// No rangeText here. Bounds are joined with " to " as they come, with no "All" and no Z test.
std::vector<std::pair<std::string, std::string>> parameterOptionLines(
    const std::map<std::string, std::string>& p) {
  auto get = [&](const char* k) { return Get(p, k); };
  std::vector<std::pair<std::string, std::string>> rows = {
      {"Report", get("STATEMENT")},
      {"Fiscal year / period",
       get("FISCYR") + (get("FISCPER").empty() ? "" : " / " + get("FISCPER"))},
      {"Currency", get("PRESCURR")},
      {"Sorted by", get("SORTBY")},
      {"Accounts", get("ACCTFROM") + (get("ACCTTO").empty() ? "" : " to " + get("ACCTTO"))},
      {"Account groups",
       get("GROUPFROM") + (get("GROUPTO").empty() ? "" : " to " + get("GROUPTO"))},
      {"Company group", get("COYGROUP")},
      {"Companies", get("COYFROM") + (get("COYTO").empty() ? "" : " to " + get("COYTO"))},
  };
  // A segment is listed when either bound has text. Both bounds are always joined, so a from "100"
  // with an empty to gives "100 to ".
  for (int n = 1; n <= 10; ++n) {
    const std::string k = std::to_string(n);
    const std::string from = get(("SEG" + k + "FROM").c_str()),
                      to = get(("SEG" + k + "TO").c_str());
    if (from.empty() && to.empty()) continue;
    std::string name = get(("SEG" + k + "DESC").c_str());
    rows.emplace_back(name.empty() ? "Segment " + k : name, from + " to " + to);
  }
  std::vector<std::pair<std::string, std::string>> out;
  for (auto& row : rows)
    if (!row.second.empty() && row.second != " to ") out.push_back(std::move(row));
  return out;
}

}  // namespace host::report
