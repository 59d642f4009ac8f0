/*
 * Turns the axis entries of a parsed grid object into a frame of origin, axes, node counts, steps,
 * index bounds and cell edge vectors. read_grid_frame fetches each key through find_axis, refuses
 * non-finite values, then derives the rest in stages that build on each other, with the z
 * mirroring last. first_node works on the finished frame, so its point follows the z direction
 * chosen there.
 */
#include "grid/grid_frame.hpp"

#include <cmath>
#include <limits>
#include <string>

#include "geometry/geometry_error.hpp"
#include "helper/numbers.hpp"
#include "parsers/parser_error.hpp"
#include "text/numbers.hpp"

namespace vantor::parsers::gocad {

namespace {

using vantor::geometry::Vec3u;
using vantor::helper::ErrorReport;

// A node count above this cannot be held by a double exactly, nor by any file.
constexpr double kMaxAxisNodes = 9007199254740992.0;  // 2^53

Vec3u to_vec(const std::array<double, 3>& a) { return {a[0], a[1], a[2]}; }

Vec3u scaled(const Vec3u& a, double s) { return {a.x * s, a.y * s, a.z * s}; }

double length(const Vec3u& a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }

Vec3u cross(const Vec3u& a, const Vec3u& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// round(x) half away from zero as a signed 64-bit integer, saturating; NaN gives 0.
std::int64_t round_saturating(double x) {
  if (std::isnan(x)) return 0;
  const double r = std::round(x);
  // The literal rounds to 2^63 as a double, one above the largest int64, so >= catches each value
  // the cast could not hold.
  if (r >= 9223372036854775807.0) return std::numeric_limits<std::int64_t>::max();
  if (r <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(r);
}

bool finite(const std::array<double, 3>& a) {
  return std::isfinite(a[0]) && std::isfinite(a[1]) && std::isfinite(a[2]);
}

ErrorReport not_finite(std::string_view key) {
  return ErrorReport::message("The grid key " + std::string(key) +
                              " holds a value that is not a finite number");
}

}  // namespace

// Takes the first entry for `key` with exactly `count` values that all convert; an entry that
// misses a condition is skipped, so a later one can still serve.
vantor::helper::Result<std::array<double, 3>> find_axis(const std::vector<GocadRecord>& records,
                                                        std::string_view key, std::size_t count) {
  for (const GocadRecord& record : records) {
    if (record.kind != RecordKind::PropertyEntry || record.text != key) continue;
    if (record.values.size() != count) continue;
    // Set afresh for each entry, so a half-converted one leaves nothing behind. With a count of 2
    // the third value stays 1, giving a two-value AXIS_N a single node along W.
    std::array<double, 3> values{0.0, 0.0, 1.0};
    bool numbers = true;
    for (std::size_t i = 0; i < count && numbers; ++i) {
      numbers = scan::to_f64(record.values[i], values[i]);
    }
    if (numbers) return values;
  }
  return ErrorReport::message("No valid " + std::string(key) + " entry found");
}

// Adds AXIS_MIN times the axis vector to the origin, leaving W out unless asked: origin x 100,
// axis (10, 0, 0) and minimum 0.5 give x = 105.
std::array<double, 3> GridFrame::first_node(bool with_w) const {
  std::array<double, 3> p = origin;
  for (std::size_t a = 0; a < (with_w ? 3u : 2u); ++a) {
    p[0] += axis_min[a] * axis[a].x;
    p[1] += axis_min[a] * axis[a].y;
    p[2] += axis_min[a] * axis[a].z;
  }
  return p;
}

vantor::helper::Result<GridFrame> read_grid_frame(const std::vector<GocadRecord>& records,
                                                  GocadType type, bool keep_z) {
  const bool voxet = type == GocadType::Voxet;
  GridFrame frame;
  const char* origin_key = voxet ? "AXIS_O" : "ORIGIN";
  VANTOR_TRY(frame.origin, find_axis(records, origin_key, 3));
  if (!finite(frame.origin)) return not_finite(origin_key);
  constexpr std::array<const char*, 3> kAxisKeys = {"AXIS_U", "AXIS_V", "AXIS_W"};
  for (std::size_t a = 0; a < 3; ++a) {
    VANTOR_TRY(const auto values, find_axis(records, kAxisKeys[a], 3));
    if (!finite(values)) return not_finite(kAxisKeys[a]);
    frame.axis[a] = to_vec(values);
  }
  VANTOR_TRY(frame.axis_min, find_axis(records, "AXIS_MIN", 3));
  if (!finite(frame.axis_min)) return not_finite("AXIS_MIN");
  VANTOR_TRY(frame.axis_max, find_axis(records, "AXIS_MAX", 3));
  if (!finite(frame.axis_max)) return not_finite("AXIS_MAX");
  VANTOR_TRY(const auto counts, find_axis(records, "AXIS_N", voxet ? 3 : 2));
  // A NaN count would pass both comparisons in the loop below and reach the integer cast.
  if (!finite(counts)) return not_finite("AXIS_N");

  // Node counts: whole numbers of at least one node (a fraction is cut off, as for SGrids).
  for (std::size_t a = 0; a < 3; ++a) {
    const double n = std::trunc(counts[a]);
    if (n < 1.0 || n > kMaxAxisNodes) {
      return ErrorReport::message("AXIS_N must hold node counts from 1 to 2^53, not " +
                                  vantor::helper::numbers::format_f64(counts[a]));
    }
    frame.nodes[a] = static_cast<std::uint64_t>(n);
  }
  const std::uint64_t max = std::numeric_limits<std::uint64_t>::max();
  // Dividing tests the product without overflow. Counts are at least 1, so no divisor is zero, and
  // the second product is formed only once the first is known to fit.
  if (frame.nodes[0] > max / frame.nodes[1] ||
      frame.nodes[0] * frame.nodes[1] > max / frame.nodes[2]) {
    return ErrorReport::message("A grid of " + std::to_string(frame.nodes[0]) + " x " +
                                std::to_string(frame.nodes[1]) + " x " +
                                std::to_string(frame.nodes[2]) + " nodes is too large");
  }

  // The axes span AXIS_MIN to AXIS_MAX with AXIS_N nodes: the first node at MIN, the last at
  // MAX, so the step is the extent over n - 1 intervals.
  for (std::size_t a = 0; a < 3; ++a) {
    const double n = static_cast<double>(frame.nodes[a]);
    // Minimum 10, maximum 20 and 6 nodes give step 2, lower bound 5 and upper bound 11, one past
    // the last index. A single node has no interval: step 0, bounds 0 to 1.
    frame.step[a] = frame.nodes[a] > 1 ? (frame.axis_max[a] - frame.axis_min[a]) / (n - 1.0) : 0.0;
    std::int64_t lower =
        frame.step[a] != 0.0 ? round_saturating(frame.axis_min[a] / frame.step[a]) : 0;
    // A start near the int64 limit would overflow once the count is added, so numbering falls back
    // to 0.
    if (lower > std::numeric_limits<std::int64_t>::max() - static_cast<std::int64_t>(n)) lower = 0;
    std::int64_t& lo = a == 0   ? frame.bound.lower.x
                       : a == 1 ? frame.bound.lower.y
                                : frame.bound.lower.z;
    std::int64_t& hi = a == 0   ? frame.bound.upper.x
                       : a == 1 ? frame.bound.upper.y
                                : frame.bound.upper.z;
    lo = lower;
    hi = lower + static_cast<std::int64_t>(frame.nodes[a]);
  }

  // A single-node axis has step 0 and so a zero-length cell, which only the voxet branch replaces.
  for (std::size_t a = 0; a < 3; ++a) frame.cell[a] = scaled(frame.axis[a], frame.step[a]);
  if (voxet) {
    std::size_t flat = 3;
    std::size_t flat_count = 0;
    for (std::size_t a = 0; a < 3; ++a) {
      if (frame.nodes[a] == 1) {
        flat = a;
        ++flat_count;
      }
    }
    if (flat_count > 1) return ParserError::OneDimensionalVoxet();
    if (flat_count == 1) {
      // A 2D voxet: its flat axis becomes the normal of the other two, one cell long.
      const Vec3u& a = frame.cell[(flat + 1) % 3];
      const Vec3u& b = frame.cell[(flat + 2) % 3];
      const Vec3u normal = cross(frame.axis[(flat + 1) % 3], frame.axis[(flat + 2) % 3]);
      const double norm = length(normal);
      // Parallel or zero axes span no plane, and their zero norm would be the divisor below.
      if (norm == 0.0 || !std::isfinite(norm)) {
        return vantor::geometry::GeometryError::InvalidGridOrientation(frame.axis);
      }
      const double cell_length = std::min(length(a), length(b));
      frame.cell[flat] = scaled(normal, cell_length / norm);
    }
  }
  // Must follow the normal's construction, since crossing mirrored axes reverses it: U = (1, 0, 0)
  // and V = (0, 1, 0) give (0, 0, 1), mirrored here to (0, 0, -1); mirroring first would leave (0,
  // 0, 1).
  if (!keep_z) {
    frame.origin[2] = -frame.origin[2];
    for (std::size_t a = 0; a < 3; ++a) {
      frame.axis[a].z = -frame.axis[a].z;
      frame.cell[a].z = -frame.cell[a].z;
    }
  }
  return frame;
}

}  // namespace vantor::parsers::gocad
