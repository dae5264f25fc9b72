#!/usr/bin/env bash
# Runs desktop.py: the real program under the openbox window manager on a private X server, with
# a private session bus and the accessibility bus that screen readers use.
#   usage: desktop.sh <path to pelmoro> <version it shows>
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../support/requirements.sh"
require_tools xdotool openbox dbus-run-session xprop xwininfo xdpyinfo import
require_pyatspi
require_programs /usr/libexec/at-spi-bus-launcher
source "$here/../support/xvfb.sh"
xvfb_start
export XVFB_WORK
xvfb_openbox
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
export QT_ACCESSIBILITY=1
export NO_AT_BRIDGE=0
status=0
dbus-run-session -- bash -c '
    /usr/libexec/at-spi-bus-launcher --launch-immediately &
    launcher=$!
    sleep 0.5
    /usr/bin/python3 "$0" "$1" "$2"
    status=$?
    kill $launcher 2>/dev/null
    exit $status' "$here/desktop.py" "$1" "$2" || status=$?
if [ "$status" -ne 0 ]; then
    echo "program output:"; cat "$XVFB_WORK/pelmoro.log" 2>/dev/null || true
    xvfb_alive
fi
exit "$status"
