// Where the time of a grid conversion goes: reading a voxet's property files, reading an SGrid
// (text, node flags, points, cell property) and turning it into a mesh. Inputs come from
// bench/gen_grids.py in $VANTOR_GRID_BENCH_DIR (default /tmp/vantor-grids; bench/grids.sh
// makes them).

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "geometry/grid/s_grid.hpp"
#include "helper/thread_pool.hpp"
#include "parsers/gocad/parse_gocad.hpp"

namespace {

namespace fs = std::filesystem;

fs::path bench_dir() {
  const char* dir = std::getenv("VANTOR_GRID_BENCH_DIR");
  return dir != nullptr ? fs::path(dir) : fs::path("/tmp/vantor-grids");
}

// Bytes of the *@@ side files in `dir`.
std::int64_t side_bytes(const fs::path& dir) {
  // Only the folder itself is listed, not its subfolders, and the text file beside the side files
  // is not counted, so the reported bytes per second refer to the binary data alone. A name needs
  // at least one character before the suffix: "a@@" counts, "@@" does not.
  std::int64_t total = 0;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name.size() > 2 && name.ends_with("@@"))
      total += static_cast<std::int64_t>(entry.file_size());
  }
  return total;
}

void BM_VoxetRead(benchmark::State& state) {
  const fs::path dir = bench_dir() / "voxet" / "Volumes";
  // Checked first because side_bytes lists this folder after the loop, and directory_iterator
  // throws when the folder does not exist.
  if (!fs::exists(dir / "volume.ts")) {
    state.SkipWithError("no voxet input: run bench/grids.sh");
    return;
  }
  for (auto _ : state) {
    auto g = vantor::parsers::gocad::parse_gocad(dir, "volume.ts", {});
    if (!g) state.SkipWithError(g.error().display().c_str());
    benchmark::DoNotOptimize(g);
  }
  state.SetBytesProcessed(state.iterations() * side_bytes(dir));
}

const vantor::geometry::SGrid* sgrid_of(const vantor::parsers::FileGeometries& g) {
  // The pointer refers into g and is valid only as long as g lives; it is null when the file gave
  // no parts or the first one is not an SGrid.
  return g.parts.empty() ? nullptr : g.parts[0].get_if<vantor::geometry::SGrid>();
}

void BM_SGridRead(benchmark::State& state) {
  const fs::path dir = bench_dir() / "sgrid" / "Grids";
  if (!fs::exists(dir / "block.ts")) {
    state.SkipWithError("no SGrid input: run bench/grids.sh");
    return;
  }
  std::int64_t cells = 0;
  for (auto _ : state) {
    auto g = vantor::parsers::gocad::parse_gocad(dir, "block.ts", {});
    if (!g) {
      state.SkipWithError(g.error().display().c_str());
      // SkipWithError does not leave a range-for loop by itself, and the lines below dereference
      // the result.
      return;
    }
    const auto* grid = sgrid_of(*g);
    // The bounds count nodes, and a cell lies between two neighbours on each axis: 11 x 11 x 6
    // nodes make 10 * 10 * 5 = 500 cells. Taken inside the loop because the grid is gone after
    // each pass.
    cells = static_cast<std::int64_t>((grid->bound.du() - 1) * (grid->bound.dv() - 1) *
                                      (grid->bound.dw() - 1));
    benchmark::DoNotOptimize(g);
  }
  state.SetBytesProcessed(state.iterations() * side_bytes(dir));
  // This kind of rate multiplies by the iterations itself, so the cells of one pass are passed in.
  state.counters["cells/s"] =
      benchmark::Counter(static_cast<double>(cells), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_SGridToMesh(benchmark::State& state) {
  const fs::path dir = bench_dir() / "sgrid" / "Grids";
  // Parsed once ahead of the loop, so only the meshing is timed; g must outlive the grid reference
  // taken from it.
  auto g = vantor::parsers::gocad::parse_gocad(dir, "block.ts", {});
  if (!g) {
    state.SkipWithError(g.error().display().c_str());
    return;
  }
  const auto& grid = *sgrid_of(*g);
  // The argument is the thread count the face walk is split over (1: no pool).
  std::optional<vantor::helper::ThreadPool> pool;
  // The workers start before timing begins; with one thread the optional stays empty and the
  // conversion gets a null pool.
  if (state.range(0) > 1) pool.emplace(static_cast<unsigned>(state.range(0)));
  std::size_t triangles = 0;
  for (auto _ : state) {
    auto mesh = vantor::geometry::convert_to_face_mesh(grid, pool ? &*pool : nullptr);
    triangles = mesh->triangle_count();
    benchmark::DoNotOptimize(mesh);
  }
  const double cells =
      static_cast<double>((grid.bound.du() - 1) * (grid.bound.dv() - 1) * (grid.bound.dw() - 1));
  state.counters["cells/s"] =
      benchmark::Counter(cells, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["triangles"] = static_cast<double>(triangles);
}

// Without UseRealTime the rates are per CPU second, so waiting for the disk does not lower them.
BENCHMARK(BM_VoxetRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SGridRead)->Unit(benchmark::kMillisecond);
// Wall time is used here because the work of pool threads is missing from the benchmark thread's
// CPU time.
BENCHMARK(BM_SGridToMesh)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
