// Where a formula ends among its fields: the words that tell a formula
// filling a field to its end, for rows (three fields of 250) and columns
// (four of 250 and one of 24).
#include "design/formula_fit.h"

#include <gtest/gtest.h>

#include <string>

namespace qxdesign {
namespace {

TEST(FormulaFit, AFormulaEndingAtAFieldsEndIsToldTooLongForThatField) {
  const std::string cut = ", where a longer formula is cut";
  const struct {
    FormulaOwner owner;
    size_t length;
    std::string words;
  } cases[] = {
      {FormulaOwner::kRow, 250,
       "too long: it fills FORMULA1 to the last of its 250 characters" + cut},
      {FormulaOwner::kRow, 500,
       "too long: it fills FORMULA2 to the last of its 250 characters" + cut},
      {FormulaOwner::kRow, 750,
       "too long: it fills FORMULA1 to FORMULA3 to the last of their 750 characters" + cut},
      {FormulaOwner::kRow, 0, ""},
      {FormulaOwner::kRow, 249, ""},
      {FormulaOwner::kRow, 251, ""},
      {FormulaOwner::kRow, 1000, ""},
      {FormulaOwner::kColumn, 250,
       "too long: it fills FORMULA1 to the last of its 250 characters" + cut},
      {FormulaOwner::kColumn, 1000,
       "too long: it fills FORMULA4 to the last of its 250 characters" + cut},
      {FormulaOwner::kColumn, 1024,
       "too long: it fills FORMULA1 to FORMULA5 to the last of their 1024 characters" + cut},
      {FormulaOwner::kColumn, 750,
       "too long: it fills FORMULA3 to the last of its 250 characters" + cut},
      {FormulaOwner::kColumn, 1023, ""},
      {FormulaOwner::kColumn, 24, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    EXPECT_EQ(FormulaFillsItsField(c.owner, c.length), c.words);
  }
}

}  // namespace
}  // namespace qxdesign
