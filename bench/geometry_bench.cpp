// Conversions of grids into triangle meshes at the sizes users bring.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>

#include "geometry/grid/regular_grid.hpp"
#include "geometry/grid/s_grid.hpp"
#include "geometry/grid/vertex_matcher.hpp"

namespace {

using namespace vantor::geometry;

// nu x nv x nw nodes on a gently curved lattice; every node carries the all-axes corner bit,
// so every face of every cell is shown.
const SGrid& all_faces_grid() {
  // The lambda fills the grid on the first call and the static keeps it, so both matcher
  // benchmarks measure the same nodes and building them stays out of the timed loop.
  static const SGrid grid = [] {
    constexpr std::int64_t nu = 200, nv = 200, nw = 50;
    SGridLayout layout;
    layout.bound = {{0, 0, 0}, {nu, nv, nw}};
    layout.reserved_points = nu * nv * nw;
    layout.has_node_flags = true;
    SGrid g = *SGrid::create({}, layout);
    // Read with the most significant byte first, 0x10 in byte 0 is 0x10 << 24 = 1 << 28.
    const std::uint8_t word[4] = {0x10, 0, 0, 0};  // bit 28
    g.node_flags->flag_data.reserve(4 * nu * nv * nw);
    // u runs fastest, then v, then w. Each pass adds one point and one four-byte flag word, which
    // keeps the two arrays in step: 200 * 200 * 50 = 2,000,000 nodes and 8,000,000 flag bytes.
    for (std::int64_t w = 0; w < nw; ++w) {
      for (std::int64_t v = 0; v < nv; ++v) {
        for (std::int64_t u = 0; u < nu; ++u) {
          const double x = 500000.0 + 25.0 * static_cast<double>(u);
          const double y = 6000000.0 + 25.0 * static_cast<double>(v);
          // The wave depends on x alone, so all layers bend alike and stay 10 apart at every node
          // column.
          const double z = -2000.0 + 10.0 * static_cast<double>(w) + 3.0 * std::sin(x * 1e-3);
          g.push_point({x, y, z});
          (void)g.append_node_flags(word);
        }
      }
    }
    return g;
  }();
  return grid;
}

template <class Matcher>
void BM_ConvertToMesh(benchmark::State& state) {
  const SGrid& grid = all_faces_grid();
  std::size_t triangles = 0;
  // The mesh is freed at the end of each pass, so its release is part of the measured time.
  for (auto _ : state) {
    auto tin = convert_to_mesh_with<Matcher>(grid, false);
    triangles = tin->triangles.size();
    benchmark::DoNotOptimize(tin->vertices.data());
  }
  state.counters["triangles"] = static_cast<double>(triangles);
  // kIsRate only divides by the elapsed time, so the count of one pass has to be multiplied by the
  // iterations here.
  state.counters["triangles/s"] =
      benchmark::Counter(static_cast<double>(triangles) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
}

BENCHMARK(BM_ConvertToMesh<FlatVertexMatcher>)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ConvertToMesh<StdVertexMatcher>)->Unit(benchmark::kMillisecond)->UseRealTime();

// 2000 x 2000 nodes, one in a thousand without data.
const RegularGrid& elevation_grid() {
  static const RegularGrid grid = [] {
    constexpr std::int64_t n = 2000;
    RegularGrid g;
    g.bound = {{0, 0, 0}, {n, n, 1}};
    g.cell_vectors = {Vec3u{10, 0, 0}, Vec3u{0, 10, 0}, Vec3u{0, 0, 1}};
    g.header.feature_info = {500000.0, 6000000.0, 0.0};
    g.elevation.emplace();
    g.elevation->reserve(n * n);
    for (std::int64_t i = 0; i < n * n; ++i) {
      // Because 1000 divides the row length of 2000, the gaps line up: they fall on columns 999
      // and 1999 of every row, 4000 nodes in all.
      if (i % 1000 == 999) {
        g.append_elevation(std::nullopt);
      } else {
        // i % n is the column and the integer quotient i / n the row: i = 4005 gives column 5, row
        // 2.
        g.append_elevation(100.0 * std::sin(static_cast<double>(i % n) * 0.01) +
                           50.0 * std::cos(static_cast<double>(i / n) * 0.013));
      }
    }
    return g;
  }();
  return grid;
}

void BM_ElevationGridToTin(benchmark::State& state) {
  const RegularGrid& grid = elevation_grid();
  std::size_t triangles = 0;
  for (auto _ : state) {
    auto tin = elevation_grid_to_tin(grid);
    triangles = tin->triangles.size();
    benchmark::DoNotOptimize(tin->vertices.data());
  }
  state.counters["triangles"] = static_cast<double>(triangles);
  state.counters["triangles/s"] =
      benchmark::Counter(static_cast<double>(triangles) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
}

BENCHMARK(BM_ElevationGridToTin)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
