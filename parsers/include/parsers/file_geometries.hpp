#pragma once

#include "geometry/collection.hpp"

namespace orvela_parsers {

// What a reader yields for one input file: the collection of its parts with a common part.
using FileGeometries = orvela_geometry::Collection;

}  // namespace orvela_parsers
