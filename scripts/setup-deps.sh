#!/usr/bin/env bash
# Installs the Debian packages the build needs, only those that are missing.
# Runs apt-get directly as root, through sudo otherwise.
set -euo pipefail

packages=(
  cmake ninja-build g++ clang libclang-rt-14-dev
  libcli11-dev nlohmann-json3-dev libmeshoptimizer-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  python3
  groff-base  # the test that renders the manual page
)
if [[ "${VANTOR_EXTRA_PACKAGES:-}" != "" ]]; then
  read -r -a extra <<<"$VANTOR_EXTRA_PACKAGES"
  packages+=("${extra[@]}")
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

if ! command -v apt-get >/dev/null 2>&1; then
  echo "setup-deps: missing packages (${missing[*]}) and no apt-get on this machine;" \
       "install them by hand (see vcpkg.json for the libraries)." >&2
  exit 1
fi

if [[ $(id -u) -eq 0 ]]; then
  run=()
elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
  run=(sudo)
else
  echo "setup-deps: missing packages (${missing[*]}); run as root or with sudo:" >&2
  echo "  apt-get install -y ${missing[*]}" >&2
  exit 1
fi

echo "setup-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
if ! "${run[@]}" apt-get install -y --no-install-recommends "${missing[@]}"; then
  "${run[@]}" apt-get update
  "${run[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi
