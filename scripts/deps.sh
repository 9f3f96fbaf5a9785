#!/usr/bin/env bash
# Installs the Debian packages needed to build, run and test the program.
# Only what is missing is installed; uses sudo when not run as root.
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config
  qt6-base-dev qt6-charts-dev qt6-serialport-dev libqt6sql6-sqlite
  libgl-dev libqt6opengl6-dev libxkbcommon-dev libvulkan-dev
  libxlsxwriter-dev libsodium-dev
  fonts-noto-cjk fonts-arphic-ukai
  libbenchmark-dev libgtest-dev
  python3 python3-openpyxl poppler-utils mdbtools sqlite3
  xvfb xauth imagemagick
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
