#!/usr/bin/env bash
# Installs the Debian packages needed to build, run and test the program.
# Only what is missing is installed; uses sudo when not run as root.
set -euo pipefail

PACKAGES=(
  # building
  build-essential cmake pkg-config ccache mold
  qt6-base-dev qt6-charts-dev qt6-serialport-dev
  libgl-dev libqt6opengl6-dev libxkbcommon-dev libvulkan-dev
  libxlsxwriter-dev libsodium-dev libsqlite3-dev libfontconfig-dev
  libbenchmark-dev
  # running: the SQLite driver, the Chinese fonts and Qt's Chinese texts,
  # carrying older databases over
  libqt6sql6-sqlite libqt6sql6-psql postgresql-client qt6-translations-l10n fonts-noto-cjk fonts-arphic-ukai fonts-liberation2 mdbtools
  # testing: the export and the report read back, the format check, the
  # PostgreSQL server the tests of the second engine start (scripts/pgcluster.sh)
  python3 python3-openpyxl poppler-utils clang-format postgresql
  # the Debian package (scripts/package-test.sh): the dependencies found from
  # the binaries, the icons drawn from the SVG, its checks
  dpkg-dev librsvg2-bin lintian desktop-file-utils file man-db
  # the installed program driven on a virtual screen (scripts/installed-program-test.sh)
  xvfb xdotool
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
