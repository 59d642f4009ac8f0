/*
 * Tests typed property columns whose entries may be missing: pushing, filtering, merging and
 * reading them as numbers. Several tests start from one three-entry column, and compare with a
 * freshly built copy to show that a refused call changed nothing. Wrong types and lengths come
 * back as errors with fixed texts, while a bad index or an append of another column type ends the
 * process. Merging collects the parts in an accumulator: the first part sets the columns and later
 * ones must match them.
 */
#include "geometry/property/property.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "geometry/geometry_error.hpp"
#include "geometry/property/property_numbers.hpp"

namespace {

using namespace vantor::geometry;

// With std::nullopt this is a missing value that still has the type Float64, so it differs from a
// missing value of another type.
PropertyValue f64(std::optional<double> v) { return PropertyValue{v}; }

Property column_of(std::string name, PropertyType type) {
  return Property{PropertyAlignment::Points, PropertyValues(type), std::move(name)};
}

Property depth_column() {
  Property p = column_of("depth", PropertyType::Float64);
  // A push returns the index of the new entry. The last push gives 2, not 1, because the missing
  // entry takes a slot too.
  EXPECT_EQ(*p.push_value(f64(1.5)), 0u);
  p.push_missing();
  EXPECT_EQ(*p.push_value(f64(2.0)), 2u);
  return p;
}

TEST(Property, MaskedColumnHoldsZeroInMissingSlots) {
  const Property p = depth_column();
  EXPECT_EQ(p.value_at(0), f64(1.5));
  EXPECT_EQ(p.value_at(1), f64(std::nullopt));
  EXPECT_EQ(p.value_at(2), f64(2.0));
  const auto& column = std::get<Float64Column>(p.values.column());
  // Values and mask are parallel lists. The 0.0 in slot 1 only fills the gap, and the mask alone
  // tells it from a real zero.
  EXPECT_EQ(column.values(), (std::vector<double>{1.5, 0.0, 2.0}));
  EXPECT_EQ(column.missing(), (std::vector<bool>{false, true, false}));
}

TEST(Property, PushOfAnotherTypeFails) {
  Property p = depth_column();
  // A float is not widened to fit a Float64 column; the types must be the same.
  auto r = p.push_value(PropertyValue{std::optional<float>{1.0f}});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().display(), "Property type mismatch");
  EXPECT_EQ(p.values.size(), 3u);
  EXPECT_EQ(p, depth_column());
}

TEST(Property, Filter) {
  struct Case {
    std::vector<bool> keep;
    std::vector<PropertyValue> expected;
  };

  // One flag per entry, true to keep it. The second row keeps just the missing entry, which shows
  // that the mask is filtered along with the values.
  const Case cases[] = {
      {{true, false, true}, {f64(1.5), f64(2.0)}},
      {{false, true, false}, {f64(std::nullopt)}},
      {{false, false, false}, {}},
  };
  for (const auto& c : cases) {
    Property p = depth_column();
    ASSERT_TRUE(p.filter(c.keep));
    // The sizes must agree before the loop, because value_at ends the process on an index past the
    // end.
    ASSERT_EQ(p.values.size(), c.expected.size());
    for (std::size_t i = 0; i < c.expected.size(); ++i) EXPECT_EQ(p.value_at(i), c.expected[i]);
    // The const form gives the same and leaves the source alone.
    const Property source = depth_column();
    auto filtered = source.filtered(c.keep);
    ASSERT_TRUE(filtered);
    EXPECT_EQ(*filtered, p);
    EXPECT_EQ(source.values.size(), 3u);
  }
}

TEST(Property, FilterOfWrongLengthLeavesEntries) {
  Property p = depth_column();
  // The length is checked before an entry is dropped, so the column is still whole after the
  // error.
  auto r = p.filter({true, false});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().display(), "Property length and filter list mismatch");
  EXPECT_EQ(p, depth_column());
  EXPECT_FALSE(depth_column().filtered({true, true, true, true}));
}

TEST(Property, EveryTypeRoundTripsAndKeepsMissing) {
  using std::optional;
  // Some values are easily confused with a missing one: false, a list without elements and a
  // timestamp of -1. They must read back as present.
  const std::vector<PropertyValue> values = {
      PropertyValue{optional<std::int64_t>{-4}},
      PropertyValue{optional<float>{0.25f}},
      PropertyValue{optional<double>{1e300}},
      PropertyValue{optional<bool>{false}},
      PropertyValue{optional<std::string>{"text"}},
      PropertyValue{optional<std::vector<std::int64_t>>{{1, 2}}},
      PropertyValue{optional<std::vector<float>>{{0.5f}}},
      PropertyValue{optional<std::vector<double>>{std::vector<double>{}}},
      PropertyValue{optional<std::vector<bool>>{{true, false}}},
      PropertyValue{optional<TimestampValue>{TimestampValue{std::chrono::milliseconds{-1}}}},
  };
  for (const PropertyValue& value : values) {
    const PropertyType type = type_of(value);
    Property p = column_of("p", type);
    ASSERT_TRUE(p.push_value(value)) << debug_name(type);
    p.push_missing();
    EXPECT_EQ(p.value_at(0), value) << debug_name(type);
    EXPECT_TRUE(is_missing(p.value_at(1))) << debug_name(type);
    EXPECT_EQ(p.value_at(1), missing_value(type));
    const Property empty = p.empty_like();
    EXPECT_EQ(empty.values.type(), type);
    EXPECT_EQ(empty.values.size(), 0u);
    EXPECT_EQ(empty.name, "p");
  }
  EXPECT_EQ(debug_name(PropertyType::Int64), "Int64");
  EXPECT_EQ(debug_name(PropertyType::Timestamp), "Timestamp");
}

