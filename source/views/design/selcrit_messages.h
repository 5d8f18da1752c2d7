// The row view's own words for a selection criterion (or account filter)
// the host's filter engine refuses, shared by the row view, which checks a
// row's criteria as they are typed, and by a run, which applies them.
//
// The host's filter message carries a fixed 31-character prefix followed
// by the engine's phrase ("Incorrect constant", "Invalid parentheses",
// "Invalid operator", "Unbalanced parentheses", "Field not found",
// "Invalid boolean"); the 15 characters from position 31 pick the view's
// message.
#ifndef DESIGN_SELCRIT_MESSAGES_H
#define DESIGN_SELCRIT_MESSAGES_H

#include <cstddef>
#include <string>

namespace qxdesign::rowd {

// The most of the host's text a refusal passes on when no phrase matches.
inline constexpr size_t kSelCritHostTextMax = 250;

// The view's message for the host filter message `hostText`, or nullptr
// when its 15 characters from position 31 name none of the six phrases
// (the host's own text is then passed on).
const char* SelCritMessage(const std::string& hostText);

// The words of a refusal in the view's message for `hostText`, followed on
// a line of its own by what the host's report says was wrong, when it says
// (a constant that does not fit its field: "The constant "..." does not fit
// field ACCTID, which takes at most 45 characters."); the host's text cut
// at kSelCritHostTextMax characters when no phrase matches.
std::string SelCritWords(const std::string& hostText);

}  // namespace qxdesign::rowd

#endif  // DESIGN_SELCRIT_MESSAGES_H
