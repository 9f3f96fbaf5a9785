#!/usr/bin/env bash
# Installs what is missing, builds the program and its tools (no tests, no
# benchmarks: ./test.sh builds those), creates a working database on the
# first run and starts the program.
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)" --target ziriru ziriru-setup ziriru-anthro ziriru-scale-sim cjkfonts report_template
cmake --build build -j"$(nproc)" --target artwork
if [ ! -f build/bin/ZIRiru.mdb ]; then
    echo "No database yet: creating build/bin/ZIRiru.mdb"
    build/bin/ziriru-setup
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "No display found: start build/bin/ziriru from a desktop session." >&2
    exit 1
fi
exec build/bin/ziriru "$@"
