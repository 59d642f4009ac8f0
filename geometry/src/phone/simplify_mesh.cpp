#include "geometry/phone/simplify_mesh.hpp"

#if VANTOR_HAVE_MESHOPTIMIZER
#include <meshoptimizer.h>
#endif

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>

#include "compact_vertices.hpp"
#include "finite_coordinates.hpp"
#include "geometry/grid/regular_grid.hpp"
#include "geometry/grid/s_grid.hpp"
#include "parts_or_whole.hpp"

namespace vantor::geometry {
namespace {

using vantor::helper::Result;

// Budget times count needs more than 64 bits for meshes of billions of triangles.
__extension__ typedef unsigned __int128 Wide;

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

bool can_simplify() {
#if VANTOR_HAVE_MESHOPTIMIZER
  return true;
#else
  return false;
#endif
}

namespace {

// Meshes larger than this are simplified tile by tile first: the simplifier's own tables take
// about 120 bytes a triangle, which on a mesh of millions would be several times the mesh.
constexpr std::size_t kTileTriangles = std::size_t{1} << 17;

// One simplifier pass over `indices` (vertex numbers into `positions`, three a triangle) in
// place: edge collapses with the border locked, then clustering when they stop short of
// `target` indices. Returns the new index count and adds the deviation (model units).
std::size_t simplify_pass(std::vector<std::uint32_t>& indices, const std::vector<float>& positions,
                          std::size_t target, double& deviation) {
#if VANTOR_HAVE_MESHOPTIMIZER
  const std::size_t vertex_count = positions.size() / 3;
  const float scale = meshopt_simplifyScale(positions.data(), vertex_count, 3 * sizeof(float));
  float error = 0.0f;
  std::size_t count = meshopt_simplify(indices.data(), indices.data(), indices.size(),
                                       positions.data(), vertex_count, 3 * sizeof(float), target,
                                       FLT_MAX, meshopt_SimplifyLockBorder, &error);
  double pass_deviation = static_cast<double>(error) * scale;
  if (count > target) {
    // Locked borders (many small pieces, long open edges) can stop the collapses short of the
    // budget: clustering gets there, at the price of holes and moved borders.
    const std::vector<std::uint32_t> input(indices.begin(),
                                           indices.begin() + static_cast<std::ptrdiff_t>(count));
    float sloppy_error = 0.0f;
    count = meshopt_simplifySloppy(indices.data(), input.data(), input.size(), positions.data(),
                                   vertex_count, 3 * sizeof(float), target, FLT_MAX, &sloppy_error);
    pass_deviation += static_cast<double>(sloppy_error) * scale;
    count = std::min(count, target);
  }
  deviation = std::max(deviation, pass_deviation);
  indices.resize(count);
  return count;
#else
  // Never reached: the driver refuses --max-triangles first (can_simplify).
  (void)positions;
  (void)target;
  (void)deviation;
  return indices.size();
#endif
}

// The triangles of `tin` as 32-bit indices into a compact vertex list. The simplifier works in
// 32-bit floats: positions are taken relative to the centre of the mesh's box, where a float
// still resolves millimetres of a model kilometres wide.
struct Packed {
  std::vector<std::uint32_t> indices;
  std::vector<float> positions;
  std::vector<std::uint32_t> vertices;  // packed vertex -> vertex of the mesh
};

// Packs the triangles `order[begin, end)` of `tin`; `local` (one entry per mesh vertex, all
// kNone) maps mesh vertices to packed ones while packing and is left all kNone again.
Packed pack(const Tin& tin, const std::vector<std::uint32_t>& order, std::size_t begin,
            std::size_t end, std::vector<std::uint32_t>& local, const Point& centre) {
  constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();
  Packed packed;
  packed.indices.reserve(3 * (end - begin));
  for (std::size_t i = begin; i < end; ++i) {
    for (std::size_t v : tin.triangles[order[i]].vertices) {
      if (local[v] == kNone) {
        local[v] = static_cast<std::uint32_t>(packed.vertices.size());
        packed.vertices.push_back(static_cast<std::uint32_t>(v));
        const Point& p = tin.vertices[v];
        packed.positions.push_back(static_cast<float>(p.x - centre.x));
        packed.positions.push_back(static_cast<float>(p.y - centre.y));
        packed.positions.push_back(static_cast<float>(p.z - centre.z));
      }
      packed.indices.push_back(local[v]);
    }
  }
  for (std::uint32_t v : packed.vertices) local[v] = kNone;
  return packed;
}

// Splits a large mesh into tiles of about kTileTriangles (by triangle centre, over the two
// longest axes of its box) and simplifies each, borders locked, so that the seams between tiles
// stay closed; the tiles together keep about `target` triangles. Replaces the triangles.
void simplify_tiles(Tin& tin, std::size_t target, const Point& low, const Point& high,
                    double& deviation) {
  const std::size_t tiles = (tin.triangles.size() + kTileTriangles - 1) / kTileTriangles;
  const double extent[3] = {high.x - low.x, high.y - low.y, high.z - low.z};
  int a = 0, b = 1;
  for (int axis : {1, 2}) {
    if (extent[axis] > extent[a]) {
      b = a;
      a = axis;
    } else if (axis != a && (b == a || extent[axis] > extent[b])) {
      b = axis;
    }
  }
  const double ratio = extent[b] > 0 ? extent[a] / extent[b] : static_cast<double>(tiles);
  const auto columns = static_cast<std::size_t>(std::clamp(
      std::ceil(std::sqrt(static_cast<double>(tiles) * ratio)), 1.0, static_cast<double>(tiles)));
  const std::size_t rows = (tiles + columns - 1) / columns;
  const auto coordinate = [](const Point& p, int axis) {
    return axis == 0 ? p.x : axis == 1 ? p.y : p.z;
  };
  const auto cell = [&](double value, int axis, std::size_t cells) -> std::size_t {
    if (!(extent[axis] > 0)) return 0;
    const double low_value = axis == 0 ? low.x : axis == 1 ? low.y : low.z;
    const double at = (value - low_value) / extent[axis] * static_cast<double>(cells);
    if (!(at > 0)) return 0;
    return std::min(static_cast<std::size_t>(at), cells - 1);
  };
  // Triangles ordered by tile (a counting sort), in their own order within a tile.
  std::vector<std::uint32_t> tile_of(tin.triangles.size());
  std::vector<std::size_t> starts(columns * rows + 1, 0);
  for (std::size_t t = 0; t < tin.triangles.size(); ++t) {
    const auto& v = tin.triangles[t].vertices;
    double ca = 0, cb = 0;
    for (std::size_t k = 0; k < 3; ++k) {
      ca += coordinate(tin.vertices[v[k]], a) / 3;
      cb += coordinate(tin.vertices[v[k]], b) / 3;
    }
    tile_of[t] = static_cast<std::uint32_t>(cell(cb, b, rows) * columns + cell(ca, a, columns));
    ++starts[tile_of[t] + 1];
  }
  for (std::size_t i = 1; i < starts.size(); ++i) starts[i] += starts[i - 1];
  std::vector<std::uint32_t> order(tin.triangles.size());
  {
    std::vector<std::size_t> next(starts.begin(), starts.end() - 1);
    for (std::size_t t = 0; t < tin.triangles.size(); ++t) {
      order[next[tile_of[t]]++] = static_cast<std::uint32_t>(t);
    }
  }
  tile_of = {};
  std::vector<std::size_t> counts;
  for (std::size_t i = 0; i + 1 < starts.size(); ++i) counts.push_back(starts[i + 1] - starts[i]);
  const std::vector<std::size_t> shares = share_budget(counts, target);

  const Point centre{low.x + (high.x - low.x) / 2, low.y + (high.y - low.y) / 2,
                     low.z + (high.z - low.z) / 2};
  std::vector<std::uint32_t> local(tin.vertices.size(), std::numeric_limits<std::uint32_t>::max());
  std::vector<Triangle> kept;
  for (std::size_t i = 0; i < counts.size(); ++i) {
    if (counts[i] == 0) continue;
    Packed tile = pack(tin, order, starts[i], starts[i + 1], local, centre);
    if (counts[i] > shares[i])
      simplify_pass(tile.indices, tile.positions, 3 * shares[i], deviation);
    for (std::size_t k = 0; k + 2 < tile.indices.size(); k += 3) {
      kept.push_back(Triangle{{tile.vertices[tile.indices[k]], tile.vertices[tile.indices[k + 1]],
                               tile.vertices[tile.indices[k + 2]]}});
    }
  }
  tin.triangles = std::move(kept);
}

}  // namespace

Simplified simplify_tin(Tin& tin, std::size_t budget) {
  Simplified done{tin.triangles.size(), tin.triangles.size(), 0.0};
  if (tin.triangles.size() <= budget) return done;
  // Indices of 32 bits: larger meshes are far beyond what this step is for and stay as they are.
  if (tin.vertices.size() >= std::numeric_limits<std::uint32_t>::max() ||
      tin.triangles.size() >= std::numeric_limits<std::uint32_t>::max() / 3) {
    return done;
  }
  Point low = tin.vertices.empty() ? Point{} : tin.vertices[0];
  Point high = low;
  for (const Point& p : tin.vertices) {
    low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
    high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
  }
  const Point centre{low.x + (high.x - low.x) / 2, low.y + (high.y - low.y) / 2,
                     low.z + (high.z - low.z) / 2};
  double tiles_deviation = 0.0;
  double deviation = 0.0;
  // The whole-mesh pass below then has twice the budget to work on: enough room to simplify
  // across the seams between tiles.
  if (tin.triangles.size() > 2 * kTileTriangles && tin.triangles.size() / 2 > budget) {
    simplify_tiles(tin, 2 * budget, low, high, tiles_deviation);
    compact_vertices(tin);
  }
  if (tin.triangles.size() > budget) {
    std::vector<std::uint32_t> order(tin.triangles.size());
    std::iota(order.begin(), order.end(), std::uint32_t{0});
    std::vector<std::uint32_t> local(tin.vertices.size(),
                                     std::numeric_limits<std::uint32_t>::max());
    Packed whole = pack(tin, order, 0, order.size(), local, centre);
    order = {};
    local = {};
    tin.triangles = {};
    const std::size_t count = simplify_pass(whole.indices, whole.positions, 3 * budget, deviation);
    tin.triangles.resize(count / 3);
    for (std::size_t t = 0; t < count / 3; ++t) {
      tin.triangles[t] =
          Triangle{{whole.vertices[whole.indices[3 * t]], whole.vertices[whole.indices[3 * t + 1]],
                    whole.vertices[whole.indices[3 * t + 2]]}};
    }
  }
  compact_vertices(tin);
  done.to = tin.triangles.size();
  done.deviation = tiles_deviation + deviation;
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
  std::vector<Tin*> meshes;
  std::vector<std::size_t> counts;
  for (Geometry& part : parts_or_whole(geometry)) {
    VANTOR_TRY_VOID(grids_to_meshes(part));
    if (Tin* tin = part.get_if<Tin>()) {
      meshes.push_back(tin);
      counts.push_back(tin->triangles.size());
    }
  }
  result.from = std::accumulate(counts.begin(), counts.end(), std::size_t{0});
  result.to = result.from;
  if (result.from > budget) {
    for (const Tin* tin : meshes) {
      VANTOR_TRY_VOID(require_finite(tin->vertices, "Cannot simplify ", tin->header.name));
    }
    const std::vector<std::size_t> shares = share_budget(counts, budget);
    result.to = 0;
    for (std::size_t i = 0; i < meshes.size(); ++i) {
      const Simplified done = simplify_tin(*meshes[i], shares[i]);
      result.to += done.to;
      result.deviation = std::max(result.deviation, done.deviation);
    }
  }
  return geometry;
}

}  // namespace vantor::geometry
