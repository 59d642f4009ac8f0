#pragma once

#include "geometry/collection.hpp"

namespace vantor::parsers {

// What a reader yields for one input file: the collection of its parts with a common part.
using FileGeometries = vantor::geometry::Collection;

}  // namespace vantor::parsers
