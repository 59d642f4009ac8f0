#pragma once

namespace vantor::geometry {

// One vector in model coordinates, such as the step between neighbouring grid nodes along
// the grid's u, v or w axis (the name says which axes it serves, its fields what it holds).
struct Vec3u {
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;

  friend bool operator==(const Vec3u&, const Vec3u&) = default;
};

}  // namespace vantor::geometry
