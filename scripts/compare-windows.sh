#!/usr/bin/env bash
# Runs vantor.exe under wine and the Linux build side by side on every file of examples/ and of
# the shared corpus, with the default options and with --keep-going -j 2 --all-gocad-extensions
# (examples also for android alone), and fails unless both write the same bytes in every output
# file, the same console lines and the same exit status.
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
  # vantor never fails without a word (an `Error:` line at least): a failure with no output at all
  # is wine's, whose own messages are silenced (a program that could not start, seen about once
  # in a few hundred runs on a loaded machine). That run is made once more.
  if [[ $windows_status -ne 0 && ! -s "$dir/windows.stdout" && ! -s "$dir/windows.stderr" ]]; then
    echo "compare-windows: $name: wine ended with status $windows_status and no output; run again"
    rm -rf "$dir/windows"
    windows_status=0
    "$repo/scripts/wine-run" "$prefix" "$exe" -i "$input" -o "$dir/windows" "$@" \
      >"$dir/windows.stdout" 2>"$dir/windows.stderr" || windows_status=$?
  fi
  local same=1
  [[ $linux_status -eq $windows_status ]] || same=0
  # Output files must match byte for byte. Console lines are compared in sorted order (those about
  # files beside each other follow the listing order), with Windows' path separator read as '/'
  # (messages of the readers name side files by their native path).
  local stream
  for stream in stdout stderr; do
    sed 's#\\\\#/#g; s#\\#/#g' "$dir/windows.$stream" | sort >"$dir/windows.$stream.lines"
    sort "$dir/linux.$stream" >"$dir/linux.$stream.lines"
    cmp -s "$dir/linux.$stream.lines" "$dir/windows.$stream.lines" || same=0
  done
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
  diff "$dir/linux.stdout.lines" "$dir/windows.stdout.lines" >&2 || true
  diff "$dir/linux.stderr.lines" "$dir/windows.stderr.lines" >&2 || true
  head -20 "$dir/diff" >&2 2>/dev/null || true
}

# The walk takes each folder's entries in the order the platform lists them (Linux file systems
# in hash order, NTFS and wine by name), which numbers the objects of a tree with several files
# differently: each file is converted alone, in its own tree with its folders kept.
# compare_each NAME ROOT FILES...: one tree and one comparison per file (and per option set).
compare_each() {
  local name="$1" root="$2"
  shift 2
  local file rel tree n=0
  for file in "$@"; do
    rel="${file#"$root"/}"
    n=$((n + 1))
    tree="$work/trees/$name-$n"
    mkdir -p "$(dirname "$tree/in/$rel")"
    cp "$file" "$tree/in/$rel"
    # Side files (grids) and material libraries come along from the file's folder.
    find "$(dirname "$file")" -maxdepth 1 -type f \( -name '*@@' -o -name '*.mtl' \) \
      -exec cp -n {} "$(dirname "$tree/in/$rel")/" \;
    compare "$name-$n" "$tree/in"
    compare "$name-$n-k-j2" "$tree/in" -k -j 2 --all-gocad-extensions
    if [[ $name == examples ]]; then
      compare "$name-$n-android" "$tree/in" -k --target-platform android
    fi
  done
}

# A relative path, as a user types it (wine maps the current folder to a drive).
cd "$repo"
compare examples-one-folder examples/Horizons/Channels
mapfile -d '' examples < <(find examples -type f -print0 | sort -z)
compare_each examples "$repo/examples" "${examples[@]/#/$repo/}"

# Folder and file names outside ASCII (Latin, CJK, and beyond the BMP), absolute paths.
names="$work/Modèles 漢字"
mkdir -p "$names/Couche é😀"
cp examples/Horizons/Top.ts "$names/Couche é😀/Toit_漢.ts"
compare names "$names"

if [[ -d "$corpus" ]]; then
  mapfile -d '' files < <(find "$corpus" -type f ! -name '*@@' ! -name '*.md' ! -name '*.mtl' -print0 | sort -z)
  compare_each corpus "$corpus" "${files[@]}"
else
  echo "compare-windows: no corpus at $corpus, skipped"
fi

echo "compare-windows: $failures differences"
[[ $failures -eq 0 ]]
