/*
 * Edits the value column of a property and joins the property lists of several geometry parts into
 * one. The first part merged sets the list of names and types; each later part goes through
 * merge_into, which matches entries by position and appends their values. Mismatches come back as
 * error results.
 */
#include "geometry/property/property.hpp"

#include <utility>

#include "geometry/geometry_error.hpp"
#include "helper/log.hpp"

namespace vantor::geometry {

namespace {

constexpr const char* kTarget = "orvela_geometry::buffered_geometry::property";

// Checks that `part` lines up with the accumulator entry by entry; then appends with `append`.
template <class Part, class Append>
vantor::helper::Result<void> merge_into(PropertyAccumulator& accumulator, Part&& part,
                                        Append append) {
  auto& acc = accumulator.properties;
  if (part.size() != acc.size()) {
    return vantor::helper::ErrorReport::message(
        "Geometry parts should have the same number of properties");
  }
  for (std::size_t i = 0; i < acc.size(); ++i) {
    // Position counts, not just the set of names: "a", "b" against "b", "a" is refused at entry 0.
    if (acc[i].name != part[i].name) {
      return vantor::helper::ErrorReport::message("Geometry parts should have the same properties");
    }
    if (acc[i].values.type() != part[i].values.type()) {
      return GeometryError::PropertyTypeMismatch();
    }
    append(acc[i].values, part[i].values);
  }
  return {};
}

}  // namespace

vantor::helper::Result<std::size_t> Property::push_value(PropertyValue value) {
  // Read before the push, so it is the position the new value takes: 3 when three values were
  // there.
  const std::size_t index = values.size();
  if (!values.push(std::move(value))) {
    return vantor::helper::ErrorReport::message("Property type mismatch");
  }
  return index;
}

vantor::helper::Result<void> Property::filter(const std::vector<bool>& keep) {
  VANTOR_INFO(kTarget, "filter");
  // `keep` needs one flag for each value; on a mismatch the property is left as it was.
  if (keep.size() != values.size()) {
    return vantor::helper::ErrorReport::message("Property length and filter list mismatch");
  }
  values = values.filtered(keep);
  return {};
}

vantor::helper::Result<Property> Property::filtered(const std::vector<bool>& keep) const {
  VANTOR_INFO(kTarget, "filter");
  if (keep.size() != values.size()) {
    return vantor::helper::ErrorReport::message("Property length and filter list mismatch");
  }
  return Property{alignment, values.filtered(keep), name};
}

Property Property::empty_like() const {
  // Carries over name and type, the two things merge_into compares.
  return Property{alignment, PropertyValues(values.type()), name};
}

vantor::helper::Result<void> merge_properties(PropertyAccumulator& accumulator,
                                              std::vector<Property>&& part) {
  // The flag, not an empty list, marks the start: after a first part with no properties, a part
  // with one is refused because 1 differs from 0.
  if (accumulator.first) {
    accumulator.properties = std::move(part);
    accumulator.first = false;
    return {};
  }
  // `part` is an lvalue here, so the lambda can bind its columns as non-const and move from each.
  return merge_into(accumulator, part,
                    [](PropertyValues& to, PropertyValues& from) { to.append(std::move(from)); });
}

vantor::helper::Result<void> merge_properties(PropertyAccumulator& accumulator,
                                              const std::vector<Property>& part) {
  if (accumulator.first) {
    accumulator.properties = part;
    accumulator.first = false;
    return {};
  }
  return merge_into(accumulator, part,
                    [](PropertyValues& to, const PropertyValues& from) { to.append(from); });
}

}  // namespace vantor::geometry
