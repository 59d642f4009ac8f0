#!/usr/bin/env bash
# Converts every GOCAD file of the shared corpus that holds a TSurf object and every OBJ file (with
# the MTL files beside it) and checks the output folder with the independent validator
# (third-party USD and OBJ readers).
#
#   scripts/check-corpus.sh [VANTOR_BINARY] [CORPUS_DIR]
#
# Defaults: build/driver/vantor and $VANTOR_SHARED_DIR/corpus (../shared beside the repository).
# Exits 0 without checking anything when the corpus or the validator is absent (other machines), 1 on failure.
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
vantor="${1:-$repo/build/driver/vantor}"
corpus="${2:-${VANTOR_SHARED_DIR:-$repo/../shared}/corpus}"
validator="$(dirname "$corpus")/tools/validate-endpoint/validate-endpoint"

if [[ ! -d "$corpus" ]]; then
  echo "check-corpus: no corpus at $corpus, skipped"
  exit 0
fi
if [[ ! -x "$validator" ]] || ! command -v node >/dev/null; then
  echo "check-corpus: validator or node not available, skipped"
  exit 0
fi
if [[ ! -x "$vantor" ]]; then
  echo "check-corpus: no binary at $vantor (build it first)" >&2
  exit 1
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# One layer per source repository; every file with a TSurf object becomes <name>.ts there, whatever
# its original extension. Inputs are copied, never linked, so the corpus stays untouched.
count=0
while IFS= read -r -d '' file; do
  grep -q -a -m1 '^GOCAD TSurf' "$file" || continue
  rel="${file#"$corpus"/}"
  layer="${rel%%/*}"
  base="$(basename "$file")"
  base="${base%.*}"
  mkdir -p "$work/in/$layer"
  target="$work/in/$layer/$base.ts"
  n=1
  while [[ -e "$target" ]]; do
    target="$work/in/$layer/${base}_$n.ts"
    n=$((n + 1))
  done
  cp "$file" "$target"
  count=$((count + 1))
done < <(find "$corpus" -type f ! -name '*@@' ! -name '*.md' -print0 | sort -z)

# OBJ files keep their names, and the MTL files of their folder come along (the walk skips them;
# the OBJ files find them by name).
objs=0
while IFS= read -r -d '' file; do
  rel="${file#"$corpus"/}"
  layer="${rel%%/*}"
  mkdir -p "$work/in/$layer"
  target="$work/in/$layer/$(basename "$file")"
  if [[ -e "$target" ]]; then
    echo "check-corpus: two OBJ files named $target" >&2
    exit 1
  fi
  cp "$file" "$target"
  find "$(dirname "$file")" -maxdepth 1 -type f -name '*.mtl' -exec cp -n {} "$work/in/$layer/" \;
  objs=$((objs + 1))
done < <(find "$corpus" -type f -name '*.obj' -print0 | sort -z)

echo "check-corpus: converting $count files with TSurf objects and $objs OBJ files"
"$vantor" -i "$work/in" -o "$work/out"
"$validator" "$work/out"
