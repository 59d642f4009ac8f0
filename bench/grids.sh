#!/usr/bin/env bash
# Grid benchmark: a generated 200 x 200 x 200 SGrid (8 M cells; float32 points, node flags with
# the outer boundary and three internal fault planes, one cell property) converted end to end
# for ios, android and both, with cells per second and peak memory against the side files'
# size; then grids_bench for the split of the time (voxet read in MB/s, SGrid read, mesh).
#
#   bench/grids.sh [BUILD_DIR] [WORK_DIR]
#
# BUILD_DIR (default build-bench, -DVANTOR_BUILD_BENCH=ON, Release) must hold driver/vantor and
# bench/grids_bench. Inputs are kept in WORK_DIR (default /tmp/vantor-grids). Environment:
# N (200), RUNS (3; the best run is reported).
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$repo/build-bench}"
work="${2:-/tmp/vantor-grids}"
n="${N:-200}"
runs="${RUNS:-3}"
vantor="$build/driver/vantor"
for tool in "$vantor" "$build/bench/grids_bench"; do
  [[ -x "$tool" ]] || { echo "missing $tool: configure $build with -DVANTOR_BUILD_BENCH=ON and build" >&2; exit 2; }
done

if [[ ! -f "$work/sgrid.args" || "$(cat "$work/sgrid.args")" != "$n" ]]; then
  rm -rf "$work/sgrid"
  python3 "$repo/bench/gen_grids.py" sgrid --n "$n" "$work/sgrid/Grids"
  echo "$n" > "$work/sgrid.args"
fi
[[ -d "$work/voxet" ]] || python3 "$repo/bench/gen_grids.py" voxet "$work/voxet/Volumes"

side_kb=$(( $(cat "$work"/sgrid/Grids/*@@ | wc -c) / 1024 ))
cells=$(( (n - 1) * (n - 1) * (n - 1) ))
echo "SGrid ${n}^3: $cells cells, side files $side_kb KB"
source "$repo/bench/measure.sh"
for platform in ios android both; do
  measure "$platform" "$vantor" -i "$work/sgrid" -o "$work/out" --target-platform "$platform"
  awk -v p="$platform" -v s="${seconds[$platform]}" -v c="$cells" -v m="${rss[$platform]}" -v f="$side_kb" 'BEGIN {
    printf "%-8s %6.1f M cells/s  peak %.2f x side files\n", p, c / s / 1e6, m / f }'
done
out_kb=$(( $(cat "$work"/out/featurefiles/0/0/* | wc -c) / 1024 ))
echo "output (both): $out_kb KB"

VANTOR_GRID_BENCH_DIR="$work" "$build/bench/grids_bench"
