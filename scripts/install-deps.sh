#!/usr/bin/env bash
# Installs the Debian packages Vexo needs, only what is missing: those that build and run the
# program, and with --tests also those the tests, the checks and the benchmarks add.
set -euo pipefail

program=(
  build-essential cmake ninja-build ccache pkg-config
  libboost-dev libboost-filesystem-dev libboost-random-dev
  libsdl1.2-dev libsdl-image1.2-dev libpng-dev
  libglew-dev libglu1-mesa-dev libgl-dev libgl1-mesa-dri
  libzip-dev libx11-dev libfreetype-dev
)
tests=(
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth unzip zip xclip xdotool x11-utils
  python3 clang-format imagemagick pngcheck glslang-tools fonts-dejavu-core
  liblua5.4-dev libabsl-dev libbox2d-dev libglm-dev
)

packages=("${program[@]}")
case "${1:-}" in
  "") ;;
  --tests) packages+=("${tests[@]}") ;;
  *) echo "usage: $0 [--tests]" >&2; exit 2 ;;
esac

# One query for the whole list (a call per package costs seconds); a package dpkg does not
# know prints nothing but an error, so it counts as missing too (and the query's failure then
# must not end the script).
installed=" $( (dpkg-query -W -f='${db:Status-Status} ${Package}\n' "${packages[@]}" 2>/dev/null || true) |
  awk '$1 == "installed" { printf "%s ", $2 }') "
missing=()
for p in "${packages[@]}"; do
  [[ "$installed" == *" $p "* ]] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -q
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
