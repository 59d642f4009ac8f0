#!/usr/bin/env bash
# The phone options on a 2.1 M-triangle TSurf: vantor with and without --max-triangles 100000
# (target both), best wall time and peak memory of RUNS runs each, side by side, and their
# ratios (goals: at most 2x the time, 1.5x the memory); then bench/phone_bench for the
# simplifier's own time and deviation, tubes and markers in triangles per second.
#
#   bench/phone.sh [BUILD_DIR] [WORK_DIR]
#
# BUILD_DIR (default build-bench, configured with -DVANTOR_BUILD_BENCH=ON) must hold
# driver/vantor and bench/phone_bench. The generated input stays in WORK_DIR (default
# /tmp/vantor-phone). Environment: TRIANGLES (2100000), BUDGET (100000), RUNS (3).
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$repo/build-bench}"
work="${2:-/tmp/vantor-phone}"
shared="${VANTOR_SHARED_DIR:-$repo/../shared}"
gen="$shared/tools/gen-models/gen_models.py"
triangles="${TRIANGLES:-2100000}"
budget="${BUDGET:-100000}"
runs="${RUNS:-3}"
vantor="$build/driver/vantor"
bench="$build/bench/phone_bench"

for tool in "$vantor" "$bench"; do
  [[ -x "$tool" ]] || { echo "missing $tool: configure $build with -DVANTOR_BUILD_BENCH=ON and build" >&2; exit 2; }
done
[[ -x /usr/bin/time ]] || { echo "missing /usr/bin/time (Debian package time)" >&2; exit 2; }

big="$work/in/Surfaces/big.ts"
if [[ ! -f "$big" || "$(cat "$work/args" 2>/dev/null)" != "$triangles" ]]; then
  mkdir -p "$(dirname "$big")"
  python3 "$gen" tsurf --triangles "$triangles" "$big" >/dev/null
  echo "$triangles" > "$work/args"
fi

# Best wall seconds and peak KiB of `runs` runs of vantor with the given extra options.
measure() {
  local best_s="" best_kib=""
  for ((r = 0; r < runs; r++)); do
    rm -rf "$work/out"
    /usr/bin/time -f "%e %M" -o "$work/time" "$vantor" -i "$work/in" -o "$work/out" "$@" >"$work/stdout"
    read -r s kib < "$work/time"
    if [[ -z "$best_s" ]] || awk "BEGIN{exit !($s < $best_s)}"; then best_s=$s; fi
    if [[ -z "$best_kib" || $kib -lt $best_kib ]]; then best_kib=$kib; fi
  done
  echo "$best_s $best_kib"
}

read -r plain_s plain_kib < <(measure)
read -r phone_s phone_kib < <(measure --max-triangles "$budget")
grep Simplified "$work/stdout" || true
printf '%-28s %8s s %10s KiB\n' "without --max-triangles" "$plain_s" "$plain_kib"
printf '%-28s %8s s %10s KiB\n' "--max-triangles $budget" "$phone_s" "$phone_kib"
awk -v a="$phone_s" -v b="$plain_s" -v c="$phone_kib" -v d="$plain_kib" \
  'BEGIN{printf "ratios: time %.2fx (goal <= 2), peak memory %.2fx (goal <= 1.5)\n", a/b, c/d}'

VANTOR_BENCH_TSURF="$big" VANTOR_SHARED_DIR="$shared" "$bench"