TEST(Property, BoolColumnStoresMissingAsTwo) {
  Property p = column_of("flag", PropertyType::Bool);
  p.push_missing();
  ASSERT_TRUE(p.push_value(PropertyValue{std::optional<bool>{false}}));
  // A flag is stored as one byte, 0 for false and 2 for missing, so code that reads the bytes must
  // not treat every nonzero byte as true.
  EXPECT_EQ(std::get<BoolColumn>(p.values.column()).bytes(), (std::vector<std::uint8_t>{2, 0}));
  EXPECT_EQ(p.value_at(0), PropertyValue{std::optional<bool>{}});
  EXPECT_EQ(p.value_at(1), PropertyValue{std::optional<bool>{false}});
}

// Returns a temporary, whose columns can be moved from; a named const list goes through the
// copying form instead.
std::vector<Property> list_of(std::initializer_list<Property> properties) { return properties; }

TEST(Property, MergeAppendsColumnsInOrder) {
  PropertyAccumulator acc;
  ASSERT_TRUE(merge_properties(acc, list_of({depth_column()})));
  ASSERT_TRUE(merge_properties(acc, list_of({depth_column()})));
  const std::vector<Property> part = {depth_column()};
  ASSERT_TRUE(merge_properties(acc, part));  // copying form
  ASSERT_EQ(acc.properties.size(), 1u);
  EXPECT_EQ(acc.properties[0].values.size(), 9u);
  // Three parts of three entries make nine. Index 7 is entry 1 of the third part, the missing one,
  // so the mask was appended in step with the values.
  EXPECT_EQ(acc.properties[0].value_at(7), f64(std::nullopt));
  EXPECT_EQ(acc.properties[0].value_at(8), f64(2.0));
  EXPECT_EQ(part[0].values.size(), 3u);
}

TEST(Property, MergeErrors) {
  struct Case {
    std::vector<Property> second;
    const char* message;
  };

  // The first part has a single Float64 column "depth". The rows differ from it in type, in name
  // and in count; in the last row the first column matches, so only the count can fail.
  const Case cases[] = {
      {{column_of("depth", PropertyType::Float32)}, "Mismatch between property type and values"},
      {{column_of("age", PropertyType::Float64)}, "Geometry parts should have the same properties"},
      {{column_of("depth", PropertyType::Float64), column_of("age", PropertyType::Float64)},
       "Geometry parts should have the same number of properties"},
  };
  for (const auto& c : cases) {
    // Each row needs a new accumulator, since a failed merge may leave entries behind.
    PropertyAccumulator acc;
    ASSERT_TRUE(merge_properties(acc, list_of({column_of("depth", PropertyType::Float64)})));
    auto r = merge_properties(acc, c.second);
    ASSERT_FALSE(r) << c.message;
    EXPECT_EQ(r.error().display(), c.message);
  }
  PropertyAccumulator acc;
  ASSERT_TRUE(merge_properties(acc, list_of({column_of("d", PropertyType::Float64)})));
  auto r = merge_properties(acc, list_of({column_of("d", PropertyType::Int64)}));
  EXPECT_TRUE(r.error().is(GeometryError::Kind::PropertyTypeMismatch));
}

TEST(Property, MergeKeepsEntriesAppendedBeforeTheFailure) {
  PropertyAccumulator acc;
  ASSERT_TRUE(
      merge_properties(acc, list_of({depth_column(), column_of("age", PropertyType::Int64)})));
  // Columns are merged one after another with no check of all of them beforehand. "depth" grows
  // from 3 to 6 entries before "age" fails on its type, so after an error the accumulator's
  // columns may no longer match in length.
  auto r =
      merge_properties(acc, list_of({depth_column(), column_of("age", PropertyType::Float64)}));
  ASSERT_FALSE(r);
  EXPECT_EQ(acc.properties[0].values.size(), 6u);
}

TEST(Property, NumbersOfNumberColumns) {
  Int64Column ints;
  ints.push(3);
  ints.push(std::nullopt);
  Float32Column floats;
  floats.push(std::numeric_limits<float>::infinity());
  StringColumn texts;
  texts.push("3");
  const PropertyValues int_values(std::move(ints));
  // A missing entry becomes NaN instead of being dropped, so the numbers stay aligned with the
  // column's indices.
  const std::vector<double> numbers = *numbers_of(int_values);
  ASSERT_EQ(numbers.size(), 2u);
  EXPECT_EQ(numbers[0], 3.0);
  EXPECT_TRUE(std::isnan(numbers[1]));
  // One finite entry is enough, even next to a missing one.
  EXPECT_TRUE(holds_finite_number(int_values));
  // An infinity is a number but not a finite one; texts are no numbers.
  const PropertyValues float_values(std::move(floats));
  EXPECT_TRUE(holds_numbers(float_values));
  EXPECT_FALSE(holds_finite_number(float_values));
  const PropertyValues text_values(std::move(texts));
  // The text "3" is not parsed: the column's type decides, not its contents.
  EXPECT_FALSE(holds_numbers(text_values));
  EXPECT_FALSE(numbers_of(text_values));
  EXPECT_FALSE(holds_finite_number(text_values));
}

TEST(PropertyDeathTest, ProgrammingErrors) {
  const Property p = depth_column();
  EXPECT_DEATH(p.value_at(3), "internal error: entered unreachable code: ");
  PropertyValues a(PropertyType::Float64);
  // Unlike push_value, append does not report a type mismatch as an error, so the caller must
  // compare the types first.
  EXPECT_DEATH(a.append(PropertyValues(PropertyType::Int64)),
               "internal error: entered unreachable code: We know that type");
}

}  // namespace
