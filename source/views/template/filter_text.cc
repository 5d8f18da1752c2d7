// Values as filter constants (filter_text.h).
#include "filter_text.h"

namespace tmpl {

std::string FilterQuote(std::string_view value) {
  std::string out = "\"";
  for (char c : value) {
    // A quote is doubled so it stays inside the constant: 1"2 becomes "1""2".
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

std::string FilterPrefixPattern(std::string_view prefix) {
  std::string out = "\"";
  for (char c : prefix) {
    // Only the closing % added below stays a wildcard: 50% becomes "50\%%".
    if (c == '%' || c == '_' || c == '\\') out += '\\';
    if (c == '"') out += '"';
    out += c;
  }
  return out + "%\"";
}

}  // namespace tmpl
