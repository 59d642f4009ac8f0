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
# shellcheck source=bench/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh" /tmp/vantor-phone "$@"
triangles="${TRIANGLES:-2100000}"
budget="${BUDGET:-100000}"
bench="$build/bench/phone_bench"
need_programs "$bench"
need_generator

big="$work/in/Surfaces/big.ts"
if [[ ! -f "$big" || "$(cat "$work/args" 2>/dev/null)" != "$triangles" ]]; then
  mkdir -p "$(dirname "$big")"
  python3 "$gen" tsurf --triangles "$triangles" "$big" >/dev/null
  echo "$triangles" > "$work/args"
fi

# The best wall time of `runs` runs each, with that run's peak memory (measure.sh; its own lines
# are left out for the table below). The last run's output holds the Simplified line.
measure_output="$work/stdout"
measure plain "$vantor" -i "$work/in" -o "$work/out" >/dev/null
measure phone "$vantor" -i "$work/in" -o "$work/out" --max-triangles "$budget" >/dev/null
grep Simplified "$work/stdout" || true
report_pair plain "without --max-triangles" phone "--max-triangles $budget" 2 1.5

VANTOR_BENCH_TSURF="$big" VANTOR_SHARED_DIR="$shared" "$bench"
