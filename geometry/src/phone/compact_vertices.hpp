#pragma once

#include <cstddef>
#include <vector>

#include "geometry/primitive_based.hpp"

namespace vantor::geometry {

// Drops the vertices no triangle uses, keeping the others in their order, and renumbers the
// triangles. Point-aligned properties keep the entries of the kept vertices; cell-aligned ones
// no longer match the triangles and are dropped.
void compact_vertices(Tin& tin);

}  // namespace vantor::geometry
