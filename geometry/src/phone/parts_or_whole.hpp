#pragma once

#include <span>

#include "geometry/geometry.hpp"

namespace vantor::geometry {

// The parts of a Collection or Subdivided, or else `geometry` itself as its only part; the
// span views `geometry`, so a part assigned through it is replaced in place.
// The phone steps work part by part: with this, one geometry and a list of parts take the same
// loop, and the step returns `geometry` whichever it was.
std::span<Geometry> parts_or_whole(Geometry& geometry);

}  // namespace vantor::geometry
