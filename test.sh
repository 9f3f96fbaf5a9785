#!/usr/bin/env bash
# Installs what is missing, checks the source format, builds with warnings as
# errors and runs every test headless: first in the normal build, then in a
# Debug build with AddressSanitizer and UBSan, so assertions and memory
# errors are caught too. "./test.sh --quick" checks the format, makes the
# normal build and runs only the tests labelled fast (logic without windows,
# a few seconds each; see tests/CMakeLists.txt).
set -euo pipefail
cd "$(dirname "$0")"
quick=false
if [ "${1:-}" = "--quick" ]; then
    quick=true
fi
bash scripts/deps.sh
jobs=$(nproc)

# Every C++ file as clang-format (.clang-format) writes it.
git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror

suite() {
    local dir=$1
    shift
    cmake -S . -B "$dir" -DWARNINGS_AS_ERRORS=ON "$@"
    cmake --build "$dir" -j"$jobs"
    if $quick; then
        (cd "$dir" && ctest --output-on-failure -j"$jobs" -L fast)
        return
    fi
    cmake --build "$dir" -j"$jobs" --target artwork
    (cd "$dir" && ctest --output-on-failure -j"$jobs")
}

suite build -DCMAKE_BUILD_TYPE=RelWithDebInfo
if $quick; then
    exit 0
fi
# The Debian package made from that build, installed, checked and purged
# again (as root; skipped otherwise).
bash scripts/package-test.sh
# Qt and the font libraries keep memory to the end on purpose: no leak report.
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# The benchmarks are built (and so checked for warnings) in the normal build;
# nothing runs them here.
suite build-debug -DCMAKE_BUILD_TYPE=Debug -DENABLE_SANITIZERS=ON -DBUILD_BENCHMARKS=OFF
