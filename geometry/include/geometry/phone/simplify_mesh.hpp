#pragma once

#include <cstddef>
#include <vector>

#include "geometry/geometry.hpp"
#include "helper/result.hpp"

namespace vantor::geometry {

// What a simplification did: triangles before and after, and the simplifier's own measure of
// how far the result strays from the input, in model units.
struct Simplified {
  std::size_t from = 0;
  std::size_t to = 0;
  double deviation = 0.0;
};

// False in a build without the mesh simplifier (meshoptimizer), where --max-triangles is refused.
bool can_simplify();

// Simplifies `tin` to at most `budget` triangles when it holds more (otherwise it stays as it
// is): edge collapses that keep the border in place, then, when those cannot reach the budget,
// a vertex clustering. The kept vertices are a subset of the input: their coordinates and
// property values stay exact; unused vertices are dropped (compact_vertices).
Simplified simplify_tin(Tin& tin, std::size_t budget);

// Shares `budget` among parts holding `counts` triangles in proportion to their counts (the
// largest remainders get the triangles rounding leaves over; earlier parts win ties).
std::vector<std::size_t> share_budget(const std::vector<std::size_t>& counts, std::size_t budget);

// The triangle meshes of `geometry` (a Tin, an elevation grid or an SGrid, alone or as the parts
// of a collection; grids are converted as the writers would) simplified to `budget` triangles
// in all. `result` tells what was done; its `to` equals `from` when nothing was. Other
// geometries come back unchanged.
vantor::helper::Result<Geometry> simplify_meshes(Geometry geometry, std::size_t budget,
                                                 Simplified& result);

}  // namespace vantor::geometry
