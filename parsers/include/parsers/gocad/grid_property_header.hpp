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
  bool in_ascii_data = false;          // a value column of the object's ASCII_DATA_FILE

  // A 2-byte signed short with "short" storage and "block" interpolation (any case).
  bool is_categorical_short() const;

  // Named, and either a column of the ASCII data file (its values are text, whatever the
  // element keys say) or with a file holding categorical shorts or 4-byte "ieee" values ("raw"
  // format when a format is given). Other headers are not read.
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

// The object's ASCII_DATA_FILE: the first value of the first such entry that has a UTF-8 one.
std::optional<std::string> ascii_data_file(const std::vector<GocadRecord>& records);

// Marks every header without a PROP_FILE as a column of the object's ASCII data file (for a
// Voxet that names one: its values are then in that table).
void mark_ascii_data_columns(std::vector<GridPropertyHeader>& list);

// One empty column per valid header whose alignment is absent or the wanted one: Int64 for
// categorical shorts read from a file, Float32 otherwise.
std::vector<vantor::geometry::Property> grid_property_declarations(
    const std::vector<GridPropertyHeader>& list, vantor::geometry::PropertyAlignment wanted);

}  // namespace vantor::parsers::gocad
