// Printed amounts: each rounding, sign style, column type, sign reversal
// and blank zero, from the stored value with three decimals; and the
// spreadsheet format that shows the printed number the same way.
#include "amount.h"

#include <gtest/gtest.h>

namespace {

using host::report::AmountStyle;
using host::report::formatAmountText;
using host::report::PrintedAmount;

TEST(AmountTest, RoundsScalesAndSignsAsPrinted) {
  struct Case {
    const char* stored;
    int type, decimals, rounding, negative;
    bool reverse, blankZero;
    const char* text;
    const char* value;
  } const cases[] = {
      // Currency: the rounding scales and chooses the decimals.
      {"1234567.895", 0, 2, 0, 0, false, false, "1234567.90", "1234567.90"},
      {"1234567.495", 0, 2, 1, 0, false, false, "1234567", "1234567"},
      {"1234567.500", 0, 2, 1, 0, false, false, "1234568", "1234568"},
      {"-1234567.500", 0, 2, 1, 0, false, false, "-1234568", "-1234568"},
      {"1234567.895", 0, 2, 2, 3, false, false, "1,234.57", "1234.57"},
      {"1234500.000", 0, 2, 3, 3, false, false, "1,235", "1235"},
      {"-1234499.999", 0, 2, 3, 3, false, false, "-1,234", "-1234"},
      {"987654321.000", 0, 1, 4, 0, false, false, "987.7", "987.7"},
      {"987654321.000", 0, 1, 5, 0, false, false, "988", "988"},
      {"987654321000.000", 0, 2, 6, 3, false, false, "987.65", "987.65"},
      {"1500000000.000", 0, 2, 7, 0, false, false, "2", "2"},
      // The sign styles.
      {"-1234.000", 0, 0, 0, 0, false, false, "-1234", "-1234"},
      {"-1234.000", 0, 0, 0, 1, false, false, "(1234)", "-1234"},
      {"-1234.000", 0, 0, 0, 2, false, false, "1234-", "-1234"},
      {"-1234.000", 0, 0, 0, 3, false, false, "-1,234", "-1234"},
      {"1234.000", 0, 0, 0, 1, false, false, "1234", "1234"},
      // A negative value that rounds to zero prints as zero, unsigned.
      {"-0.400", 0, 0, 1, 1, false, false, "0", "0"},
      // Reversal before printing; blank zero.
      {"250.000", 0, 0, 1, 1, true, false, "(250)", "-250"},
      {"0.000", 0, 2, 0, 0, false, true, "", "0.00"},
      {"0.004", 0, 2, 0, 0, false, true, "", "0.00"},
      // Percentages and quantities keep their decimals and are never
      // scaled, whatever the rounding.
      {"12.345", 1, 2, 3, 0, false, false, "12.35%", "12.35"},
      {"-12.345", 1, 1, 7, 1, false, false, "(12.3%)", "-12.3"},
      {"1234567.000", 2, 0, 3, 3, false, false, "1,234,567", "1234567"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.stored << " type " << c.type << " rounding " << c.rounding
                                    << " negative " << c.negative);
    AmountStyle s;
    s.columnType = c.type;
    s.decimals = c.decimals;
    s.rounding = c.rounding;
    s.negative = c.negative;
    s.reverse = c.reverse;
    s.blankZero = c.blankZero;
    PrintedAmount a;
    ASSERT_EQ(formatAmountText(c.stored, s, &a), 0);
    EXPECT_EQ(a.text, c.text);
    EXPECT_EQ(a.value, c.value);
  }
}

TEST(AmountTest, SpreadsheetFormatsShowTheSignStyle) {
  AmountStyle s;
  s.negative = 1;
  EXPECT_EQ(host::report::spreadsheetFormat(s, 2), "0.00;(0.00)");
  s.negative = 2;
  EXPECT_EQ(host::report::spreadsheetFormat(s, 0), "0;0-");
  s.negative = 3;
  s.blankZero = true;
  EXPECT_EQ(host::report::spreadsheetFormat(s, 0), "#,##0;-#,##0;");
  s.negative = 0;
  s.blankZero = false;
  s.columnType = 1;
  EXPECT_EQ(host::report::spreadsheetFormat(s, 1), "0.0\"%\";-0.0\"%\"");
}

TEST(AmountTest, BadAmountsAreRefused) {
  PrintedAmount a;
  EXPECT_NE(formatAmountText("12a", AmountStyle{}, &a), 0);
  // Too many digits for a stored amount.
  EXPECT_NE(formatAmountText("12345678901234567890.000", AmountStyle{}, &a), 0);
}

}  // namespace
