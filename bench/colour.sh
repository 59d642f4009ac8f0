#!/usr/bin/env bash
# Colouring by property on a 2.1 M-triangle TSurf with one PVRTX property: vantor with and
# without --color-by (target both), best wall time and peak memory of RUNS runs each, side by
# side, and their ratios (goals: at most 1.3x the time, 1.2x the memory).
#
#   bench/colour.sh [BUILD_DIR] [WORK_DIR]
#
# BUILD_DIR (default build-bench) must hold driver/vantor. The generated input stays in WORK_DIR
# (default /tmp/vantor-colour). Environment: TRIANGLES (2100000), RUNS (3).
set -euo pipefail
# shellcheck source=bench/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh" /tmp/vantor-colour "$@"
triangles="${TRIANGLES:-2100000}"
need_generator

big="$work/in/Surfaces/big.ts"
if [[ ! -f "$big" || "$(cat "$work/args" 2>/dev/null)" != "$triangles" ]]; then
  mkdir -p "$(dirname "$big")"
  python3 "$gen" tsurf --triangles "$triangles" --props 1 "$big" >/dev/null
  echo "$triangles" > "$work/args"
fi
property="$(grep -m1 '^PROPERTIES' "$big" | awk '{print $2}')"

measure_output="$work/stdout"
measure plain "$vantor" -i "$work/in" -o "$work/out" >/dev/null
measure colour "$vantor" -i "$work/in" -o "$work/out" --color-by "$property" >/dev/null
grep Colored "$work/stdout" || true
report_pair plain "without --color-by" colour "--color-by $property" 1.3 1.2
