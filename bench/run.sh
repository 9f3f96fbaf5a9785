#!/usr/bin/env bash
# Runs every benchmark built into build/bin (bench_*) on the benchmark
# database of one or both sizes and prints one table: each figure, its
# measured value, its goal and whether it was met. Builds nothing.
#
#   bench/run.sh [--size 10000|100000|both] [--engine sqlite|postgresql]
#                [--filter REGEX] [--build DIR]
#
# --filter is handed to every executable as --benchmark_filter. Without it,
# the 100,000-baby pass also runs bench_anthro's 20,000,000-row file. The JSON of
# each executable and what it wrote on standard error are kept in
# DIR/bench-results/<babies>-<engine>/. ZR_BENCH_SAVE_SECONDS shortens the
# two saving programs of bench_workstations (60 s).
set -u

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(dirname "$here")"
build="$root/build"
size=10000
engine=sqlite
filter=""

usage() {
    sed -n '2,12p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//' >&2
    exit 2
}

while [ $# -gt 0 ]; do
    case "$1" in
    --size) size="${2:-}"; shift 2 ;;
    --engine) engine="${2:-}"; shift 2 ;;
    --filter) filter="${2:-}"; shift 2 ;;
    --build) build="$(cd "${2:-}" && pwd)"; shift 2 ;;
    -h | --help) usage ;;
    *) echo "unknown argument: $1" >&2; usage ;;
    esac
done

case "$size" in
10000 | 100000) sizes="$size" ;;
both) sizes="10000 100000" ;;
*) echo "--size: 10000, 100000 or both" >&2; exit 2 ;;
esac
case "$engine" in
sqlite | postgresql) ;;
*) echo "--engine: sqlite or postgresql" >&2; exit 2 ;;
esac

shopt -s nullglob
benches=()
for b in "$build"/bin/bench_*; do
    [ -x "$b" ] && [ -f "$b" ] && benches+=("$b")
done
if [ ${#benches[@]} -eq 0 ]; then
    echo "no benchmarks in $build/bin (build them first: cmake --build build)" >&2
    exit 1
fi

# The chart and report benchmarks make their own off-screen screens.
unset QT_QPA_PLATFORM

dirs=()
for n in $sizes; do
    out="$build/bench-results/$n-$engine"
    mkdir -p "$out"
    rm -f "$out"/*.json "$out"/*.log
    for b in "${benches[@]}"; do
        name="$(basename "$b")"
        echo "$(date +%H:%M:%S) $name, $n babies, $engine" >&2
        args=(--benchmark_format=json)
        if [ -n "$filter" ]; then
            args+=("--benchmark_filter=$filter")
        elif [ "$name" = bench_anthro ] && [ "$n" = 100000 ]; then
            # The large run of the batch tool (20,000,000 rows, 4.5 GB in
            # /tmp for a few minutes) goes with the large database.
            args+=("--benchmark_filter=BM_AnthroFile|BM_Anthro20MRows")
        fi
        ZR_BENCH_BABIES="$n" ZR_BENCH_ENGINE="$engine" \
            "$b" "${args[@]}" >"$out/$name.json" 2>"$out/$name.log"
        rc=$?
        [ $rc -ne 0 ] && echo "  $name ended with $rc (see $out/$name.log)" >&2
        echo "$rc" >"$out/$name.rc"
    done
    dirs+=("$n=$out")
done

python3 "$here/benchtable.py" --engine "$engine" "${dirs[@]}"
