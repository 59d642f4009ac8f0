/*
 * Checks two functions that summarise a list of doubles: percentile_range interpolates linearly
 * between the sorted finite values, and category_values lists the distinct whole numbers in rising
 * order. Both skip NaN and infinities, and both return nullopt when no finite value is left.
 * category_values also returns nullopt when it meets a fraction or more distinct values than its
 * limit.
 */
#include "geometry/colouring/value_range.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <numeric>
#include <random>
#include <vector>

namespace {

using namespace vantor::geometry;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(PercentileRange, InterpolatesBetweenRanksInAnyOrder) {
  std::vector<double> values(101);
  std::iota(values.begin(), values.end(), 0.0);  // 0..100
  std::shuffle(values.begin(), values.end(), std::mt19937(7));
  // With 101 values a fraction times 100 is the rank, and here the rank equals the value: the
  // default range cuts 2% at each end, ranks 2 and 98.
  EXPECT_EQ(percentile_range(values), (ValueRange{2, 98}));
  EXPECT_EQ(percentile_range(values, 0, 1), (ValueRange{0, 100}));
  EXPECT_EQ(percentile_range(values, 0.025, 0.5), (ValueRange{2.5, 50}));

  const std::vector<double> two = {10, 0};
  // Sorted, the values are 0 and 10, so the low end sits at rank 0.25 * (2 - 1) = 0.25, which
  // interpolates to 2.5.
  EXPECT_EQ(percentile_range(two, 0.25, 0.75), (ValueRange{2.5, 7.5}));
}

TEST(PercentileRange, IgnoresNaNAndInfinities) {
  const std::vector<double> values = {kNaN, 4, -kInf, 1, kInf, 3, kNaN, 2};
  EXPECT_EQ(percentile_range(values, 0, 1), (ValueRange{1, 4}));
}

TEST(PercentileRange, NothingFiniteGivesNothing) {
  EXPECT_EQ(percentile_range(std::vector<double>{}), std::nullopt);
  EXPECT_EQ(percentile_range(std::vector<double>{kNaN, kNaN, kInf}), std::nullopt);
}

TEST(PercentileRange, ConstantGivesLowEqualHigh) {
  const std::vector<double> values = {3.5, kNaN, 3.5, 3.5};
  EXPECT_EQ(percentile_range(values), (ValueRange{3.5, 3.5}));
  EXPECT_EQ(percentile_range(std::vector<double>{-2}), (ValueRange{-2, -2}));
}

TEST(CategoryValues, SortedDistinctWholeNumbers) {
  const std::vector<double> values = {3, -1, kNaN, 3, 0, 7, -1, kInf};
  EXPECT_EQ(category_values(values), (std::vector<double>{-1, 0, 3, 7}));
}

TEST(CategoryValues, RefusesTooManyFractionsAndNoData) {
  std::vector<double> values(64);
  std::iota(values.begin(), values.end(), 100.0);
  values.push_back(100);  // repeats do not count
  const auto sixty_four = category_values(values);
  ASSERT_TRUE(sixty_four);
  EXPECT_EQ(sixty_four->size(), 64u);
  EXPECT_EQ(sixty_four->front(), 100);
  EXPECT_EQ(sixty_four->back(), 163);

  values.push_back(-5);  // the 65th distinct value
  // The default limit is 64 distinct values, inclusive; a limit of 65 lets the same list through.
  EXPECT_EQ(category_values(values), std::nullopt);
  EXPECT_TRUE(category_values(values, 65));

  EXPECT_EQ(category_values(std::vector<double>{1, 2, 2.5}), std::nullopt);
  EXPECT_EQ(category_values(std::vector<double>{kNaN, -kInf}), std::nullopt);
  EXPECT_EQ(category_values(std::vector<double>{}), std::nullopt);
}

}  // namespace
