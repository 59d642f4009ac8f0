#!/usr/bin/env bash
# End-to-end benchmark: times vantor on a ~100 MB TSurf for ios, android and both, next to `cat`
# of the same input and the convert_floor and parse_floor programs, with peak memory; then the
# files-per-second rate on a tree of many small files. The big file (both) and the tree also run
# at -j 1 and -j 2 in alternating pairs, with the median of the pairs' ratios against the goals
# of parallel conversion.
#
#   bench/e2e.sh [BUILD_DIR] [WORK_DIR]
#
# BUILD_DIR (default build-bench, configured with -DVANTOR_BUILD_BENCH=ON, Release) must hold
# driver/vantor, bench/convert_floor and bench/parse_floor. Generated inputs are kept in WORK_DIR (default
# /tmp/vantor-e2e) between runs. Environment: TRIANGLES (2100000), TREE_FILES (2000),
# TREE_TRIANGLES (400000), RUNS (3; the best run is reported), PAIRS (5; the -j 1 / -j 2 pairs,
# whose medians are reported).
set -euo pipefail
# shellcheck source=bench/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh" /tmp/vantor-e2e "$@"
triangles="${TRIANGLES:-2100000}"
tree_files="${TREE_FILES:-2000}"
tree_triangles="${TREE_TRIANGLES:-400000}"
pairs="${PAIRS:-5}"
floor="$build/bench/convert_floor"
parse_floor="$build/bench/parse_floor"
need_programs "$floor" "$parse_floor"
need_generator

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

size_mb="$(du -m "$big" | cut -f1)"
echo "input: $big (${size_mb} MB, $triangles triangles); best of $runs runs"
measure cat cat "$big"
measure floor "$floor" "$big" "$work/out"
measure parse-floor "$parse_floor" "$big"
for platform in ios android both; do
  measure "vantor-$platform" "$vantor" -i "$work/big" -o "$work/out" --target-platform "$platform"
done
measure_jobs both "$vantor" -i "$work/big" -o "$work/out" --target-platform both
awk -v t="${seconds[vantor-both]}" -v f="${seconds[floor]}" -v m="${rss[vantor-both]}" \
    -v fm="${rss[floor]}" -v c="${seconds[cat]}" 'BEGIN {
  printf "both / floor: time %.2fx (goal <= 1.5), peak memory %.2fx (goal <= 1.6); floor / cat: %.0fx\n",
         t / f, m / fm, (c > 0 ? f / c : 0) }'

files="$(find "$work/tree" -type f -name '*.ts' | wc -l)"
measure tree "$vantor" -i "$work/tree" -o "$work/out"
awk -v n="$files" -v t="${seconds[tree]}" 'BEGIN {
  printf "tree: %d files in %.2f s = %.0f files/s (goal >= 1000)\n", n, t, n / t }'
measure_jobs tree "$vantor" -i "$work/tree" -o "$work/out"

# -j 2 against -j 1 (goals: time <= 0.6x, peak memory <= 1.3x; the big file within 2.5x of the
# parse-only floor): the median of the pairs' time ratios with their spread. CPU time shows
# what the threads cost on top of the work itself.
ratios() {
  local what="$1" floor_seconds="$2"
  awk -v n="$what" -v t1="${seconds[$what-j1]}" -v t2="${seconds[$what-j2]}" \
      -v c1="${cpu[$what-j1]}" -v c2="${cpu[$what-j2]}" -v m1="${rss[$what-j1]}" \
      -v m2="${rss[$what-j2]}" -v f="$floor_seconds" -v files="$files" \
      -v q="${pair_ratio[$what]}" -v spread="${pair_spread[$what]}" 'BEGIN {
    printf "%s -j2/-j1: time %.2fx (pairs %s; goal <= 0.6), cpu %.2fx, peak memory %.2fx (goal <= 1.3)",
           n, q, spread, c2 / c1, m2 / m1
    if (f > 0) printf "; -j2 / parse floor %.2fx (goal <= 2.5)", t2 / f
    if (n == "tree") printf "; %.0f files/s at -j1, %.0f at -j2", files / t1, files / t2
    printf "\n" }'
}
ratios both "${seconds[parse-floor]}"
ratios tree 0
