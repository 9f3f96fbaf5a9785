#!/usr/bin/env bash
# Builds the scale frame parser's libFuzzer target with clang and runs it.
#   scripts/fuzz-scale.sh [SECONDS]     (60 by default)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
need() {
    if ! dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; then
        $SUDO apt-get install -y -qq "$1"
    fi
}
need clang
need qt6-base-dev
# The fuzzer runtime comes with the clang of the same major version.
need "libclang-rt-$(clang -dumpversion | cut -d. -f1)-dev"
out=build-fuzz
mkdir -p "$out/corpus"
printf 'wn-00.620kg\r\n' > "$out/corpus/frame"
printf 'wn+003.250kgwn004.110kg' > "$out/corpus/two"
clang++ -std=c++17 -g -O1 -fsanitize=fuzzer,address,undefined -fPIC -I. \
    $(pkg-config --cflags Qt6Core) \
    fuzz/fuzz_scaleframe.cpp scale/frameparser.cpp core/numfmt.cpp \
    $(pkg-config --libs Qt6Core) -o "$out/fuzz_scaleframe"
"$out/fuzz_scaleframe" -max_total_time="$seconds" -max_len=256 "$out/corpus"
