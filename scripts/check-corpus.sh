#!/usr/bin/env bash
# Converts every GOCAD file of the shared corpus that holds a TSurf object and every OBJ file (with
# the MTL files beside it), then the group file holding a PLine (target android) and the solid
# with its boundary model (target ios: the OBJ writer takes no tetrahedra), and checks each output
# folder with the independent validator (third-party USD and OBJ readers). Then converts every
# grid file (Voxet, GSurf, SGrid without TSurf objects) on its own, beside its side files: grids
# that become meshes are validated, plain voxets must end with both writers' refusals, and
# coloured by their own property (--color-by auto --grid-sections) every grid must convert for
# both targets and validate. Last, the whole corpus coloured by its properties is validated.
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

# Grid files, each in its own tree with the side files of its folder.
refusal_usd='Error: "Ordinary Voxet does not support USD-Writer"'
refusal_obj='Error: "Voxets are not supported by the obj writer."'
# Files whose side files do not match their header upstream: the run must say so.
declare -A known_error=(
  ["implicitbenchmark/Claudius/Results_Lachlan/Results.vo"]='Error: "Failed to read property: '
)
failures=0
grids=0
while IFS= read -r -d '' file; do
  grep -q -a -E -m1 '^GOCAD (Voxet|SGrid|GSurf)' "$file" || continue
  grep -q -a -m1 '^GOCAD TSurf' "$file" && continue
  rel="${file#"$corpus"/}"
  grids=$((grids + 1))
  tree="$work/grids/$grids"
  mkdir -p "$tree/in/Grids"
  cp "$file" "$tree/in/Grids/$(basename "${file%.*}").ts"
  find "$(dirname "$file")" -maxdepth 1 -name '*@@' -exec cp {} "$tree/in/Grids/" \;
  # A voxet without a W or Z height property stays a voxet, which no writer takes.
  plain=0
  if grep -q -a -m1 '^GOCAD Voxet' "$file" &&
    ! grep -q -a -E '^PROPERTY[[:space:]]+[0-9]+[[:space:]]+"?[WZ]"?[[:space:]]*$' "$file"; then
    plain=1
  fi
  for platform in ios android; do
    out="$tree/out-$platform"
    status=0
    "$vantor" -i "$tree/in" -o "$out" --target-platform "$platform" >"$tree/stdout" 2>"$tree/stderr" ||
      status=$?
    err="$(cat "$tree/stderr")"
    if [[ -n "${known_error[$rel]:-}" ]]; then
      expected="${known_error[$rel]}"
      if [[ $status -ne 1 || "$err" != "$expected"* ]]; then
        echo "check-corpus: $rel ($platform): expected an error starting $expected, got status $status: $err" >&2
        failures=$((failures + 1))
      fi
    elif [[ $plain -eq 1 ]]; then
      expected="$refusal_usd"
      [[ $platform == android ]] && expected="$refusal_obj"
      # The Error line, then the line that says what converts the voxet.
      if [[ $status -ne 1 || "${err%%$'\n'*}" != "$expected" ||
        "$err" != *$'\n'"In Grids/"*"(Voxet): --color-by auto converts it; -k converts the rest" ]]; then
        echo "check-corpus: $rel ($platform): expected $expected, got status $status: $err" >&2
        failures=$((failures + 1))
      fi
    elif [[ $status -ne 0 ]]; then
      echo "check-corpus: $rel ($platform) failed: $err" >&2
      failures=$((failures + 1))
    elif ! "$validator" "$out" >"$tree/validate" 2>&1; then
      cat "$tree/validate" >&2
      failures=$((failures + 1))
    fi
  done
  # Coloured by its own property, every grid converts for both targets.
  if [[ -z "${known_error[$rel]:-}" ]]; then
    out="$tree/out-coloured"
    if ! "$vantor" -i "$tree/in" -o "$out" --color-by auto --grid-sections >"$tree/stdout" \
      2>"$tree/stderr"; then
      echo "check-corpus: $rel coloured failed: $(cat "$tree/stderr")" >&2
      failures=$((failures + 1))
    elif ! grep -q '^Colored ' "$tree/stdout"; then
      echo "check-corpus: $rel was not coloured: $(cat "$tree/stdout")" >&2
      failures=$((failures + 1))
    elif ! "$validator" "$out" >"$tree/validate" 2>&1; then
      cat "$tree/validate" >&2
      failures=$((failures + 1))
    fi
  fi
  echo "check-corpus: grid file $rel done"
done < <(find "$corpus" -type f ! -name '*@@' ! -name '*.md' -print0 | sort -z)

# The whole corpus coloured, with every phone option: what is skipped is skipped upstream (short
# or missing side files); everything written must load.
echo "check-corpus: the whole corpus coloured by its properties"
status=0
"$vantor" -i "$corpus" -o "$work/coloured" --all-gocad-extensions --all-objects --mesh-lines \
  --solid-boundary --color-by auto --grid-sections -k >"$work/coloured.out" 2>"$work/coloured.err" ||
  status=$?
# The SGrid's Skipped line is followed by the name of its missing flags file.
if [[ $status -gt 1 ]] || grep -v -E '^(Skipped .*(Results_Lachlan/Results.vo|sgrid_tsurf.ts \(model_A1_box\))|Skipped [0-9]+ of |In opengeode/sgrid_tsurf.ts, object model_A1_box \(SGrid\): .*__flags@@ is missing$)' \
  "$work/coloured.err"; then
  echo "check-corpus: the coloured corpus run ended with status $status" >&2
  failures=$((failures + 1))
elif ! "$validator" "$work/coloured"; then
  failures=$((failures + 1))
fi

echo "check-corpus: $grids grid files, $failures failures"
[[ $failures -eq 0 ]]
