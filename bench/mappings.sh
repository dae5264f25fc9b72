#!/usr/bin/env bash
# Where pelmoro's resident memory goes beyond the label window's, mapping by mapping: each program
# is started on a private X server, left to settle with its window shown, and its
# /proc/PID/smaps read; the resident kB of every file (and of the heap, the anonymous mappings)
# are summed per program, and the differences printed, largest first.
#   bench/mappings.sh [build directory, default build/default] [runs, default 5]
# A mapping's figure is the median of the runs. Resident pages of a shared library count in full
# here, as they do in the peak bench/startup.sh reports, although other programs share them.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/default}
runs=${2:-5}
source "$root/tests/support/xvfb.sh"
xvfb_start

# Prints "<kB> <mapping>" for one start of program, read after its window has been up a while.
resident_by_mapping() {
    "$1" &
    local pid=$!
    sleep 1.5
    awk '/^[0-9a-f]+-[0-9a-f]+ / { name = ($6 == "" ? "[anon]" : $6) }
         /^Rss:/ { rss[name] += $2 }
         END { for (n in rss) print rss[n], n }' "/proc/$pid/smaps"
    kill "$pid"
    wait "$pid" 2>/dev/null || true
}

samples=$(mktemp -d)
export samples
trap 'rm -rf "$samples"; xvfb_stop' EXIT
for ((i = 0; i < runs; ++i)); do
    # Taking turns, so that a busy machine weighs on both alike.
    resident_by_mapping "$build/app/pelmoro" >"$samples/pelmoro.$i"
    resident_by_mapping "$build/bench/label_window" >"$samples/label.$i"
done
xvfb_alive

# The programs themselves are named apart, so they line up as one row.
awk -v runs="$runs" '
    { name = $2; sub(/.*\/(pelmoro|label_window)$/, "[program]", name) }
    FILENAME ~ /pelmoro/ { p[name, FILENAME] = $1; names[name] }
    FILENAME ~ /label/ { l[name, FILENAME] = $1; names[name] }
    function median(values, n,    i, j, t) {
        for (i = 1; i <= n; ++i)
            for (j = i + 1; j <= n; ++j)
                if (values[j] < values[i]) { t = values[i]; values[i] = values[j]; values[j] = t }
        return values[int((n + 1) / 2)]
    }
    END {
        for (name in names) {
            for (i = 0; i < runs; ++i) {
                pv[i + 1] = p[name, ENVIRON["samples"] "/pelmoro." i] + 0
                lv[i + 1] = l[name, ENVIRON["samples"] "/label." i] + 0
            }
            mp = median(pv, runs); ml = median(lv, runs)
            totalp += mp; totall += ml
            if (mp != ml)
                printf "%+6d kB  %6d %6d  %s\n", mp - ml, mp, ml, name
        }
        printf "%+6d kB  %6d %6d  all (pelmoro, label window)\n", totalp - totall, totalp, totall
    }' "$samples"/pelmoro.* "$samples"/label.* | sort -rn
