#pragma once

// The property side files of Voxet, GSurf2D and SGrid objects: big-endian values, one per node
// or cell, read into a column as their GridPropertyHeader declares.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "geometry/property/property.hpp"
#include "helper/result.hpp"
#include "parsers/gocad/grid_property_header.hpp"
#include "parsers/side_file.hpp"

namespace vantor::parsers::gocad {

// Opens the value file `name` of `dir` from byte `offset` on (a negative offset lies beyond any
// end). Fails with ParserError::SideFileOutsideInput, or with "Failed to open file: {path}" when
// it is missing, not a regular file, or shorter than the offset.
vantor::helper::Result<SideFile> open_values_file(const SideFileFolder& dir, std::string_view name,
                                                  std::int64_t offset = 0);

// Reads the big-endian property file `dir.dir / header.file` from its PROP_OFFSET on (float32,
// or int16 for categorical shorts) into a column of its declared type; values equal to the
// no-data value are missing. With `count`, exactly that many values are read (more in the file
// are left alone). Fails with ParserError::SideFileOutsideInput, "Failed to open file: {path}"
// (missing, not a regular file, or an offset beyond its end), "Failed to read property" (read
// error, or a trailing partial value), or "Failed to read property: {path} holds {n} values,
// {count} expected".
vantor::helper::Result<vantor::geometry::Property> read_property_file(
    const SideFileFolder& dir, const GridPropertyHeader& header, std::optional<std::size_t> count,
    vantor::geometry::PropertyAlignment alignment);

// Opens the property file as read_property_file does and checks that it holds `count` values,
// without reading them: the same open and size errors, for a caller that needs no values.
vantor::helper::Result<void> check_property_file(const SideFileFolder& dir,
                                                 const GridPropertyHeader& header,
                                                 std::size_t count);

// As read_property_file, from an opened side file (positioned at the first value).
vantor::helper::Result<vantor::geometry::Property> read_property_values(
    SideFile& file, const GridPropertyHeader& header, std::optional<std::size_t> count,
    vantor::geometry::PropertyAlignment alignment);

}  // namespace vantor::parsers::gocad
