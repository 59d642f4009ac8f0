// The shown faces of a coloured voxet: the walk over every voxel with the greedy merging of
// coplanar faces of one key. Fields are generated: a smooth field (a temperature rising with
// depth, bent by slow waves) quantised to 256 keys, optionally with noise and dead voxels.
// voxels/s is per CPU second: the walk runs on one thread, and on a shared machine the wall
// time says more about the neighbours.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "geometry/grid/voxel_faces.hpp"

namespace {

using namespace vantor::geometry;

struct Field {
  RegularGrid grid;
  std::vector<double> values;
  std::vector<std::uint16_t> keys;
};

// n[0] x n[1] x n[2] nodes; `noise` is the spread of the added noise in key steps, `dead` the
// share of voxels without a value.
Field make_field(std::int64_t nu, std::int64_t nv, std::int64_t nw, double noise, double dead) {
  Field f;
  f.grid.bound = {{0, 0, 0}, {nu, nv, nw}};
  f.grid.cell_vectors = {Vec3u{50, 0, 0}, Vec3u{0, 50, 0}, Vec3u{0, 0, -20}};
  f.grid.header.feature_info = {500000, 6000000, 0};
  std::mt19937 random(7);
  std::normal_distribution<double> jitter(0, noise);
  std::uniform_real_distribution<double> unit(0, 1);
  const auto size = static_cast<std::size_t>(nu * nv * nw);
  f.values.reserve(size);
  f.keys.reserve(size);
  for (std::int64_t w = 0; w < nw; ++w) {
    for (std::int64_t v = 0; v < nv; ++v) {
      for (std::int64_t u = 0; u < nu; ++u) {
        const double x = static_cast<double>(u) / static_cast<double>(nu);
        const double y = static_cast<double>(v) / static_cast<double>(nv);
        const double z = static_cast<double>(w) / static_cast<double>(nw);
        // 0..1: mostly depth, with gentle lateral waves.
        double t = 0.8 * z + 0.1 * std::sin(6.0 * x) * std::cos(4.0 * y) + 0.1 * x * y;
        if (noise > 0) t += jitter(random) / 255.0;
        const bool is_dead = dead > 0 && unit(random) < dead;
        const double value = is_dead ? std::nan("") : 20.0 + 180.0 * t;
        const double clamped = std::fmin(std::fmax(t, 0.0), 1.0);
        f.values.push_back(value);
        f.keys.push_back(is_dead ? kDeadVoxel
                                 : static_cast<std::uint16_t>(std::lround(255.0 * clamped)));
      }
    }
  }
  return f;
}

void run(benchmark::State& state, const Field& f) {
  std::size_t triangles = 0;
  for (auto _ : state) {
    auto tin = voxel_faces(f.grid, f.values, f.keys, "temperature");
    triangles = tin->triangles.size();
    benchmark::DoNotOptimize(tin->vertices.data());
  }
  state.counters["triangles"] = static_cast<double>(triangles);
  state.counters["voxels/s"] = benchmark::Counter(
      static_cast<double>(f.values.size()) * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate);
}

// 200³ voxels: a smooth field with noise of about one key step and 1% dead voxels.
void BM_VoxelFaces200Noisy(benchmark::State& state) {
  static const Field f = make_field(200, 200, 200, 1.0, 0.01);
  run(state, f);
}

// The size of a real temperature voxet, smooth and without dead voxels.
void BM_VoxelFacesTemperature(benchmark::State& state) {
  static const Field f = make_field(96, 86, 105, 0.0, 0.0);
  run(state, f);
}

// 200³ smooth voxels, none dead: the walk with few faces to merge inside.
void BM_VoxelFaces200Smooth(benchmark::State& state) {
  static const Field f = make_field(200, 200, 200, 0.0, 0.0);
  run(state, f);
}

BENCHMARK(BM_VoxelFaces200Noisy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VoxelFacesTemperature)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VoxelFaces200Smooth)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
