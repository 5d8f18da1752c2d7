// The check of a row's selection criteria (SELCRIT) and of the account
// filter built from its selections (FILTER): the text is handed to the
// account view as a browse filter, and when the host's filter engine
// refuses it, its message is replaced by the view's own.
//
// The view's messages are those of design/selcrit_messages.h, which a run
// uses too. rowdCheckSelCrit itself is declared in row_checks.h.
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
