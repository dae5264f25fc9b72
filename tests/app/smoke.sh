#!/usr/bin/env bash
# Starts the real program on a private X server and drives it with real X key events: the worked
# example typed and calculated with Ins, a bad input and its error box closed with Enter, the
# About dialog opened with F1 and closed with Enter, and the end with F4. Passes when every
# window showed up and the program ended by itself with exit code 0.
# With "openbox" as third argument the same runs under the openbox window manager.
#   usage: smoke.sh <path to pelmoro> <version it shows> [openbox]
set -euo pipefail

program=$1
version=$2
window_manager=${3:-}
source "$(dirname "$0")/../support/session.sh"
own_session "$@"
source "$(dirname "$0")/../support/requirements.sh"
# shellcheck disable=SC2086  # no window manager is no word
require_tools xdotool $window_manager

source "$(dirname "$0")/../support/xvfb.sh"
xvfb_start
workdir=$XVFB_WORK
app_pid=
cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
    xvfb_stop
}
trap cleanup EXIT

if [ "$window_manager" = openbox ]; then
    xvfb_openbox
fi

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

"$program" >"$workdir/pelmoro.log" 2>&1 &
app_pid=$!

visible() {
    xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1
}

# Waits for a window with exactly this title and prints its id.
wait_window() {
    local id
    id=$(timeout "$WAIT_SECONDS" xdotool search --sync --onlyvisible --name "^$1\$" 2>/dev/null |
        head -n1) || true
    if [ -z "$id" ]; then
        xvfb_alive
        fail "no window \"$1\" appeared; program output: $(cat "$workdir/pelmoro.log")"
    fi
    echo "$id"
}

# Waits until no window with exactly this title is visible any more.
wait_gone() {
    wait_until "$WAIT_SECONDS" eval "! visible '$1'" || fail "the window \"$1\" stayed open"
}

# Waits until the window has the keyboard: a key sent before that goes to whichever window had
# it, or nowhere.
focused() {
    [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]
}
wait_focus() {
    wait_until "$WAIT_SECONDS" focused "$1" ||
        fail "the window \"$2\" did not get the keyboard (it is on $(xdotool getwindowfocus))"
}

main=$(wait_window "Pelmoro v ${version//./\\.}")
if [ -n "$window_manager" ]; then
    xdotool windowactivate --sync "$main"
else
    # There is no window manager: give the window the keyboard directly.
    xdotool windowfocus --sync "$main"
fi
wait_focus "$main" "Pelmoro v $version"

# The focus starts in the metal stock; Tab walks stock, level, requirement column by column.
# Crystal stock 500, crystal level 5, crystal requirement 10000, then Ins calculates.
xdotool key --delay 50 Tab Tab Tab
xdotool type --delay 50 500
xdotool key --delay 50 Tab
xdotool type --delay 50 5
xdotool key --delay 50 Tab
xdotool type --delay 50 10000
xdotool key --delay 50 Insert

# A letter in the requirement makes the next calculation fail: the error box carries the
# application title and closes with Enter. Each key waits for the window it is meant for.
xdotool type --delay 50 x
xdotool key --delay 50 Insert
box=$(wait_window 'Pelmoro by Tomvar')
wait_focus "$box" 'Pelmoro by Tomvar'
xdotool key --delay 50 Return
wait_gone 'Pelmoro by Tomvar'
wait_focus "$main" "Pelmoro v $version"

xdotool key --delay 50 F1
about=$(wait_window 'About')
wait_focus "$about" About
xdotool key --delay 50 Return
wait_gone 'About'
wait_focus "$main" "Pelmoro v $version"

xdotool key --delay 50 F4
wait_until "$WAIT_SECONDS" eval '! kill -0 "$app_pid" 2>/dev/null' ||
    fail "the program was still running $WAIT_SECONDS s after F4"
status=0
wait "$app_pid" || status=$?
app_pid=
[ "$status" -eq 0 ] || fail "the program ended with exit code $status: $(cat "$workdir/pelmoro.log")"
echo "PASS: window shown, example calculated, error box and About dialog closed, ended by F4"
