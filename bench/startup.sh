#!/usr/bin/env bash
# Start-up time and peak memory of pelmoro and of a bare Qt window, on a private X server.
#   bench/startup.sh [build directory, default build/default] [runs, default 20]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/default}
runs=${2:-20}
work=$(mktemp -d)
trap 'kill $xvfb 2>/dev/null || true; rm -rf "$work"' EXIT

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$work/display")" QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$work/runtime"

"$build/bench/startup" "$runs" "$build/app/pelmoro"
"$build/bench/startup" "$runs" "$build/bench/bare_window"
