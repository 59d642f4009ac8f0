#include "geometry/simplify_mesh.hpp"

#include <meshoptimizer.h>

#include <algorithm>
#include <cfloat>
#include <cstdint>
#include <limits>
#include <numeric>

#include "geometry/compact_vertices.hpp"
#include "geometry/regular_grid.hpp"
#include "geometry/s_grid.hpp"

namespace vantor::geometry {
namespace {

using vantor::helper::Result;

// Budget times count needs more than 64 bits for meshes of billions of triangles.
__extension__ typedef unsigned __int128 Wide;

// The simplifier works in 32-bit floats: positions are taken relative to the centre of the
// mesh's box, where a float still resolves millimetres of a model kilometres wide.
std::vector<float> centred_positions(const std::vector<Point>& vertices) {
  Point low = vertices.empty() ? Point{} : vertices[0];
  Point high = low;
  for (const Point& p : vertices) {
    low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
    high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
  }
  const Point centre{low.x + (high.x - low.x) / 2, low.y + (high.y - low.y) / 2,
                     low.z + (high.z - low.z) / 2};
  std::vector<float> positions;
  positions.reserve(3 * vertices.size());
  for (const Point& p : vertices) {
    positions.push_back(static_cast<float>(p.x - centre.x));
    positions.push_back(static_cast<float>(p.y - centre.y));
    positions.push_back(static_cast<float>(p.z - centre.z));
  }
  return positions;
}

// Converts the grids that the writers show as meshes; the writers then find a Tin.
Result<void> grids_to_meshes(Geometry& part) {
  if (const auto* grid = part.get_if<SGrid>()) {
    VANTOR_TRY(Tin tin, convert_to_mesh(*grid, false));
    part = Geometry(std::move(tin));
  } else if (auto* elevation = part.get_if<ElevationGrid>()) {
    VANTOR_TRY(Tin tin, elevation_grid_to_tin(std::move(elevation->grid)));
    part = Geometry(std::move(tin));
  }
  return {};
}

}  // namespace

Simplified simplify_tin(Tin& tin, std::size_t budget) {
  Simplified done{tin.triangles.size(), tin.triangles.size(), 0.0};
  if (tin.triangles.size() <= budget) return done;
  // Indices of 32 bits: larger meshes are far beyond what this step is for and stay as they are.
  if (tin.vertices.size() > std::numeric_limits<std::uint32_t>::max()) return done;

  std::vector<std::uint32_t> indices;
  indices.reserve(3 * tin.triangles.size());
  for (const Triangle& t : tin.triangles) {
    for (std::size_t v : t.vertices) indices.push_back(static_cast<std::uint32_t>(v));
  }
  const std::vector<float> positions = centred_positions(tin.vertices);
  const float scale =
      meshopt_simplifyScale(positions.data(), tin.vertices.size(), 3 * sizeof(float));
  const std::size_t target = 3 * budget;
  std::vector<std::uint32_t> result(indices.size());
  float error = 0.0f;
  std::size_t count = meshopt_simplify(result.data(), indices.data(), indices.size(),
                                       positions.data(), tin.vertices.size(), 3 * sizeof(float),
                                       target, FLT_MAX, meshopt_SimplifyLockBorder, &error);
  double deviation = static_cast<double>(error) * scale;
  if (count > target) {
    // Locked borders (many small pieces, long open edges) can stop the collapses short of the
    // budget: clustering gets there, at the price of holes and moved borders.
    std::vector<std::uint32_t> input(result.begin(), result.begin() + count);
    float sloppy_error = 0.0f;
    count = meshopt_simplifySloppy(result.data(), input.data(), input.size(), positions.data(),
                                   tin.vertices.size(), 3 * sizeof(float), target, FLT_MAX,
                                   &sloppy_error);
    deviation += static_cast<double>(sloppy_error) * scale;
  }
  count = std::min(count, target);
  tin.triangles.resize(count / 3);
  for (std::size_t t = 0; t < count / 3; ++t) {
    tin.triangles[t] = Triangle{{result[3 * t], result[3 * t + 1], result[3 * t + 2]}};
  }
  tin.triangles.shrink_to_fit();
  compact_vertices(tin);
  done.to = tin.triangles.size();
  done.deviation = deviation;
  return done;
}

std::vector<std::size_t> share_budget(const std::vector<std::size_t>& counts, std::size_t budget) {
  const std::size_t total = std::accumulate(counts.begin(), counts.end(), std::size_t{0});
  std::vector<std::size_t> shares(counts.size(), 0);
  if (total <= budget) return counts;

  struct Left {
    Wide remainder;
    std::size_t part;
  };

  std::vector<Left> left;
  std::size_t given = 0;
  for (std::size_t i = 0; i < counts.size(); ++i) {
    const Wide exact = static_cast<Wide>(counts[i]) * budget;
    shares[i] = static_cast<std::size_t>(exact / total);
    given += shares[i];
    left.push_back({exact % total, i});
  }
  std::stable_sort(left.begin(), left.end(),
                   [](const Left& a, const Left& b) { return a.remainder > b.remainder; });
  for (std::size_t i = 0; given < budget && i < left.size(); ++i, ++given) ++shares[left[i].part];
  return shares;
}

Result<Geometry> simplify_meshes(Geometry geometry, std::size_t budget, Simplified& result) {
  result = {};
  std::vector<Geometry> single;
  std::vector<Geometry>* parts = nullptr;
  if (auto* c = geometry.get_if<Collection>()) parts = &c->parts;
  if (auto* s = geometry.get_if<Subdivided>()) parts = &s->parts;
  if (parts == nullptr) {
    single.push_back(std::move(geometry));
    parts = &single;
  }
  std::vector<Tin*> meshes;
  std::vector<std::size_t> counts;
  for (Geometry& part : *parts) {
    VANTOR_TRY_VOID(grids_to_meshes(part));
    if (Tin* tin = part.get_if<Tin>()) {
      meshes.push_back(tin);
      counts.push_back(tin->triangles.size());
    }
  }
  result.from = std::accumulate(counts.begin(), counts.end(), std::size_t{0});
  result.to = result.from;
  if (result.from > budget) {
    const std::vector<std::size_t> shares = share_budget(counts, budget);
    result.to = 0;
    for (std::size_t i = 0; i < meshes.size(); ++i) {
      const Simplified done = simplify_tin(*meshes[i], shares[i]);
      result.to += done.to;
      result.deviation = std::max(result.deviation, done.deviation);
    }
  }
  if (!single.empty()) return std::move(single[0]);
  return geometry;
}

}  // namespace vantor::geometry
