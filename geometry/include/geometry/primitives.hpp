#pragma once

#include <array>
#include <cstddef>
#include <string>

namespace vantor::geometry {

// A vertex position (64-bit floats, z up).
struct Point {
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;

  // Exact per-coordinate comparison (NaN is never equal).
  friend bool operator==(const Point&, const Point&) = default;
};

// One face of a triangle mesh: three indices into the owning vertex list.
struct Triangle {
  std::array<std::size_t, 3> vertices{};

  friend bool operator==(const Triangle&, const Triangle&) = default;
};

// One cell of a tetrahedral solid: four indices into the owning vertex list.
struct Tetrahedron {
  std::array<std::size_t, 4> vertices{};

  friend bool operator==(const Tetrahedron&, const Tetrahedron&) = default;
};

// One edge of a line geometry: two indices into the owning vertex list.
struct Segment {
  std::array<std::size_t, 2> vertices{};

  friend bool operator==(const Segment&, const Segment&) = default;
};

// "Point { x: 1.0, y: 2.5, z: 1e16 }": coordinates in the diagnostic number form.
std::string debug_string(const Point& point);

// "Triangle { vertices: [0, 1, 2] }".
std::string debug_string(const Triangle& triangle);

}  // namespace vantor::geometry
