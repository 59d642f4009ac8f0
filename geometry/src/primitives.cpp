/*
 * Renders a point or a triangle as one line of debug text, with coordinates written by debug_f64
 * and vertex indices as plain integers.
 */
#include "geometry/primitives.hpp"

#include <string>

#include "helper/numbers.hpp"

namespace vantor::geometry {

std::string debug_string(const Point& point) {
  using vantor::helper::numbers::debug_f64;
  return "Point { x: " + debug_f64(point.x) + ", y: " + debug_f64(point.y) +
         ", z: " + debug_f64(point.z) + " }";
}

std::string debug_string(const Triangle& triangle) {
  // Vertices 0, 1 and 2 give "Triangle { vertices: [0, 1, 2] }".
  return "Triangle { vertices: [" + std::to_string(triangle.vertices[0]) + ", " +
         std::to_string(triangle.vertices[1]) + ", " + std::to_string(triangle.vertices[2]) + "] }";
}

}  // namespace vantor::geometry
