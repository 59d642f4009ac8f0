#pragma once

namespace vantor::geometry {

// One vector in model coordinates: `u`, `v`, `w` are its x, y and z components.
struct Vec3u {
  double u = 0.0;
  double v = 0.0;
  double w = 0.0;

  friend bool operator==(const Vec3u&, const Vec3u&) = default;
};

}  // namespace vantor::geometry
