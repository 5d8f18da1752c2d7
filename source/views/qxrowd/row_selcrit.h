// The check of a row's selection criteria (SELCRIT) and of the account
// filter built from its selections (FILTER): the text is handed to the
// account view as a browse filter, and when the host's filter engine
// refuses it, its message is replaced by the view's own.
//
// The host's filter message carries a fixed 31-character prefix followed
// by the engine's phrase ("Incorrect constant", "Invalid parentheses",
// "Invalid operator", "Unbalanced parentheses", "Field not found",
// "Invalid boolean"); the 15 characters from position 31 pick the view's
// message. rowdCheckSelCrit itself is declared in row_checks.h.
#ifndef QXROWD_ROW_SELCRIT_H
#define QXROWD_ROW_SELCRIT_H

#include <string>

namespace qxrowd {

// The view's message for the host filter message `hostText`, or nullptr
// when its 15 characters from position 31 name none of the six phrases
// (the host's own text is then passed on).
const char* rowdSelCritMessage(const std::string& hostText);

}  // namespace qxrowd

#endif  // QXROWD_ROW_SELCRIT_H
