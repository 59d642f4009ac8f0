// The cost of counting a tree before a run that shows its progress line, to set against the
// run itself (bench/e2e.sh times the run on the same tree).
//
//   VANTOR_BENCH_TREE=/tmp/vantor-e2e/tree count_input_bench

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

#include "args.hpp"
#include "walk.hpp"

namespace {

void BM_CountInput(benchmark::State& state) {
  const char* tree = std::getenv("VANTOR_BENCH_TREE");
  if (tree == nullptr) {
    state.SkipWithError("set VANTOR_BENCH_TREE to a folder tree (bench/e2e.sh makes one)");
    return;
  }
  vantor::Args args;
  args.input_path = tree;
  args.output_path = std::filesystem::temp_directory_path() / "vantor-count-bench-out";
  for (auto _ : state) {
    const vantor::InputTotals totals = vantor::count_input(args);
    benchmark::DoNotOptimize(totals);
    state.counters["files"] = static_cast<double>(totals.files);
  }
}

BENCHMARK(BM_CountInput)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
