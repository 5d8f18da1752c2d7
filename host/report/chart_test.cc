// The chart's value axis: round steps over the plotted range, taking in
// zero, and the labels of its steps.
#include "chart.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace host::report {
namespace {

// A step is 1, 2 or 5 times a power of ten.
bool Round(double step) {
  const double power = std::pow(10.0, std::floor(std::log10(step) + 1e-9));
  const double m = step / power;
  return std::fabs(m - 1) < 1e-9 || std::fabs(m - 2) < 1e-9 || std::fabs(m - 5) < 1e-9;
}

TEST(ChartAxis, TakesRoundStepsOverTheRange) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    double lo, hi;                // the plotted values' range
    double axisLo, axisHi, step;  // the axis
  } cases[] = {
      {0, 132, 0, 140, 20},  // not 0, 26.4, 52.8 ...
      {0, 36, 0, 40, 5},     // the twelve-period fixture's calculated lines
      {0, 100, 0, 100, 20},  // 10 steps of 10 would be too many
      {0, 80, 0, 80, 10},    // exactly the most steps
      {0, 250, 0, 250, 50},
      {-35, 120, -40, 120, 20},   // both signs, each end a multiple of the step
      {3, 7, 0, 7, 1},            // zero is on the axis
      {-500, -20, -500, 0, 100},  // all below zero
      {0, 1234567, 0, 1400000, 200000},
      {0, 0.03, 0, 0.03, 0.005},  // below one
      {0, 0, 0, 1, 0.2},          // nothing to plot
      {nan, 5, 0, 1, 0.2},        // no number
      {5, -5, 0, 1, 0.2},         // no values: lo above hi
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.lo) + " to " + std::to_string(c.hi));
    const AxisScale a = axisScale(c.lo, c.hi);
    EXPECT_NEAR(a.step, c.step, c.step * 1e-9);
    EXPECT_NEAR(a.lo, c.axisLo, c.step * 1e-9);
    EXPECT_NEAR(a.hi, c.axisHi, c.step * 1e-9);
    EXPECT_EQ(a.steps(), static_cast<int>(std::lround((c.axisHi - c.axisLo) / c.step)));
  }
}

// Over ranges of every size and sign: a round step, ends that are
// multiples of it around the values and zero, at most the most steps, and
// no smaller round step that would do.
TEST(ChartAxis, EveryRangeGetsTheSmallestRoundStepThatCoversIt) {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> mantissa(-1, 1);
  std::uniform_int_distribution<int> exponent(-3, 12);
  for (int i = 0; i < 2000; ++i) {
    double lo = mantissa(random) * std::pow(10.0, exponent(random));
    double hi = mantissa(random) * std::pow(10.0, exponent(random));
    if (lo > hi) std::swap(lo, hi);
    SCOPED_TRACE(std::to_string(lo) + " to " + std::to_string(hi));
    const AxisScale a = axisScale(lo, hi);
    ASSERT_TRUE(Round(a.step)) << a.step;
    const double tol = a.step * 1e-9;
    EXPECT_LE(a.lo, std::min(lo, 0.0) + tol);
    EXPECT_GE(a.hi, std::max(hi, 0.0) - tol);
    EXPECT_NEAR(a.lo / a.step, std::round(a.lo / a.step), 1e-6);
    EXPECT_NEAR(a.hi / a.step, std::round(a.hi / a.step), 1e-6);
    EXPECT_LE(a.steps(), kMaxAxisSteps);
    EXPECT_GE(a.steps(), 1);
    // The round step below this one needs more steps.
    const double m = a.step / std::pow(10.0, std::floor(std::log10(a.step) + 1e-9));
    const double smaller = a.step * (std::lround(m) == 1 ? 0.5 : std::lround(m) == 2 ? 0.5 : 0.4);
    const double need =
        std::ceil(std::max(hi, 0.0) / smaller) - std::floor(std::min(lo, 0.0) / smaller);
    EXPECT_GT(need, kMaxAxisSteps) << "step " << a.step << " where " << smaller << " would do";
  }
}

TEST(ChartAxis, ChartAxisSpansEverySeriesAndPassesOverNoNumbers) {
  Chart c;
  c.series.push_back({"Sales", {10, 20, std::numeric_limits<double>::infinity()}});
  c.series.push_back({"Costs", {-12, 4}});
  const AxisScale a = chartAxis(c);
  EXPECT_DOUBLE_EQ(a.lo, -15);
  EXPECT_DOUBLE_EQ(a.hi, 20);
  EXPECT_DOUBLE_EQ(a.step, 5);
}

TEST(ChartAxis, LabelsShowTheDecimalsOfTheStep) {
  const struct {
    double v, step;
    const char* label;
  } cases[] = {
      {40, 20, "40"},
      {1400000, 200000, "1400000"},
      {-40, 20, "-40"},
      {2.5, 0.5, "2.5"},
      {0.1 + 0.2, 0.1, "0.3"},
      {0.015, 0.005, "0.015"},
      {-1e-17, 0.2, "0.0"},
      {-0.0, 1, "0"},
      {0.6000000000000001, 0.2, "0.6"},
  };
  for (const auto& c : cases) EXPECT_EQ(axisLabel(c.v, c.step), c.label) << c.v << " by " << c.step;
}

// The picture of a chart is a PNG of the size asked for.
TEST(ChartPicture, IsAPngOfTheAskedSize) {
  Document doc;
  doc.font = "DejaVu Sans";
  doc.fontSize = 8;
  Chart c;
  c.kind = ChartKind::kLines;
  c.title = "Net amounts by period";
  c.categories = {"P1", "P2", "P3"};
  c.series.push_back({"Net income", {10, -5, 30}});
  std::string png, why;
  int w = 0, h = 0;
  ASSERT_TRUE(chartPng(doc, c, 300, 200, 2.0, &png, &w, &h, &why)) << why;
  EXPECT_EQ(w, 600);
  EXPECT_EQ(h, 400);
  ASSERT_GT(png.size(), 24u);
  EXPECT_EQ(png.compare(0, 8, "\x89PNG\r\n\x1a\n"), 0);
  // The IHDR chunk's width and height, big-endian.
  const auto U32 = [&](size_t at) {
    uint32_t v = 0;
    for (size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(png[at + i]);
    return v;
  };
  EXPECT_EQ(png.compare(12, 4, "IHDR"), 0);
  EXPECT_EQ(U32(16), 600u);
  EXPECT_EQ(U32(20), 400u);
}

}  // namespace
}  // namespace host::report
