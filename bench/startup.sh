#!/usr/bin/env bash
# Start-up time and peak memory of pelmoro and of a bare Qt window, on a private X server.
#   bench/startup.sh [build directory, default build/default] [runs, default 20]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/default}
runs=${2:-20}
source "$root/tests/support/xvfb.sh"
xvfb_start

"$build/bench/startup" "$runs" "$build/app/pelmoro"
"$build/bench/startup" "$runs" "$build/bench/bare_window"
xvfb_alive
