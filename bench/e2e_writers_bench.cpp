// The writers alone on a terrain-like mesh of about a million vertices and two million
// triangles: USD ASCII and OBJ with the default 1 MiB file buffers and with 8 KiB buffers, on one
// thread and formatted on a pool of two (wall time: the pool's workers are not in the CPU time).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "geometry/geometry.hpp"
#include "helper/thread_pool.hpp"
#include "writers/obj_writer.hpp"
#include "writers/usd_writer.hpp"
#include "writers/writer_context.hpp"

namespace {

namespace fs = std::filesystem;
using namespace vantor::geometry;

Geometry terrain(std::size_t columns, std::size_t rows) {
  Tin tin;
  tin.header.name = "terrain";
  tin.vertices.reserve(columns * rows);
  for (std::size_t j = 0; j < rows; ++j) {
    for (std::size_t i = 0; i < columns; ++i) {
      const double x = 512345.11 + 12.5 * static_cast<double>(i);
      const double y = 7012345.37 + 12.5 * static_cast<double>(j);
      const double z = -1955.0 + 40.0 * std::sin(0.01 * static_cast<double>(i)) +
                       std::round(1e4 * std::cos(0.013 * static_cast<double>(j))) / 1e4;
      tin.vertices.push_back({x, y, z});
    }
  }
  for (std::size_t j = 0; j + 1 < rows; ++j) {
    for (std::size_t i = 0; i + 1 < columns; ++i) {
      const std::size_t a = j * columns + i;
      tin.triangles.push_back(Triangle{{a, a + 1, a + columns}});
      tin.triangles.push_back(Triangle{{a + 1, a + columns + 1, a + columns}});
    }
  }
  Collection c;
  c.header.name = "terrain";
  c.parts.push_back(std::move(tin));
  return Geometry(std::move(c));
}

const Geometry& mesh() {
  static const Geometry g = terrain(1250, 840);  // 1.05 M vertices, 2.1 M triangles
  return g;
}

fs::path scratch() {
  static const fs::path dir =
      fs::temp_directory_path() / ("vantor_writers_bench_" + std::to_string(::getpid()));
  return dir;
}

template <bool kUsd>
void BM_Write(benchmark::State& state) {
  const Geometry& g = mesh();
  std::size_t round = 0;
  vantor::helper::ThreadPool pool(static_cast<unsigned>(state.range(1)));
  for (auto _ : state) {
    const fs::path folder = scratch() / std::to_string(round++);
    vantor::writers::WriterContext ctx(folder, static_cast<std::size_t>(state.range(0)));
    ctx.set_pool(&pool);
    auto written =
        kUsd ? vantor::writers::usd::write_file(g, ctx) : vantor::writers::obj::write_file(g, ctx);
    auto closed = ctx.close();
    if (!written || !closed) state.SkipWithError("write failed");
    state.PauseTiming();
    fs::remove_all(folder);
    state.ResumeTiming();
  }
  state.counters["triangles/s"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * 2.1e6, benchmark::Counter::kIsRate);
}

// Arguments: file buffer bytes, threads.
BENCHMARK(BM_Write<true>)
    ->Name("usd")
    ->Args({8192, 1})
    ->Args({1 << 20, 1})
    ->Args({1 << 20, 2})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Write<false>)
    ->Name("obj")
    ->Args({8192, 1})
    ->Args({1 << 20, 1})
    ->Args({1 << 20, 2})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
