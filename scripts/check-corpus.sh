#!/usr/bin/env bash
# Converts every GOCAD file of the shared corpus that holds a TSurf object, then the group file
# holding a PLine (target android) and the solid with its boundary model (target ios: the OBJ
# writer takes no tetrahedra), and checks each output folder with the independent validator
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

echo "check-corpus: converting $count files with TSurf objects"
"$vantor" -i "$work/in" -o "$work/out"
"$validator" "$work/out"

# One file, copied as <name> into a layer of its own folder tree, converted for one target.
check_one() {
  local source="$1" name="$2" target="$3"
  local dir="$work/${name%.*}"
  mkdir -p "$dir/in/layer"
  cp "$corpus/$source" "$dir/in/layer/$name"
  echo "check-corpus: converting $source as $name for $target"
  "$vantor" -i "$dir/in" -o "$dir/out" --target-platform "$target"
  "$validator" "$dir/out"
}
check_one earthsci/pline.gp pline.gp android
check_one ringmesh/geomodel3d.so geomodel3d.ts ios
