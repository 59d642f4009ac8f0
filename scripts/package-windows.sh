#!/usr/bin/env bash
# Packs the Windows build into vantor-<version>-windows-x86_64.zip in the build folder: one
# folder holding vantor.exe and the README. Entries are sorted and dated from the last commit,
# so the same sources give the same archive.
#
#   scripts/package-windows.sh [WINDOWS_BUILD_DIR]
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(realpath "${1:-$repo/build-windows}")"
exe="$build/driver/vantor.exe"
if [[ ! -f "$exe" ]]; then
  echo "package-windows: no $exe (run make windows first)" >&2
  exit 1
fi
version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")"
name="vantor-$version-windows-x86_64"
stamp="$(git -C "$repo" log -1 --format=%ct 2>/dev/null || echo 315532800)"

# The symbol table is for debugging the build, not for users: 5.5 MB become 3 MB.
stage="$(mktemp -d)"
trap 'rm -rf "$stage"' EXIT
cp "$exe" "$stage/vantor.exe"
x86_64-w64-mingw32-strip "$stage/vantor.exe"

python3 - "$build/$name.zip" "$name" "$stamp" "$stage/vantor.exe" "$repo/README.md" <<'PY'
import os, sys, time, zipfile
archive, folder, stamp = sys.argv[1], sys.argv[2], max(int(sys.argv[3]), 315532800)
date = time.gmtime(stamp)[:6]
with zipfile.ZipFile(archive + ".part", "w", zipfile.ZIP_DEFLATED, compresslevel=9) as z:
    for path in sorted(sys.argv[4:], key=os.path.basename):
        entry = zipfile.ZipInfo(folder + "/" + os.path.basename(path), date)
        entry.external_attr = 0o644 << 16
        entry.compress_type = zipfile.ZIP_DEFLATED
        with open(path, "rb") as f:
            z.writestr(entry, f.read())
os.replace(archive + ".part", archive)
PY
echo "package-windows: wrote $build/$name.zip"
