/*
 * Checks evaluateFormula's operator precedence, and that malformed text and division by zero fail
 * with a reason, leaving the result untouched.
 */
#include "formula.h"

#include <gtest/gtest.h>

namespace {

TEST(Formula, EvaluatesArithmeticWithPrecedence) {
  double v = 0;
  std::string err;
  ASSERT_TRUE(qxgen::evaluateFormula("(1200.50 - 200.25) * 2 + 10 / 4", &v, &err)) << err;
  // 1000.25 × 2 is 2000.5, plus 10 / 4 = 2.5.
  EXPECT_DOUBLE_EQ(v, 2003.0);
}

TEST(Formula, RejectsMalformedTextAndDivisionByZero) {
  double v = 7;
  std::string err;
  EXPECT_FALSE(qxgen::evaluateFormula("(1 + ", &v, &err));
  EXPECT_FALSE(err.empty());
  err.clear();
  EXPECT_FALSE(qxgen::evaluateFormula("5 / 0", &v, &err));
  EXPECT_FALSE(err.empty());
  EXPECT_EQ(v, 7);
}

}  // namespace
