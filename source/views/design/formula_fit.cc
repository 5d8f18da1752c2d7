// Where a formula ends among its fields (formula_fit.h).
#include "design/formula_fit.h"

#include <string_view>

#include "design/cold_fields.h"
#include "design/rowd_fields.h"

namespace qxdesign {
namespace {

// The field's name without its trailing blanks.
std::string_view NameOf(const host::FieldEntry& e) {
  size_t n = sizeof e.name;
  while (n > 0 && e.name[n - 1] == ' ') --n;
  return std::string_view(e.name, n);
}

// "FORMULA" and a number: one of the fields a formula is laid in.
bool IsFormulaPiece(const host::FieldEntry& e) {
  const std::string_view name = NameOf(e);
  constexpr std::string_view kPrefix = "FORMULA";
  return name.size() > kPrefix.size() && name.substr(0, kPrefix.size()) == kPrefix &&
         name.find_first_not_of("0123456789", kPrefix.size()) == std::string_view::npos;
}

// The words for the stored table `entries` of the owner's view: its
// formula fields in record order (they lie back to back).
template <typename Entries>
std::string Fills(const Entries& entries, size_t length) {
  if (length == 0) return "";
  size_t end = 0;
  std::string_view first, last;
  std::string words;
  for (const host::FieldEntry& e : entries) {
    if (!IsFormulaPiece(e)) continue;
    if (first.empty()) first = NameOf(e);
    last = NameOf(e);
    end += e.wLength;
    if (end == length)
      words = "too long: it fills " + std::string(last) + " to the last of its " +
              std::to_string(e.wLength) + " characters, where a longer formula is cut";
  }
  if (length != end) return words;
  return "too long: it fills " + std::string(first) + " to " + std::string(last) +
         " to the last of their " + std::to_string(end) +
         " characters, where a longer formula is cut";
}

}  // namespace

std::string FormulaFillsItsField(FormulaOwner owner, size_t length) {
  return owner == FormulaOwner::kRow ? Fills(rowd::kStoredEntries, length)
                                     : Fills(cold::kStoredEntries, length);
}

}  // namespace qxdesign
