#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "geometry/property/property.hpp"
#include "helper/result.hpp"
#include "parsers/gocad/record.hpp"

namespace vantor::parsers::gocad {

// One property of a grid object as its PROPERTY / PROP_ lines declare it.
struct GridPropertyHeader {
  std::optional<std::string> name;
  std::optional<std::string> file;
  std::optional<std::string> etype;
  std::optional<std::string> format;
  std::optional<std::string> storage_type;
  std::optional<std::string> interpolation_method;
  std::optional<std::int64_t> esize;
  std::optional<std::int64_t> signed_;  // PROP_SIGNED
  std::optional<double> no_data_value;
  std::optional<bool> cell_aligned;    // true CELLS, false POINTS
  std::optional<std::int64_t> offset;  // PROP_OFFSET: where the values start in the file

  // A 2-byte signed short with "short" storage and "block" interpolation (any case).
  bool is_categorical_short() const;

  // Named, with a file, and either a categorical short or 4-byte "ieee" values ("raw" format
  // when a format is given). Other headers are not read.
  bool is_valid() const;
};

// Applies one header record to the list: PROPERTY opens a header, PROP_ lines fill the last
// one. A record other than a PropertyEntry or PropertyMap fails with "Voxet did not expect
// {record}"; bad values fail with "Could not convert property name to utf8", "Failed to parse
// nodata value" or "Unexpected value for PROP_ALIGNMENT: {value}".
vantor::helper::Result<void> collect_grid_property(const GocadRecord& record,
                                                   std::vector<GridPropertyHeader>& list);

// collect_grid_property over every record; with `require_one` an empty list fails with
// "No Property-Headers found".
vantor::helper::Result<std::vector<GridPropertyHeader>> grid_property_headers(
    const std::vector<GocadRecord>& records, bool require_one);

// One empty column per valid header whose alignment is absent or the wanted one: Int64 for
// categorical shorts, Float32 otherwise.
std::vector<vantor::geometry::Property> grid_property_declarations(
    const std::vector<GridPropertyHeader>& list, vantor::geometry::PropertyAlignment wanted);

}  // namespace vantor::parsers::gocad
