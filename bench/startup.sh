#!/usr/bin/env bash
# Start-up time and peak memory of pelmoro beside two yardsticks, a bare Qt window and a Qt window
# showing one label, all on the same private X server and taking turns.
#   bench/startup.sh [build directory, default build/default] [runs, default 20] [more programs...]
# Further programs (an older pelmoro, say) take their turns with the first three.
# Fails when pelmoro's median start passes 1.2 times the label window's, or its peak memory the
# label window's by more than 3 MiB: a Qt window that shows a line of text is what any window of
# ours costs at the least, and the calculator is meant to stay close to it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/default}
runs=${2:-20}
shift $(($# < 2 ? $# : 2))
source "$root/tests/support/xvfb.sh"
xvfb_start

report=$("$build/bench/startup" "$runs" "$build/app/pelmoro" "$build/bench/label_window" \
    "$build/bench/bare_window" "$@")
xvfb_alive
printf '%s\n' "$report"

# The first line is pelmoro's, the second the label window's:
#   <program>: window shown after <median> ms (median of <runs>, fastest <ms> ms), peak resident
#   memory <MiB> MiB
printf '%s\n' "$report" | awk '
    NR <= 2 { median[NR] = $5; memory[NR] = $(NF - 1) }
    END {
        failed = 0
        if (median[1] > 1.2 * median[2]) {
            printf "FAIL: pelmoro shows its window after %.1f ms, more than 1.2 x the label window'"'"'s %.1f ms\n", median[1], median[2]
            failed = 1
        }
        if (memory[1] > memory[2] + 3) {
            printf "FAIL: pelmoro peaks at %.1f MiB, more than 3 MiB above the label window'"'"'s %.1f MiB\n", memory[1], memory[2]
            failed = 1
        }
        if (!failed)
            printf "pelmoro: %.2f x the label window'"'"'s median start, %+.1f MiB of its memory\n", median[1] / median[2], memory[1] - memory[2]
        exit failed
    }'
