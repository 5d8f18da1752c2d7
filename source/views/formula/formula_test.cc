/*
 * Tests qxgen's formulas in both forms: evaluateFormula for texts without placeholders, and
 * Formula::compile with placeholders bound as variables that are set per line before each
 * evaluate. Cases cover precedence, the language's operators and constants, refusals that give a
 * reason and leave the result untouched, case-sensitive placeholders, long texts, and independence
 * from the process locale.
 */
#include "formula.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <string>
#include <vector>

namespace {

TEST(Formula, EvaluatesArithmeticWithPrecedence) {
  double v = 0;
  std::string err;
  // 1000.25 * 2 is 2000.5, and 10 / 4 = 2.5 binds before the addition, giving 2003.
  ASSERT_TRUE(qxgen::evaluateFormula("(1200.50 - 200.25) * 2 + 10 / 4", &v, &err)) << err;
  EXPECT_DOUBLE_EQ(v, 2003.0);
}

TEST(Formula, RejectsMalformedTextAndDivisionByZero) {
  // Starting at 7 lets the last check show that neither failure, at compile or at evaluation,
  // writes *result.
  double v = 7;
  std::string err;
  EXPECT_FALSE(qxgen::evaluateFormula("(1 + ", &v, &err));
  EXPECT_FALSE(err.empty());
  err.clear();
  EXPECT_FALSE(qxgen::evaluateFormula("5 / 0", &v, &err));
  EXPECT_FALSE(err.empty());
  EXPECT_EQ(v, 7);
}

// Texts without placeholders: the language as users may have typed it.
TEST(Formula, TextsWithoutPlaceholders) {
  struct Case {
    const char* text;
    double expected;
  };
  const Case cases[] = {
      {"pi", M_PI},
      {"PI * 2", 2 * M_PI},
      {"2 pi", 2 * M_PI},  // implicit multiplication
      {"1 + epsilon > 1", 1},
      {"1 / inf", 0},
      {"-inf < 0", 1},
      {"100.000--50.000", 150},
      {"3*-2", -6},
      {"-5.000^2", -25},  // a bare literal: the sign binds after ^
      {"(-5.000)^2", 25},
      {"2^3^2", 512},
      {"7 % 3", 1},
      {"abs(-2) + round(2.5) + floor(2.5)", 7},
      {"if(1 > 0, 5, 6)", 5},
      {"1 <> 2", 1},
      {".5 + 5. + 1e3", 1005.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    double v = -1;
    std::string err;
    ASSERT_TRUE(qxgen::evaluateFormula(c.text, &v, &err)) << err;
    EXPECT_NEAR(v, c.expected, 1e-12);
  }
}

TEST(Formula, RefusedTextsGiveAReason) {
  // Blank texts fail before parsing; "(1+2", the comma and the undefined name COLA fail to
  // compile; "inf", 0/0 and sqrt(-1) compile but give no finite result.
  const char* texts[] = {"", "   ", "(1+2", "1,000.5", "COLA + 1", "inf", "0/0", "sqrt(-1)"};
  for (const char* t : texts) {
    SCOPED_TRACE(t);
    double v = 42;
    std::string err;
    EXPECT_FALSE(qxgen::evaluateFormula(t, &v, &err));
    EXPECT_FALSE(err.empty());
    EXPECT_EQ(v, 42);
  }
}

// One compiled formula per column, its placeholders set per line.
TEST(Formula, PlaceholdersAreVariablesOfOneCompiledFormula) {
  struct Line {
    double a, b;
    bool finite;
    double expected;
  };
  struct Case {
    const char* text;
    std::vector<Line> lines;
  };
  const Case cases[] = {
      {"{COLA}^2", {{-5, 0, true, 25}, {3, 0, true, 9}}},
      {"2 - {COLA}", {{-200, 0, true, 202}}},
      {"{COLB}--{COLA}", {{-200, 1500, true, 1300}}},
      {"-{COLA}^2", {{-5, 0, true, -25}}},
      {"{COLA}{COLB}", {{-2, 3, true, -6}}},  // adjacent: a product
      {"{COLA} / {COLB} * 100", {{40, 200, true, 20}, {40, 0, false, 0}, {0, 0, false, 0}}},
      {"({COLB} - {COLA}) / {COLA} * 100", {{-200, 1500, true, -850}}},
      {"{COLA} + {COLA} + {COLAB}", {{1.5, 0, true, 3.5}}},  // {COLAB} set below
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string err;
    auto f = qxgen::Formula::compile(c.text, {"{COLA}", "{COLB}", "{COLAB}"}, &err);
    ASSERT_TRUE(f) << err;
    ASSERT_EQ(f->size(), 3u);
    // Variable 2 ({COLAB}) is set once and keeps 0.5 across every line, so the last case is 1.5 +
    // 1.5 + 0.5 = 3.5.
    f->set(2, 0.5);
    for (const Line& line : c.lines) {
      SCOPED_TRACE(line.a);
      f->set(0, line.a);
      f->set(1, line.b);
      double v = 99;
      // With B = 0, 40 / 0 is infinite and 0 / 0 is not a number, so evaluate answers false and
      // sets v to 0, which the expected 0 checks.
      EXPECT_EQ(f->evaluate(&v), line.finite);
      EXPECT_DOUBLE_EQ(v, line.expected);
    }
  }
}

TEST(Formula, UndefinedPlaceholderOrEmptyFormulaDoesNotCompile) {
  struct Case {
    const char* text;
    std::vector<std::string> placeholders;
  };
  const Case cases[] = {
      {"{COLZ} * 2", {"{COLA}"}}, {"{COLa} * 2", {"{COLA}"}},  // placeholders are case-sensitive
      {"", {"{COLA}"}},           {"  ", {}},
      {"{COLA} +", {"{COLA}"}},   {"{COLA}", {""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string err;
    // An unknown or differently cased placeholder stays as text the parser cannot resolve; an
    // empty placeholder is refused before parsing.
    EXPECT_FALSE(qxgen::Formula::compile(c.text, c.placeholders, &err));
    EXPECT_FALSE(err.empty());
  }
}

// A formula far longer than any fixed buffer: 400 terms of one placeholder.
TEST(Formula, LongFormulaHasNoLengthLimit) {
  std::string text = "{ROWR100}";
  // 400 terms of -1.25 sum to -500, the value checked below.
  for (int i = 1; i < 400; ++i) text += " + {ROWR100}";
  ASSERT_GT(text.size(), 4000u);
  std::string err;
  auto f = qxgen::Formula::compile(text, {"{ROWR100}"}, &err);
  ASSERT_TRUE(f) << err;
  f->set(0, -1.25);
  double v = 0;
  ASSERT_TRUE(f->evaluate(&v));
  EXPECT_DOUBLE_EQ(v, -500.0);
}

// Numbers keep the C form whatever locale the process has set: under a
// locale with a decimal comma, "1.5" is still one and a half and a comma
// still separates nothing.
TEST(Formula, ProcessLocaleWithDecimalCommaChangesNothing) {
  // Every assertion waits until the locale is restored, because a failed ASSERT returns from the
  // test and would leave the decimal comma set for later tests.
  const std::string saved = std::setlocale(LC_ALL, nullptr);
  if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) {
    GTEST_SKIP() << "locale de_DE.UTF-8 is not installed (scripts/setup.sh generates it)";
  }
  ASSERT_STREQ(std::localeconv()->decimal_point, ",");
  double v = 0;
  std::string err;
  const bool ok = qxgen::evaluateFormula("1.5 * 2 + 0.25", &v, &err);
  double w = 7;
  // A comma is no decimal separator here, so the text is refused and w keeps 7.
  const bool comma = qxgen::evaluateFormula("1,5 * 2", &w, &err);
  std::string err2;
  auto f = qxgen::Formula::compile("{COLA} / 4", {"{COLA}"}, &err2);
  double x = 0;
  if (f) {
    f->set(0, 10);
    f->evaluate(&x);
  }
  std::setlocale(LC_ALL, saved.c_str());
  EXPECT_TRUE(ok);
  EXPECT_DOUBLE_EQ(v, 3.25);
  EXPECT_FALSE(comma);
  EXPECT_EQ(w, 7);
  ASSERT_TRUE(f) << err2;
  EXPECT_DOUBLE_EQ(x, 2.5);
}

}  // namespace
