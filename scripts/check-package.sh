#!/usr/bin/env bash
# Checks the packages that `make package` wrote, as a user meets them: the Debian package's fields
# and file list, then the package unpacked into a temporary root (dpkg-deb -x) and the .tar.gz
# unpacked beside it, each program converting examples/, its manual page rendered by man and its
# bash completion loaded by bash.
#
#   scripts/check-package.sh [PACKAGES_DIR]      (default: build-release/packages)
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
packages="${1:-$repo/build-release/packages}"
version="$(sed -n 's/^project(vantor VERSION \([0-9.]*\).*/\1/p' "$repo/CMakeLists.txt")"
fail() { echo "check-package: $*" >&2; exit 1; }

shopt -s nullglob
debs=("$packages"/vantor_"$version"_*.deb)
tars=("$packages"/vantor-"$version"-*.tar.gz)
[[ ${#debs[@]} -eq 1 ]] || fail "expected one vantor_${version}_*.deb in $packages"
[[ ${#tars[@]} -eq 1 ]] || fail "expected one vantor-${version}-*.tar.gz in $packages"
deb="${debs[0]}" tar="${tars[0]}"

field() { dpkg-deb -f "$deb" "$1"; }
[[ "$(field Package)" == vantor ]] || fail "Package: $(field Package)"
[[ "$(field Version)" == "$version" ]] || fail "Version: $(field Version), not $version"
[[ "$(field Architecture)" == "$(dpkg --print-architecture)" ]] || fail "Architecture"
for library in libc6 libstdc++6; do
  [[ "$(field Depends)" == *"$library "* ]] || fail "Depends lacks $library: $(field Depends)"
done

# The same three files in both packages, owned by root in the .deb.
files=(bin/vantor share/bash-completion/completions/vantor share/man/man1/vantor.1.gz)
expected="$(printf '%s\n' "${files[@]}")"
listed="$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $2 " " $6 }')"
[[ "$(awk '{ print $2 }' <<<"$listed" | sed 's|^\./usr/||' | sort)" == "$expected" ]] ||
  fail "the .deb holds:"$'\n'"$listed"
[[ "$(awk '{ print $1 }' <<<"$listed" | sort -u)" == root/root ]] || fail "owners: $listed"
[[ "$(tar -tzf "$tar" | grep -v '/$' | sed 's|^[^/]*/||' | sort)" == "$expected" ]] ||
  fail "the .tar.gz holds: $(tar -tzf "$tar")"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
dpkg-deb -x "$deb" "$work/root"
mkdir "$work/tar" && tar -xzf "$tar" -C "$work/tar" --strip-components=1

for prefix in "$work/root/usr" "$work/tar"; do
  vantor="$prefix/bin/vantor"
  [[ "$("$vantor" --version)" =~ ^vantor\ ${version//./\\.}(\ \([0-9a-f]{7,}\))?$ ]] ||
    fail "$vantor --version: $("$vantor" --version)"

  out="$work/out-$(basename "$prefix")"
  (cd "$repo" && "$vantor" -i examples -o "$out" >"$work/log") || fail "$vantor on examples/"
  grep -q '^Successfully converted [1-9][0-9]* geometries' "$work/log" || fail "$(cat "$work/log")"
  objects="$(grep -o '"classType":"feature"' "$out/api/features" | wc -l)"
  for ((n = 0; n < objects; ++n)); do
    for ext in usda obj mtl; do
      compgen -G "$out/featurefiles/0/$n/*.$ext" >/dev/null || fail "no .$ext in folder $n"
    done
  done

  page="$prefix/share/man/man1/vantor.1.gz"
  text="$(MANWIDTH=80 man -l "$page" 2>&1)" || fail "man -l $page: $text"
  [[ "$text" =~ NAME.*vantor\ +-\ +convert\ GOCAD.*EXIT\ STATUS ]] || fail "man -l $page: $text"
  text="$(bash -c "source '$prefix/share/bash-completion/completions/vantor' && complete -p vantor")"
  [[ "$text" == "complete -F _vantor vantor" ]] || fail "completion of $prefix: $text"
done
echo "check-package: $(basename "$deb") and $(basename "$tar") install a working vantor" \
     "($objects objects from examples/), its manual page and its completion"
