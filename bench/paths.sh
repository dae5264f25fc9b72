#!/usr/bin/env bash
# Calculate on the worst and on a typical input, and the fast stepping, on the x87 and on our
# software arithmetic, the latter with __int128 and with our own two-word 128-bit type, in one
# run, side by side (CPU time per call; the ratios against the x87).
#   bench/paths.sh [build directory, default build/default]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/default}
run() {
    "$1" --benchmark_filter='Calculate|StepFast' --benchmark_repetitions=5 \
        --benchmark_report_aggregates_only=true --benchmark_format=csv 2>/dev/null |
        awk -F, '$1 ~ /_median"?$/ { gsub(/"/, "", $1); sub(/_median$/, "", $1); print $1, $4, $5 }' |
        sort
}
hardware=$(run "$build/bench/pelmoro_bench")
software=$(run "$build/bench/pelmoro_bench_soft")
portable=$(run "$build/bench/pelmoro_bench_soft_portable")
printf '%-24s %14s %14s %8s %14s %8s\n' case x87 software ratio 'two-word' ratio
join <(printf '%s\n' "$hardware") <(printf '%s\n' "$software") |
    join - <(printf '%s\n' "$portable") |
    awk '{ printf "%-24s %11.2f %s %11.2f %s %7.2fx %11.2f %s %7.2fx\n",
                  $1, $2, $3, $4, $5, $4 / $2, $6, $7, $6 / $2 }'
