#pragma once

#include <vector>

#include "geometry/geometry_header.hpp"
#include "geometry/primitives.hpp"

// The primitive-based kinds: a vertex list plus (except PointSet) primitives whose indices
// point into it. Indices are not re-checked here: readers guarantee them.

namespace vantor::geometry {

struct PointSet {
  GeometryHeader header;
  std::vector<Point> vertices;
};

struct Tin {
  GeometryHeader header;
  std::vector<Point> vertices;
  std::vector<Triangle> triangles;
};

struct MultiLine {
  GeometryHeader header;
  std::vector<Point> vertices;
  std::vector<Segment> segments;
};

struct Tetrahedral {
  GeometryHeader header;
  std::vector<Point> vertices;
  std::vector<Tetrahedron> tetrahedra;
};

// Same content as MultiLine; no reader of ours makes one.
struct LineSet {
  GeometryHeader header;
  std::vector<Point> vertices;
  std::vector<Segment> segments;
};

}  // namespace vantor::geometry
