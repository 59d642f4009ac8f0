#!/usr/bin/env bash
# Grid benchmark: a generated 200 x 200 x 200 SGrid (8 M cells; float32 points, node flags with
# the outer boundary and three internal fault planes, one cell property) converted end to end
# for ios, android and both, with cells per second and peak memory against the side files'
# size; then, side by side at -j 1, the SGrid (ios) against a generated TSurf with as many
# triangles (its cost per output triangle), `both` against `ios`, and -j 2 against -j 1 for
# `both`; last grids_bench for the split of the time (voxet read in MB/s, SGrid read, mesh).
#
#   bench/grids.sh [BUILD_DIR] [WORK_DIR]
#
# BUILD_DIR (default build-bench, -DVANTOR_BUILD_BENCH=ON, Release) must hold driver/vantor and
# bench/grids_bench. Inputs are kept in WORK_DIR (default /tmp/vantor-grids). Environment:
# N (200), RUNS (3; the best run is reported), PAIRS (11; the -j 1 / -j 2 pairs).
set -euo pipefail
# shellcheck source=bench/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh" /tmp/vantor-grids "$@"
n="${N:-200}"
need_programs "$build/bench/grids_bench"
need_generator

if [[ ! -f "$work/sgrid.args" || "$(cat "$work/sgrid.args")" != "$n" ]]; then
  rm -rf "$work/sgrid"
  python3 "$repo/bench/gen_grids.py" sgrid --n "$n" "$work/sgrid/Grids"
  echo "$n" > "$work/sgrid.args"
fi
[[ -d "$work/voxet" ]] || python3 "$repo/bench/gen_grids.py" voxet "$work/voxet/Volumes"

side_kb=$(( $(cat "$work"/sgrid/Grids/*@@ | wc -c) / 1024 ))
cells=$(( (n - 1) * (n - 1) * (n - 1) ))
echo "SGrid ${n}^3: $cells cells, side files $side_kb KB"
for platform in ios android both; do
  measure "$platform" "$vantor" -i "$work/sgrid" -o "$work/out" --target-platform "$platform"
  awk -v p="$platform" -v s="${seconds[$platform]}" -v c="$cells" -v m="${rss[$platform]}" -v f="$side_kb" 'BEGIN {
    printf "%-8s %6.1f M cells/s  peak %.2f x side files\n", p, c / s / 1e6, m / f }'
done
out_kb=$(( $(cat "$work"/out/featurefiles/0/0/* | wc -c) / 1024 ))
echo "output (both): $out_kb KB"

# The same number of triangles from a text TSurf: what the SGrid path should cost at most.
triangles=$(grep -c '^f ' "$work"/out/featurefiles/0/0/*.obj)
if [[ ! -f "$work/tsurf.args" || "$(cat "$work/tsurf.args")" != "$triangles" ]]; then
  rm -rf "$work/tsurf"; mkdir -p "$work/tsurf/Surfaces"
  python3 "$gen" tsurf --triangles "$triangles" "$work/tsurf/Surfaces/same.ts" >/dev/null
  echo "$triangles" > "$work/tsurf.args"
fi
for what in sgrid tsurf; do
  measure "$what-ios-j1" "$vantor" -i "$work/$what" -o "$work/out" --target-platform ios -j 1
done
# -j 1 against -j 2 in alternating pairs (PAIRS, default 11): the median of the pairs' ratios.
pairs="${PAIRS:-11}" measure_jobs sgrid-both "$vantor" -i "$work/sgrid" -o "$work/out" --target-platform both
awk -v t="$triangles" -v s="${seconds[sgrid-ios-j1]}" -v m="${seconds[tsurf-ios-j1]}" \
    -v sc="${cpu[sgrid-ios-j1]}" -v mc="${cpu[tsurf-ios-j1]}" -v i="${seconds[ios]}" \
    -v b="${seconds[both]}" -v q="${pair_ratio[sgrid-both]}" -v spread="${pair_spread[sgrid-both]}" \
    -v c1="${cpu[sgrid-both-j1]}" -v c2="${cpu[sgrid-both-j2]}" 'BEGIN {
  printf "%d triangles: SGrid ios -j1 %.0f ns/triangle, TSurf ios -j1 %.0f ns/triangle: %.2fx time, %.2fx cpu (goal <= 1)\n",
         t, s / t * 1e9, m / t * 1e9, s / m, sc / mc
  printf "SGrid both / ios: %.2fx (goal <= 1.2)\n", b / i
  printf "SGrid both -j2/-j1: time %.2fx (pairs %s; goal <= 0.6), cpu %.2fx\n", q, spread, c2 / c1 }'

VANTOR_GRID_BENCH_DIR="$work" "$build/bench/grids_bench" \
  --benchmark_out="$work/grids_bench.json" --benchmark_out_format=json
python3 - "$work/grids_bench.json" <<'PY'
import json, sys
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    if b["name"] == "BM_VoxetRead" and "bytes_per_second" in b:
        print(f"voxet side files read at {b['bytes_per_second'] / 1e9:.2f} GB/s (goal >= 1)")
PY
