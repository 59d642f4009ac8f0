#pragma once

// Checks that a triangle mesh is the closed, outward-facing surface of a solid.

#include <map>
#include <utility>

#include "geometry/primitive_based.hpp"

namespace vantor::geometry::testing {

// Six times the volume the triangles enclose: positive when they face outwards.
inline double signed_volume6(const Tin& tin) {
  double sum = 0;
  for (const Triangle& t : tin.triangles) {
    const Point& a = tin.vertices[t.vertices[0]];
    const Point& b = tin.vertices[t.vertices[1]];
    const Point& c = tin.vertices[t.vertices[2]];
    sum += a.x * (b.y * c.z - b.z * c.y) - a.y * (b.x * c.z - b.z * c.x) +
           a.z * (b.x * c.y - b.y * c.x);
  }
  return sum;
}

// True when every edge is walked once each way: a closed surface, consistently oriented.
inline bool closed_and_consistent(const Tin& tin) {
  std::map<std::pair<std::size_t, std::size_t>, int> edges;
  for (const Triangle& t : tin.triangles) {
    for (int k = 0; k < 3; ++k) {
      ++edges[{t.vertices[k], t.vertices[(k + 1) % 3]}];
    }
  }
  for (const auto& [edge, count] : edges) {
    if (count != 1) return false;
    auto back = edges.find({edge.second, edge.first});
    if (back == edges.end() || back->second != 1) return false;
  }
  return true;
}

}  // namespace vantor::geometry::testing
