#pragma once

#include <cstddef>
#include <optional>

#include "geometry/extent.hpp"
#include "geometry/geometry.hpp"
#include "helper/result.hpp"

namespace vantor::geometry {

struct LineMeshOptions {
  // Radius of tubes and markers in model units; 0 takes line_radius_for(line_extent(object)).
  double radius = 0.0;
  // Triangles the object may have in all; 0 for no limit.
  std::size_t budget = 0;
};

// What mesh_lines did, for the console line.
struct LineMeshes {
  bool any = false;            // some part became a mesh
  std::size_t from = 0;        // triangles the meshes have at full detail
  std::size_t to = 0;          // triangles written
  bool thinned_lines = false;  // some line lost vertices (or was left out) to fit the budget
  double deviation = 0.0;      // farthest a dropped line vertex lies from the thinned line
  std::size_t left_out_lines = 0;
  std::size_t points = 0;       // points of the point sets
  std::size_t kept_points = 0;  // points that got a marker
};

// Lines and points as triangle meshes, which every phone viewer shows: each MultiLine or
// LineSet part becomes a Tin of tubes (six sides; one ring of vertices at each joint, its
// plane mitred between the two segments; closed lines closed, open ends capped) and each
// PointSet part a Tin of octahedra (eight triangles a point), all triangles facing outwards.
// Segments that continue each other (the end of one at the start of the next) form one line;
// segments of no length are skipped; a vertex on no segment gets a marker.
//
// With a budget, a line part leaves out its shortest lines when even their ends alone would not
// fit, then drops the vertices that change its paths least (the smallest triangle with their
// neighbours first); a point set keeps an evenly spaced subset of its points. Parts share the
// budget in proportion to their full-detail triangles. The new parts keep their headers; each
// Points property column is carried over, every new vertex taking the entry of the line or point
// vertex it was made from (a ring's and its cap's vertices from the joint, a marker's from its
// point), so thinned lines and point sets keep the entries of the vertices they kept. Cells
// columns (and columns not one entry a vertex) are left out. Other parts stay as they are.
vantor::helper::Result<Geometry> mesh_lines(Geometry geometry, const LineMeshOptions& options,
                                            LineMeshes& made);

// The box around the vertices of `geometry`'s MultiLine, LineSet and PointSet parts (those with
// finite coordinates); nothing when it has none.
std::optional<Extent> line_extent(const Geometry& geometry);

// The radius of tubes and markers for lines and points in `box`: 0.5 % of its diagonal, or 1
// when there is no box, when it is a single point or when its diagonal overflows.
double line_radius_for(const std::optional<Extent>& box);

}  // namespace vantor::geometry
