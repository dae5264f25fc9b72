#!/usr/bin/env bash
# Calculate on the worst and on a typical input, on the x87 and on our software arithmetic, in
# one run, side by side (CPU time per calculation).
#   bench/paths.sh [build directory, default build/default]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/default}
run() {
    "$1" --benchmark_filter=Calculate --benchmark_repetitions=5 \
        --benchmark_report_aggregates_only=true --benchmark_format=csv 2>/dev/null |
        awk -F, '$1 ~ /_median"?$/ { gsub(/"/, "", $1); sub(/_median$/, "", $1); print $1, $4, $5 }'
}
hardware=$(run "$build/bench/pelmoro_bench")
software=$(run "$build/bench/pelmoro_bench_soft")
printf '%-26s %14s %14s %8s\n' case x87 software ratio
join <(printf '%s\n' "$hardware" | sort) <(printf '%s\n' "$software" | sort) |
    awk '{ printf "%-26s %11.2f %s %11.2f %s %7.2fx\n", $1, $2, $3, $4, $5, $4 / $2 }'
