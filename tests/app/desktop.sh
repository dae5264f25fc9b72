#!/usr/bin/env bash
# Runs desktop.py: the real program under the openbox window manager on a private X server, with
# a private session bus and the accessibility bus that screen readers use.
#   usage: desktop.sh <path to pelmoro> <version it shows>
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../support/session.sh"
own_session "$@"
source "$here/../support/requirements.sh"
require_tools xdotool openbox dbus-run-session xprop xwininfo xdpyinfo import
require_pyatspi
require_programs /usr/libexec/at-spi-bus-launcher
source "$here/../support/xvfb.sh"
# Tall enough for the main window at 200 % as well.
xvfb_start 1280x1024
export XVFB_WORK
xvfb_openbox
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
export QT_ACCESSIBILITY=1
export NO_AT_BRIDGE=0
status=0
dbus-run-session -- bash -c '
    source "$3"
    /usr/libexec/at-spi-bus-launcher --launch-immediately &
    launcher=$!
    # The program looks for the accessibility bus as it starts: wait until the launcher owns
    # its name on the session bus.
    a11y_bus() {
        dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
            org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus 2>/dev/null | grep -q "true"
    }
    wait_until "$WAIT_SECONDS" a11y_bus || { echo "FAIL: no accessibility bus"; exit 1; }
    /usr/bin/python3 "$0" "$1" "$2"
    status=$?
    kill $launcher 2>/dev/null
    exit $status' "$here/desktop.py" "$1" "$2" "$here/../support/wait.sh" || status=$?
if [ "$status" -ne 0 ]; then
    echo "program output:"; cat "$XVFB_WORK/pelmoro.log" 2>/dev/null || true
    xvfb_alive
fi
exit "$status"
