// The row view's words for a refused selection criterion
// (selcrit_messages.h).
#include "design/selcrit_messages.h"

#include <cctype>

#include "host/message.h"

namespace qxdesign::rowd {
namespace {

constexpr size_t kPhraseAt = 31;  // where the host's phrase starts
// Each phrase is compared over exactly these 15 characters, so a longer engine phrase such as
// "Invalid parentheses" matches its first 15, "Invalid parenth".
constexpr size_t kPhraseLength = 15;

const struct {
  const char* phrase;  // 15 characters
  const char* message;
} kPhrases[] = {
    {"Incorrect const",
     "Invalid Input. Selection criteria contains an invalid constant.\n"
     "Check that any string constants are correctly enclosed in double quotes."},
    {"Invalid parenth", "Invalid Input. Selection criteria contains invalid parentheses."},
    {"Invalid operato", "Invalid Input. Selection criteria contains invalid operator."},
    {"Unbalanced pare", "Invalid Input. Selection criteria contains unbalanced parenthesis."},
    {"Field not found", "Invalid Input. Selection criteria field not found."},
    {"Invalid boolean", "Invalid Input. Selection criteria contains invalid boolean."},
};

}  // namespace

const char* SelCritMessage(const std::string& hostText) {
  // A text under 46 characters (31 + 15) cannot hold a whole phrase, and below 31 compare would
  // throw, so it gets nullptr.
  if (hostText.size() < kPhraseAt + kPhraseLength) return nullptr;
  for (const auto& p : kPhrases)
    if (hostText.compare(kPhraseAt, kPhraseLength, p.phrase) == 0) return p.message;
  return nullptr;
}

std::string SelCritWords(const std::string& hostText) {
  const char* own = SelCritMessage(hostText);
  // With no phrase matched, the host's own text goes on, cut to 250 characters.
  if (own == nullptr) return hostText.substr(0, kSelCritHostTextMax);
  std::string why = host::msgFilterWhy(hostText);
  // When host::msgFilterWhy finds nothing, the view's message stands alone.
  if (why.empty()) return own;
  // The detail is capitalised and ends with a full stop so it reads as its own sentence.
  why[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(why[0])));
  return std::string(own) + "\n" + why + ".";
}

}  // namespace qxdesign::rowd
