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
# The last line names what failed: the step and, for a test run, the tests,
# so that the tail of a CI log is enough to act on.
step="installing what is missing (scripts/deps.sh)"
failed_tests=""
finish() {
    local rc=$?
    if [ "$rc" -eq 0 ]; then
        echo "test.sh: passed"
    else
        echo "test.sh: FAILED (exit $rc) at: $step${failed_tests:+ — failed tests: $failed_tests}"
    fi
}
trap finish EXIT

bash scripts/deps.sh
jobs=$(nproc)

# Every C++ file as clang-format (.clang-format) writes it.
step="the format check (clang-format)"
git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror

# The failed tests of the last ctest run in a build folder, on one line.
failed_in() {
    local list="$1/Testing/Temporary/LastTestsFailed.log"
    [ -f "$list" ] && cut -d: -f2 "$list" | paste -sd' ' - || true
}

suite() {
    local dir=$1
    shift
    step="configuring $dir"
    cmake -S . -B "$dir" -DWARNINGS_AS_ERRORS=ON "$@"
    step="building $dir"
    cmake --build "$dir" -j"$jobs"
    rm -f "$dir/Testing/Temporary/LastTestsFailed.log"
    if $quick; then
        step="the fast tests in $dir"
        (cd "$dir" && ctest --output-on-failure -j"$jobs" -L fast) || { failed_tests=$(failed_in "$dir"); return 1; }
        return
    fi
    step="building the pictures in $dir"
    cmake --build "$dir" -j"$jobs" --target artwork
    step="the tests in $dir"
    (cd "$dir" && ctest --output-on-failure -j"$jobs") || { failed_tests=$(failed_in "$dir"); return 1; }
}

suite build -DCMAKE_BUILD_TYPE=RelWithDebInfo
if $quick; then
    exit 0
fi
# The Debian package made from that build, installed, checked and purged
# again (as root; skipped otherwise).
step="the package test (scripts/package-test.sh)"
bash scripts/package-test.sh
# Qt and the font libraries keep memory to the end on purpose: no leak report.
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# The benchmarks are built (and so checked for warnings) in the normal build;
# nothing runs them here.
suite build-debug -DCMAKE_BUILD_TYPE=Debug -DENABLE_SANITIZERS=ON -DBUILD_BENCHMARKS=OFF
