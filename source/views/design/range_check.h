// Whether a from/to range of a data definition or a generation request
// selects anything at all.
//
// Ranges (accounts, account groups, group sort codes, companies, segment
// values) select by text, as the filters compare it: trailing blanks
// trimmed, byte by byte. A range whose start comes after its end selects
// nothing, and the statement printed over it is empty without a word; an
// end left blank is open and never refused.
#ifndef QXDESIGN_RANGE_CHECK_H
#define QXDESIGN_RANGE_CHECK_H

#include <string>
#include <string_view>

namespace qxdesign {

// "" when the range `from` to `to` (as stored, blank-padded) selects
// something; else one sentence naming it by `label` and its two fields:
//   "Invalid input. Account range from 5000 to 1000 (ACCTFROM, ACCTTO)
//    selects nothing: its start comes after its end."
inline std::string RangeFault(std::string_view label, std::string_view fromField,
                              std::string_view toField, std::string_view from,
                              std::string_view to) {
  const auto trim = [](std::string_view s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.remove_suffix(1);
    return s;
  };
  from = trim(from);
  to = trim(to);
  if (from.empty() || to.empty() || from <= to) return "";
  return "Invalid input. " + std::string(label) + " range from " + std::string(from) + " to " +
         std::string(to) + " (" + std::string(fromField) + ", " + std::string(toField) +
         ") selects nothing: its start comes after its end.";
}

}  // namespace qxdesign

#endif  // QXDESIGN_RANGE_CHECK_H
