#!/usr/bin/env bash
# Installs the Debian packages Vexo needs to build, test and run; only what is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libboost-dev libboost-filesystem-dev libboost-random-dev
  libsdl1.2-dev libsdl-image1.2-dev libpng-dev
  libglew-dev libglu1-mesa-dev libgl-dev libgl1-mesa-dri
  libzip-dev xvfb xauth unzip zip libx11-dev xclip xdotool x11-utils
  python3 clang-format imagemagick pngcheck glslang-tools
  liblua5.4-dev libabsl-dev libfreetype-dev fonts-dejavu-core
  libbox2d-dev
)

missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -q
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
