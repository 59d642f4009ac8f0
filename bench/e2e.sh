#!/usr/bin/env bash
# End-to-end benchmark: times vantor on a ~100 MB TSurf for ios, android and both, next to `cat`
# of the same input and the convert_floor program, with peak memory; then the files-per-second
# rate on a tree of many small files.
#
#   bench/e2e.sh [BUILD_DIR] [WORK_DIR]
#
# BUILD_DIR (default build-bench, configured with -DVANTOR_BUILD_BENCH=ON, Release) must hold
# driver/vantor and bench/convert_floor. Generated inputs are kept in WORK_DIR (default
# /tmp/vantor-e2e) between runs. Environment: TRIANGLES (2100000), TREE_FILES (2000),
# TREE_TRIANGLES (400000), RUNS (3; the best run is reported).
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$repo/build-bench}"
work="${2:-/tmp/vantor-e2e}"
gen="${VANTOR_SHARED_DIR:-$repo/../shared}/tools/gen-models/gen_models.py"
triangles="${TRIANGLES:-2100000}"
tree_files="${TREE_FILES:-2000}"
tree_triangles="${TREE_TRIANGLES:-400000}"
runs="${RUNS:-3}"
vantor="$build/driver/vantor"
floor="$build/bench/convert_floor"

for tool in "$vantor" "$floor"; do
  [[ -x "$tool" ]] || { echo "missing $tool: configure $build with -DVANTOR_BUILD_BENCH=ON and build" >&2; exit 2; }
done
[[ -f "$gen" ]] || { echo "missing generator $gen" >&2; exit 2; }

mkdir -p "$work/big/Surfaces"
big="$work/big/Surfaces/big.ts"
if [[ ! -f "$big" || ! -f "$work/big.args" || "$(cat "$work/big.args")" != "$triangles" ]]; then
  python3 "$gen" tsurf --triangles "$triangles" "$big" >/dev/null
  echo "$triangles" > "$work/big.args"
fi
tree_args="$tree_files $tree_triangles"
if [[ ! -d "$work/tree" || ! -f "$work/tree.args" || "$(cat "$work/tree.args")" != "$tree_args" ]]; then
  rm -rf "$work/tree"
  python3 "$gen" tree --files "$tree_files" --triangles "$tree_triangles" "$work/tree" >/dev/null
  echo "$tree_args" > "$work/tree.args"
fi

source "$repo/bench/measure.sh"

size_mb="$(du -m "$big" | cut -f1)"
echo "input: $big (${size_mb} MB, $triangles triangles); best of $runs runs"
measure cat cat "$big"
measure floor "$floor" "$big" "$work/out"
for platform in ios android both; do
  measure "vantor-$platform" "$vantor" -i "$work/big" -o "$work/out" --target-platform "$platform"
done
awk -v t="${seconds[vantor-both]}" -v f="${seconds[floor]}" -v m="${rss[vantor-both]}" \
    -v fm="${rss[floor]}" -v c="${seconds[cat]}" 'BEGIN {
  printf "both / floor: time %.2fx (goal <= 1.5), peak memory %.2fx (goal <= 1.6); floor / cat: %.0fx\n",
         t / f, m / fm, (c > 0 ? f / c : 0) }'

files="$(find "$work/tree" -type f -name '*.ts' | wc -l)"
measure tree "$vantor" -i "$work/tree" -o "$work/out"
awk -v n="$files" -v t="${seconds[tree]}" 'BEGIN {
  printf "tree: %d files in %.2f s = %.0f files/s (goal >= 1000)\n", n, t, n / t }'
