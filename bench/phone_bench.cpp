// The steps of the phone options on their own: the simplifier on a 2.1 M-triangle TSurf down to
// 100 000 (with the deviation it reports), tubes for the corpus's closed_lines.pl and markers
// for 10^6 points, in triangles made per second. The TSurf is VANTOR_BENCH_TSURF or
// /tmp/big.ts, made with
//   python3 ../shared/tools/gen-models/gen_models.py tsurf --triangles 2100000 /tmp/big.ts
// bench/phone.sh runs the whole tool with and without the options next to this.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "geometry/collection.hpp"
#include "geometry/phone/line_mesh.hpp"
#include "geometry/phone/simplify_mesh.hpp"
#include "parsers/gocad/parse_gocad.hpp"

namespace {

namespace fs = std::filesystem;
using vantor::geometry::Geometry;

// The first object of a GOCAD file, its parts merged; nothing when it cannot be read.
std::optional<Geometry> read_merged(const fs::path& path, benchmark::State& state) {
  if (!fs::exists(path)) {
    state.SkipWithError(("missing input " + path.string()).c_str());
    return std::nullopt;
  }
  vantor::parsers::gocad::GocadParseOptions options;
  auto parsed =
      vantor::parsers::gocad::parse_gocad(path.parent_path(), path.filename().string(), options);
  if (!parsed) {
    state.SkipWithError(parsed.error().display().c_str());
    return std::nullopt;
  }
  auto merged = vantor::geometry::flatten(Geometry(std::move(*parsed)));
  if (!merged) {
    state.SkipWithError(merged.error().display().c_str());
    return std::nullopt;
  }
  return std::move(*merged);
}

fs::path big_tsurf() {
  const char* env = std::getenv("VANTOR_BENCH_TSURF");
  return env != nullptr ? fs::path(env) : fs::path("/tmp/big.ts");
}

fs::path corpus() {
  const char* env = std::getenv("VANTOR_SHARED_DIR");
  return fs::path(env != nullptr ? env : "../shared") / "corpus";
}

void BM_SimplifyBigSurface(benchmark::State& state) {
  const auto surface = read_merged(big_tsurf(), state);
  if (!surface) return;
  const auto& tin = *surface->get_if<vantor::geometry::Tin>();
  vantor::geometry::Simplified done;
  for (auto _ : state) {
    state.PauseTiming();
    vantor::geometry::Tin copy = tin;
    state.ResumeTiming();
    done = vantor::geometry::simplify_tin(copy, static_cast<std::size_t>(state.range(0)));
    benchmark::DoNotOptimize(copy);
  }
  state.counters["from"] = static_cast<double>(done.from);
  state.counters["to"] = static_cast<double>(done.to);
  state.counters["deviation"] = done.deviation;
}

void BM_TubesClosedLines(benchmark::State& state) {
  const auto lines = read_merged(corpus() / "opengeode/closed_lines.pl", state);
  if (!lines) return;
  std::size_t triangles = 0;
  for (auto _ : state) {
    vantor::geometry::LineMeshes made;
    auto tubes = vantor::geometry::mesh_lines(*lines, {}, made);
    triangles = made.to;
    benchmark::DoNotOptimize(tubes);
  }
  state.counters["triangles"] = static_cast<double>(triangles);
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(triangles));
}

void BM_MarkersMillionPoints(benchmark::State& state) {
  vantor::geometry::PointSet points;
  for (int i = 0; i < 1000000; ++i) {
    points.vertices.push_back(
        {512345.0 + (i % 1000) * 2.5, 7012345.0 + (i / 1000) * 2.5, -100.0 - (i % 37) * 0.5});
  }
  const Geometry set(std::move(points));
  for (auto _ : state) {
    vantor::geometry::LineMeshes made;
    auto markers = vantor::geometry::mesh_lines(set, {}, made);
    benchmark::DoNotOptimize(markers);
  }
  state.SetItemsProcessed(state.iterations() * 8000000);
}

BENCHMARK(BM_SimplifyBigSurface)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_TubesClosedLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MarkersMillionPoints)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
