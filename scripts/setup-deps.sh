#!/usr/bin/env bash
# Installs the Debian packages the build needs, only those that are missing.
# Runs apt-get directly as root, through sudo otherwise.
#
#   scripts/setup-deps.sh            everything: the program, its tests, sanitizer, fuzz and
#                                    benchmark builds, the browser tests (make test)
#   scripts/setup-deps.sh --program  what building the program alone needs, preview page
#                                    included (make release, make demo, make package)
set -euo pipefail

case "${1:-}" in
  "") program_only=false ;;
  --program) program_only=true ;;
  *)
    echo "usage: scripts/setup-deps.sh [--program]" >&2
    exit 2
    ;;
esac

packages=(cmake ninja-build g++ libcli11-dev nlohmann-json3-dev libmeshoptimizer-dev libpng-dev
  libqrencode-dev)
if ! $program_only; then
  packages+=(
    clang libclang-rt-14-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    python3
    chromium    # the preview's browser tests
    zbar-tools  # zbarimg: decodes the QR codes of the terminal and of the preview page in tests
    groff-base  # the test that renders the manual page
  )
fi
# The preview page's three.js and its browser test come from npm (preview/package-lock.json).
# Node.js may come from elsewhere than Debian (its own packages bring npm): only what is
# missing is installed.
command -v node >/dev/null 2>&1 || packages+=(nodejs)
command -v npm >/dev/null 2>&1 || packages+=(npm)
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
# npm ci only when preview/node_modules is missing or older than the lock file.
install_npm_packages() {
  local folder
  folder="$(cd "$(dirname "${BASH_SOURCE[0]}")/../preview" && pwd)"
  if [[ "$folder/node_modules/.package-lock.json" -nt "$folder/package-lock.json" ]]; then
    return
  fi
  echo "setup-deps: npm ci in $folder"
  (cd "$folder" && npm ci --no-audit --no-fund)
}

if [[ ${#missing[@]} -eq 0 ]]; then
  install_npm_packages
  exit 0
fi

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
install_npm_packages
