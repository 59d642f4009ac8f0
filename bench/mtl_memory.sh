#!/usr/bin/env bash
# Memory and time of loading a huge MTL library: converts a one-triangle OBJ whose `mtllib`
# names a generated library of MATERIALS materials (one of them used), and prints the wall and
# CPU time, the peak RSS, the library's size and the ratio (peak RSS - baseline) / size, where
# the baseline is the same conversion with a one-material library. Two libraries: "short"
# (newmtl + Kd, about 36 bytes a material) and "full" (Ka, Kd, Ks, Ns, Ni, d, illum, map_Kd).
#
#   bench/mtl_memory.sh [BUILD_DIR] [WORK_DIR]
#
# BUILD_DIR (default build-bench) must hold driver/vantor; generated inputs stay in WORK_DIR
# (default /tmp/vantor-mtl-memory). Environment: MATERIALS (1000000), RUNS (3; best run).
set -euo pipefail
# shellcheck source=bench/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh" /tmp/vantor-mtl-memory "$@"
materials="${MATERIALS:-1000000}"

# make_tree NAME KIND COUNT: <work>/NAME/in/Layer/one.obj using material 7 of lib.mtl.
make_tree() {
  local dir="$work/$1/in/Layer"
  [[ -f "$dir/lib.mtl" && "$(cat "$work/$1/args" 2>/dev/null)" == "$2 $3" ]] && return
  mkdir -p "$dir"
  python3 - "$dir/lib.mtl" "$2" "$3" <<'PY'
import sys
path, kind, count = sys.argv[1], sys.argv[2], int(sys.argv[3])
with open(path, "w") as f:
    chunk = []
    for i in range(count):
        r, g, b = (i % 97) / 97, (i % 89) / 89, (i % 83) / 83
        if kind == "short":
            chunk.append(f"newmtl mat_{i:07d}\nKd {r:.3f} {g:.3f} {b:.3f}\n")
        else:
            chunk.append(f"newmtl mat_{i:07d}\nKa 0.1 0.1 0.1\nKd {r:.3f} {g:.3f} {b:.3f}\n"
                         f"Ks 0.5 0.5 0.5\nNs 10\nNi 1.5\nd 1\nillum 2\nmap_Kd tex_{i % 10}.png\n")
        if len(chunk) == 65536:
            f.write("".join(chunk)); chunk = []
    f.write("".join(chunk))
PY
  printf 'mtllib lib.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl mat_0000000\nf 1 2 3\n' >"$dir/one.obj"
  echo "$2 $3" >"$work/$1/args"
}

make_tree baseline short 1
measure baseline "$vantor" -i "$work/baseline/in" -o "$work/out"
for kind in short full; do
  make_tree "$kind" "$kind" "$materials"
  measure "$kind" "$vantor" -i "$work/$kind/in" -o "$work/out"
  size=$(stat -c %s "$work/$kind/in/Layer/lib.mtl")
  awk -v n="$kind" -v size="$size" -v peak="${rss[$kind]}" -v base="${rss[baseline]}" \
    -v m="$materials" 'BEGIN {
      printf "%s: %d materials, %.1f MB library, peak %.1f MB, (peak - baseline) / size = %.2f\n",
        n, m, size / 1e6, peak * 1024 / 1e6, (peak - base) * 1024 / size }'
done
