// QX0121 through the runtime: the joined selection criteria and formula
// follow their pieces both ways.
#include "cold_hooks.h"

#include <gtest/gtest.h>

#include <string>

#include "cold_testing.h"
#include "qxcold_view.h"

namespace qxcold {
namespace {

using ColdHooksTest = testing::ColdViewTest;

constexpr int32_t kSelCrit2 = kSelCrit1 + 1;
constexpr int32_t kSelCrit5 = kSelCrit1 + 4;
constexpr int32_t kFormula5 = kFormula1 + 4;

std::string Padded(std::string s, size_t width) {
  s.resize(width, ' ');
  return s;
}

TEST_F(ColdHooksTest, JoinedFieldsFollowTheirPiecesBothWays) {
  auto get = [&](int32_t field, size_t width) {
    std::string out(width, '?');
    EXPECT_EQ(host::viewGet(rvh_, view_, field, out.data(), static_cast<int32_t>(width)), 0);
    return out;
  };
  auto put = [&](int32_t field, const std::string& value) {
    return host::viewPut(rvh_, view_, field, value.data(), static_cast<int32_t>(value.size()),
                         false);
  };
  // A new record: both joined fields blank.
  EXPECT_EQ(get(kSelCrit, 1024), std::string(1024, ' '));
  EXPECT_EQ(get(kFormula, 1024), std::string(1024, ' '));

  // Pieces into the joined field.
  ASSERT_EQ(put(kSelCrit2, "ACCTID = \"1000\""), 0);
  EXPECT_EQ(get(kSelCrit, 1024), Padded(std::string(250, ' ') + "ACCTID = \"1000\"", 1024));

  // The joined field into its pieces: a formula of 1010 characters ends in
  // the fifth piece.
  std::string formula = "{COLA}";
  while (formula.size() < 1010) formula += " + 1";
  formula.resize(1010);
  ASSERT_EQ(put(kFormula, formula), 0);
  EXPECT_EQ(get(kFormula1, 250), formula.substr(0, 250));
  EXPECT_EQ(get(kFormula5, 24), Padded(formula.substr(1000), 24));
  EXPECT_EQ(get(kFormula, 1024), Padded(formula, 1024));

  // A piece put afterwards shows in the joined field; the rest stays.
  ASSERT_EQ(put(kSelCrit5, "X"), 0);
  EXPECT_EQ(get(kSelCrit, 1024).substr(1000), Padded("X", 24));
  EXPECT_EQ(get(kSelCrit, 1024).substr(250, 15), "ACCTID = \"1000\"");

  // A new record clears both again.
  ASSERT_EQ(host::viewInit(rvh_, view_), 0);
  EXPECT_EQ(get(kFormula, 1024), std::string(1024, ' '));
  EXPECT_EQ(get(kSelCrit, 1024), std::string(1024, ' '));
}

}  // namespace
}  // namespace qxcold
