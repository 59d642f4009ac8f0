#pragma once

// A GOCAD Well read as the line of its path.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "helper/result.hpp"
#include "parsers/file_geometries.hpp"
#include "parsers/gocad/geom_info.hpp"
#include "parsers/gocad/parse_buffer.hpp"
#include "parsers/gocad/record.hpp"

namespace vantor::parsers::gocad {

// The path of a well from the text after its first line, read to its END line in one pass
// (a well has no body records; group_zpositive as for other objects): one MultiLine part
// from the reference point `WREF x y z` through its stations, either `PATH zm z dx dy` lines
// (the point x+dx, y+dy, z; a first station at measured depth 0 is the collar and replaces the
// reference point) or `STATION md inclination azimuth` lines of a "Minimum Curvature"
// `DEVIATION_SURVEY` (degrees, azimuth clockwise from north, from a vertical tie-in at the
// reference point unless the first station is at measured depth 0). z is negated as for every
// object when the header says ZPOSITIVE Depth. Markers, zones and curves are read past with
// one WARN. A nameless well takes `fallback_name`. Fails with a message naming the well on a
// station before WREF, both forms in one well, a value that is no finite number, a count of
// values other than the form's, an inclination outside [0, 180], a decreasing measured depth,
// another survey method, or no WREF at all.
vantor::helper::Result<FileGeometries> read_well(ParseBuffer& buffer, ZMode z_mode,
                                                 const std::optional<std::string>& group_zpositive,
                                                 std::string_view fallback_name);

}  // namespace vantor::parsers::gocad
