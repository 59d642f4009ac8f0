#pragma once

// Appends the property values of vertex records to one column per declared property. The mesh
// builder writes into the columns of its current part; a body range read on its own writes
// into columns of its own that are appended to the part later.

#include <cstdint>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

#include "geometry/property/property.hpp"
#include "helper/floats.hpp"
#include "helper/result.hpp"
#include "parsers/gocad/mesh_property_header.hpp"
#include "text/numbers.hpp"

namespace vantor::parsers::gocad {

class VertexValues {
 public:
  explicit VertexValues(const MeshPropertyHeader& properties)
      : no_data_(properties.no_data_values), integer_(properties.integer_storage) {}

  // How many properties are declared.
  std::size_t count() const { return integer_.size(); }

  // Writes into `properties` from now on; fails when they do not match the declarations.
  vantor::helper::Result<void> bind(std::vector<vantor::geometry::Property>& properties) {
    floats_.assign(integer_.size(), nullptr);
    ints_.assign(integer_.size(), nullptr);
    if (properties.size() != integer_.size()) return mismatch();
    for (std::size_t i = 0; i < integer_.size(); ++i) {
      auto& column = properties[i].values.column();
      if (integer_[i]) {
        ints_[i] = std::get_if<vantor::geometry::Int64Column>(&column);
      } else {
        floats_[i] = std::get_if<vantor::geometry::Float64Column>(&column);
      }
      if (ints_[i] == nullptr && floats_[i] == nullptr) return mismatch();
    }
    return {};
  }

  // Splits a property text into its values (separated by blanks) and returns how many.
  std::size_t split(std::string_view text) {
    tokens_.clear();
    const char* p = text.data();
    const char* end = p + text.size();
    while (true) {
      while (p != end && (*p == ' ' || *p == '\t')) ++p;
      if (p == end) break;
      const char* start = p;
      while (p != end && *p != ' ' && *p != '\t') ++p;
      tokens_.emplace_back(start, static_cast<std::size_t>(p - start));
    }
    return tokens_.size();
  }

  // Appends the values of the last split text, one per column.
  vantor::helper::Result<void> push_split() {
    for (std::size_t i = 0; i < integer_.size(); ++i) {
      double v = 0;
      if (i < tokens_.size() && scan::to_f64(tokens_[i], v)) {
        VANTOR_TRY_VOID(push_number(i, v));
      } else {
        // A text value is no value: the entry stays, missing, so the column keeps one entry
        // per vertex.
        push_missing(i);
      }
    }
    return {};
  }

  vantor::helper::Result<void> push_numbers(const std::vector<double>& numbers) {
    for (std::size_t i = 0; i < integer_.size(); ++i) {
      if (i < numbers.size()) {
        VANTOR_TRY_VOID(push_number(i, numbers[i]));
      } else {
        push_missing(i);
      }
    }
    return {};
  }

  // Appends entry `index` of `from` (columns laid out as the declarations say) to every column.
  void push_copy(const std::vector<vantor::geometry::Property>& from, std::size_t index) {
    for (std::size_t i = 0; i < integer_.size(); ++i) {
      const auto& column = from[i].values.column();
      if (ints_[i] != nullptr) {
        ints_[i]->push(std::get_if<vantor::geometry::Int64Column>(&column)->get(index));
      } else {
        floats_[i]->push(std::get_if<vantor::geometry::Float64Column>(&column)->get(index));
      }
    }
  }

 private:
  static vantor::helper::ErrorReport mismatch() {
    return vantor::helper::ErrorReport::message(
        "Mismatched property types found when parsing Gocad mesh.");
  }

  vantor::helper::Result<void> push_number(std::size_t i, double v) {
    const bool missing = vantor::helper::floats::approx_eq(v, no_data_[i]);
    if (floats_[i] != nullptr) {
      floats_[i]->push(missing ? std::nullopt : std::optional<double>(v));
      return {};
    }
    if (missing) {
      ints_[i]->push(std::nullopt);
      return {};
    }
    if (!(v >= -9223372036854775808.0 && v < 9223372036854775808.0)) {
      return vantor::helper::ErrorReport::message("Could not parse float value as integer.");
    }
    ints_[i]->push(static_cast<std::int64_t>(v));
    return {};
  }

  void push_missing(std::size_t i) {
    if (floats_[i] != nullptr) {
      floats_[i]->push(std::nullopt);
    } else {
      ints_[i]->push(std::nullopt);
    }
  }

  const std::vector<double>& no_data_;
  const std::vector<bool>& integer_;
  std::vector<vantor::geometry::Float64Column*> floats_;
  std::vector<vantor::geometry::Int64Column*> ints_;
  std::vector<std::string_view> tokens_;
};

}  // namespace vantor::parsers::gocad
