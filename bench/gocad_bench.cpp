// GOCAD reader on a large TSurf: the full parse and the header scan, in MB/s. The input is
// VANTOR_BENCH_TSURF or /tmp/big.ts, made with
//   python3 ../shared/tools/gen-models/gen_models.py tsurf --triangles 2100000 /tmp/big.ts
// (about 100 MB). Compare with bench/parse_floor and `cat` on the same file. The argument of
// BM_ParseGocad is the number of threads the body may be read on (1: no pool).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "helper/thread_pool.hpp"
#include "parsers/gocad/header_scan.hpp"
#include "parsers/gocad/parse_gocad.hpp"

namespace {

std::filesystem::path input() {
  const char* env = std::getenv("VANTOR_BENCH_TSURF");
  return env != nullptr ? std::filesystem::path(env) : std::filesystem::path("/tmp/big.ts");
}

void BM_ParseGocad(benchmark::State& state) {
  const auto path = input();
  if (!std::filesystem::exists(path)) {
    state.SkipWithError(("missing input " + path.string()).c_str());
    return;
  }
  const auto threads = static_cast<unsigned>(state.range(0));
  vantor::helper::ThreadPool pool(threads);
  vantor::parsers::gocad::GocadParseOptions options;
  if (threads > 1) options.pool = &pool;
  for (auto _ : state) {
    auto geometry =
        vantor::parsers::gocad::parse_gocad(path.parent_path(), path.filename().string(), options);
    if (!geometry) state.SkipWithError(geometry.error().display().c_str());
    benchmark::DoNotOptimize(geometry);
  }
  state.SetBytesProcessed(state.iterations() *
                          static_cast<std::int64_t>(std::filesystem::file_size(path)));
}

void BM_ReadObjectHeaders(benchmark::State& state) {
  const auto path = input();
  if (!std::filesystem::exists(path)) {
    state.SkipWithError(("missing input " + path.string()).c_str());
    return;
  }
  for (auto _ : state) {
    auto headers = vantor::parsers::gocad::read_object_headers(
        path.parent_path(), path.filename().string(), vantor::parsers::gocad::kTSurfKind);
    if (!headers) state.SkipWithError(headers.error().display().c_str());
    benchmark::DoNotOptimize(headers);
  }
  state.SetBytesProcessed(state.iterations() *
                          static_cast<std::int64_t>(std::filesystem::file_size(path)));
}

BENCHMARK(BM_ParseGocad)
    ->Arg(1)
    ->Arg(2)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);
BENCHMARK(BM_ReadObjectHeaders)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

BENCHMARK_MAIN();
