# shellcheck shell=bash
# Sourced first by the benchmark scripts, with the script's default scratch folder and its own
# arguments:
#
#   source "$(dirname "${BASH_SOURCE[0]}")/common.sh" /tmp/vantor-<name> "$@"
#
# Sets repo (this clone), build (BUILD_DIR, the script's first argument, default build-bench),
# work (WORK_DIR, its second, default the folder named here), vantor (the program timed), runs
# (RUNS, default 3), shared (VANTOR_SHARED_DIR, default ../shared beside the clone) and gen (the
# model generator there); loads measure.sh's timers, which need /usr/bin/time.
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${2:-$repo/build-bench}"
work="${3:-$1}"
runs="${RUNS:-3}"
vantor="$build/driver/vantor"
shared="${VANTOR_SHARED_DIR:-$repo/../shared}"
gen="$shared/tools/gen-models/gen_models.py"

# need_programs PROGRAM...: ends the script (status 2) unless each program is built.
need_programs() {
  local tool
  for tool in "$@"; do
    [[ -x "$tool" ]] || { echo "missing $tool: configure $build with -DVANTOR_BUILD_BENCH=ON and build" >&2; exit 2; }
  done
}

# need_generator: ends the script (status 2) without the model generator.
need_generator() {
  [[ -f "$gen" ]] || { echo "missing generator $gen" >&2; exit 2; }
}

need_programs "$vantor"
[[ -x /usr/bin/time ]] || { echo "missing /usr/bin/time (Debian package time)" >&2; exit 2; }
# shellcheck source=bench/measure.sh
source "$repo/bench/measure.sh"
