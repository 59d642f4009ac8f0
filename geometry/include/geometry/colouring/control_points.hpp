#pragma once

#include <string_view>

#include "geometry/colouring/colour_table.hpp"
#include "helper/result.hpp"

namespace vantor::geometry {

// The 256-entry table of a colour map given as control points "i r g b i r g b ...": indices
// whole numbers in 0..255, strictly increasing; r g b in 0..1. Entries between two points are
// interpolated linearly, entries before the first point or after the last take that point's
// colour. Fails with a message naming the first fault: a word that is not a number, a count of
// numbers that is zero or not a multiple of 4, an index outside 0..255, not whole or not above
// the one before, a component outside 0..1.
vantor::helper::Result<ColourTable> table_from_control_points(std::string_view text);

}  // namespace vantor::geometry
