#!/usr/bin/env bash
# Start-up time and peak memory of pelmoro beside two yardsticks, a bare Qt window and a Qt window
# showing one label, all on the same private X server and taking turns.
#   bench/startup.sh [build directory, default build/default] [runs, default 20] [more programs...]
# Further programs (an older pelmoro, say) take their turns with the first three.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/default}
runs=${2:-20}
shift $(($# < 2 ? $# : 2))
source "$root/tests/support/xvfb.sh"
xvfb_start

"$build/bench/startup" "$runs" "$build/app/pelmoro" "$build/bench/label_window" \
    "$build/bench/bare_window" "$@"
xvfb_alive
