#!/usr/bin/env bash
# OBJ end-to-end benchmark: times vantor on a generated ~40 MB OBJ (with its MTL) for ios,
# android and both, next to `cat` of the same input, tinyobjloader's load alone (it writes
# nothing) and `assimp export` of the file to OBJ, with peak memory; prints the ratios.
#
#   bench/obj_e2e.sh [BUILD_DIR] [WORK_DIR]
#
# BUILD_DIR (default build-bench) must hold driver/vantor. The comparison tools are opt-in
# benchmark packages, never build dependencies of vantor: install them with
#   VANTOR_EXTRA_PACKAGES="assimp-utils libtinyobjloader-dev" scripts/setup-deps.sh
# A missing one is skipped. Generated inputs are kept in WORK_DIR (default /tmp/vantor-obj-e2e)
# between runs. Environment: TRIANGLES (1000000), RUNS (3; the best run is reported).
set -euo pipefail
# shellcheck source=bench/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh" /tmp/vantor-obj-e2e "$@"
triangles="${TRIANGLES:-1000000}"
need_generator

mkdir -p "$work/in/Meshes"
big="$work/in/Meshes/big.obj"
if [[ ! -f "$big" || ! -f "$work/big.args" || "$(cat "$work/big.args")" != "$triangles" ]]; then
  python3 "$gen" obj --triangles "$triangles" "$big" >/dev/null
  echo "$triangles" > "$work/big.args"
fi

tinyobj=""
if [[ -f /usr/include/tiny_obj_loader.h ]]; then
  tinyobj="$work/tinyobj_load"
  if [[ ! -x "$tinyobj" || "$repo/bench/tinyobj_load.cpp" -nt "$tinyobj" ]]; then
    g++ -O2 -std=c++17 -o "$tinyobj" "$repo/bench/tinyobj_load.cpp" \
      $(pkg-config --cflags --libs tinyobjloader)
  fi
fi

size_mb="$(du -m "$big" | cut -f1)"
echo "input: $big (${size_mb} MB, $triangles triangles); best of $runs runs"
measure cat cat "$big"
[[ -n "$tinyobj" ]] && measure tinyobj-load "$tinyobj" "$big"
if command -v assimp >/dev/null; then
  measure assimp-export assimp export "$big" "$work/out/assimp.obj"
fi
for platform in ios android both; do
  measure "vantor-$platform" "$vantor" -i "$work/in" -o "$work/out" --target-platform "$platform"
done

if [[ -n "${seconds[assimp-export]:-}" ]]; then
  awk -v t="${seconds[vantor-both]}" -v a="${seconds[assimp-export]}" -v m="${rss[vantor-both]}" \
      -v am="${rss[assimp-export]}" -v tc="${cpu[vantor-both]}" -v ac="${cpu[assimp-export]}" 'BEGIN {
    printf "assimp export / both: time %.1fx, cpu %.1fx (goal >= 10), peak memory %.1fx (goal >= 3)\n",
           a / t, ac / tc, am / m }'
fi
if [[ -n "${seconds[tinyobj-load]:-}" ]]; then
  awk -v t="${seconds[vantor-both]}" -v l="${seconds[tinyobj-load]}" \
      -v tc="${cpu[vantor-both]}" -v lc="${cpu[tinyobj-load]}" 'BEGIN {
    printf "both / tinyobjloader load: time %.2fx, cpu %.2fx (goal <= 1.5)\n", t / l, tc / lc }'
fi
