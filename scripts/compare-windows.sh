#!/usr/bin/env bash
# Runs vantor.exe under wine and the Linux build side by side on examples/ and on the shared
# corpus, with the default options, with --keep-going and with -j 2 (the corpus also with
# --all-gocad-extensions), and fails unless both write the same bytes: every output file, the
# standard output and error, and the exit status.
#
#   scripts/compare-windows.sh [VANTOR_EXE] [LINUX_VANTOR] [CORPUS_DIR]
#
# Defaults: build-windows/driver/vantor.exe, build/driver/vantor and $VANTOR_SHARED_DIR/corpus
# (../shared beside the repository; skipped when absent). Wine runs in a prefix of its own
# inside the folder of vantor.exe's build.
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
exe="$(realpath "${1:-$repo/build-windows/driver/vantor.exe}")"
linux="$(realpath "${2:-$repo/build/driver/vantor}")"
corpus="${3:-${VANTOR_SHARED_DIR:-$repo/../shared}/corpus}"
for binary in "$exe" "$linux"; do
  if [[ ! -x "$binary" ]]; then
    echo "compare-windows: no binary at $binary (build it first)" >&2
    exit 1
  fi
done
prefix="$(dirname "$(dirname "$exe")")/wine-prefix"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

failures=0
# compare NAME INPUT [OPTIONS...]: one run of each build, compared byte for byte.
compare() {
  local name="$1" input="$2"
  shift 2
  local dir="$work/$name"
  mkdir -p "$dir"
  local linux_status=0 windows_status=0
  "$linux" -i "$input" -o "$dir/linux" "$@" >"$dir/linux.stdout" 2>"$dir/linux.stderr" ||
    linux_status=$?
  "$repo/scripts/wine-run" "$prefix" "$exe" -i "$input" -o "$dir/windows" "$@" \
    >"$dir/windows.stdout" 2>"$dir/windows.stderr" || windows_status=$?
  local same=1
  [[ $linux_status -eq $windows_status ]] || same=0
  cmp -s "$dir/linux.stdout" "$dir/windows.stdout" || same=0
  cmp -s "$dir/linux.stderr" "$dir/windows.stderr" || same=0
  if [[ -d "$dir/linux" || -d "$dir/windows" ]]; then
    diff -r "$dir/linux" "$dir/windows" >"$dir/diff" 2>&1 || same=0
  fi
  local files
  files="$(find "$dir/linux" -type f 2>/dev/null | wc -l)"
  if [[ $same -eq 1 ]]; then
    echo "compare-windows: $name: same ($files files, status $linux_status)"
    return
  fi
  failures=$((failures + 1))
  echo "compare-windows: $name differs: status $linux_status (Linux) / $windows_status (Windows)" >&2
  diff "$dir/linux.stdout" "$dir/windows.stdout" >&2 || true
  diff "$dir/linux.stderr" "$dir/windows.stderr" >&2 || true
  head -20 "$dir/diff" >&2 2>/dev/null || true
}

# Relative paths, as a user types them; wine maps the current folder to a drive.
cd "$repo"
compare examples examples
compare examples-k examples -k
compare examples-j2 examples -j 2
compare examples-android examples --target-platform android -j 2
# Folder and file names outside ASCII (Latin, CJK, and beyond the BMP), absolute paths.
names="$work/Modèles 漢字"
mkdir -p "$names"
cp -r examples "$names/Couche é😀"
compare names "$names"

if [[ -d "$corpus" ]]; then
  compare corpus-k "$corpus" -k
  compare corpus-j2 "$corpus" -k -j 2 --all-gocad-extensions
  compare corpus "$corpus" --all-gocad-extensions
else
  echo "compare-windows: no corpus at $corpus, skipped"
fi

echo "compare-windows: $failures differences"
[[ $failures -eq 0 ]]
