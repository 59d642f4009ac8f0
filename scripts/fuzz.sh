#!/usr/bin/env bash
# Builds the libFuzzer targets with clang, AddressSanitizer and UBSan, and runs each one for a
# while on fresh inputs: its saved inputs (fuzz/corpus/<target>) are the seeds, new ones go to a
# scratch folder. Any finding (crash, sanitizer report, leak, timeout, memory limit) fails, so a
# target that cannot fuzz fails too; its input is kept under <build>/findings/.
#
#   scripts/fuzz.sh [SECONDS_PER_TARGET] [BUILD_DIR] [TARGET...]
#
# Defaults: 30 seconds, build-fuzz, every target. Prints each target's executions per second.
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-30}"
build="${2:-$repo/build-fuzz}"
# Every fuzz/<name>_fuzz.cpp is a target (fuzz/CMakeLists.txt finds them the same way); naming
# some on the command line after the build folder runs only those: fuzz.sh 30 build-fuzz obj_fuzz
targets=()
for source in "$repo"/fuzz/*_fuzz.cpp; do
  targets+=("$(basename "$source" .cpp)")
done
if (($# > 2)); then
  targets=("${@:3}")
fi
# gocad_fuzz parses each input six times and more (two buffer sizes, every object, ranges on
# threads) and lights up thousands of coverage features: libFuzzer's entropic bookkeeping per
# feature then costs more than the parses (under load, 750 against 2500 inputs per CPU second).
declare -A extra=([gocad_fuzz]="-entropic=0")

cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DVANTOR_BUILD_FUZZ=ON -DVANTOR_SANITIZE=ON \
  -DVANTOR_BUILD_TESTS=OFF -DVANTOR_WERROR=ON ${CMAKE_FLAGS:-}
cmake --build "$build" -j "${JOBS:-$(nproc)}" --target "${targets[@]}"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
findings="$build/findings"
mkdir -p "$findings"
failed=0
for target in "${targets[@]}"; do
  mkdir -p "$work/$target"
  log="$work/$target.log"
  # shellcheck disable=SC2086
  if "$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$findings/$target-" ${extra[$target]:-} \
    "$work/$target" "$repo/fuzz/corpus/$target" >"$log" 2>&1; then
    runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")"
    rate="$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")"
    echo "fuzz: $target: $runs inputs in ${seconds} s, $rate per second, no finding"
  else
    echo "fuzz: $target FAILED; its report:" >&2
    tail -n 60 "$log" >&2
    failed=1
  fi
done
exit "$failed"
