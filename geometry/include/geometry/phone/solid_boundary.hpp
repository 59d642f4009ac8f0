#pragma once

#include "geometry/geometry.hpp"
#include "helper/result.hpp"

namespace vantor::geometry {

// The outer skin of a tetrahedral solid as triangle meshes: the faces that belong to exactly
// one tetrahedron of the whole solid, each oriented away from its tetrahedron and kept in the
// part (region) of that tetrahedron, so that faces between two regions, being inside, are
// dropped. Vertices are matched by their exact position across parts: the parser copies a
// vertex into each region that uses it and an atom is a copy of its vertex, so a shared id
// always meets itself again. Each part keeps only the vertices its faces use (with their
// property values, in their order).
//
// `solid` is a Tetrahedral or a collection of parts; every Tetrahedral part becomes a Tin part
// with its header, other parts stay as they are. Fails when the solid has tetrahedra but no
// outer face (every face shared by two of them). Any other geometry is returned unchanged.
vantor::helper::Result<Geometry> solid_boundary(Geometry solid);

}  // namespace vantor::geometry
