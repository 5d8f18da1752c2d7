// Values typed by a user, written as constants of the host filter
// language.
//
// A design view builds filter texts from the values of its records (an
// account range of a row, a segment value of a column). Each value reaches
// the filter only through these two functions, so that a double quote, a
// wildcard or a blank inside it is taken literally and can never change
// which records the filter selects: a text constant doubles every double
// quote inside it; a prefix pattern also escapes '%', '_' and '\' with
// '\' before its closing '%'. Texts without such characters come out
// as they were typed, in quotes.
//
// Pure functions: no host calls.
#ifndef TEMPLATE_FILTER_TEXT_H
#define TEMPLATE_FILTER_TEXT_H

#include <string>
#include <string_view>

namespace tmpl {

// The text constant holding `value` exactly: "value".
std::string FilterQuote(std::string_view value);

// The LIKE pattern constant matching every text that starts with
// `prefix`: "prefix%".
std::string FilterPrefixPattern(std::string_view prefix);

}  // namespace tmpl

#endif  // TEMPLATE_FILTER_TEXT_H
