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

# Waits for a window with exactly this title and prints its id.
wait_window() {
    local id
    id=$(timeout 20 xdotool search --sync --onlyvisible --name "^$1\$" 2>/dev/null | head -n1) ||
        true
    if [ -z "$id" ]; then
        xvfb_alive
        fail "no window \"$1\" appeared; program output: $(cat "$workdir/pelmoro.log")"
    fi
    echo "$id"
}

# Waits until no window with exactly this title is visible any more.
wait_gone() {
    for _ in $(seq 200); do
        xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1 || return 0
        sleep 0.05
    done
    fail "the window \"$1\" stayed open"
}

main=$(wait_window "Pelmoro v ${version//./\\.}")
if [ -n "$window_manager" ]; then
    xdotool windowactivate --sync "$main"
else
    # There is no window manager: give the window the keyboard directly.
    xdotool windowfocus --sync "$main"
fi
sleep 0.5

# The focus starts in the metal stock; Tab walks stock, level, requirement column by column.
# Crystal stock 500, crystal level 5, crystal requirement 10000, then Ins calculates.
xdotool key --delay 50 Tab Tab Tab
xdotool type --delay 50 500
xdotool key --delay 50 Tab
xdotool type --delay 50 5
xdotool key --delay 50 Tab
xdotool type --delay 50 10000
xdotool key --delay 50 Insert
sleep 0.3

# A letter in the requirement makes the next calculation fail: the error box carries the
# application title and closes with Enter.
xdotool type --delay 50 x
xdotool key --delay 50 Insert
wait_window 'Pelmoro by Tomvar' >/dev/null
sleep 0.3
xdotool key --delay 50 Return
wait_gone 'Pelmoro by Tomvar'
sleep 0.3

xdotool key --delay 50 F1
wait_window 'About' >/dev/null
sleep 0.3
xdotool key --delay 50 Return
wait_gone 'About'
sleep 0.3

xdotool key --delay 50 F4
for _ in $(seq 200); do
    kill -0 "$app_pid" 2>/dev/null || break
    sleep 0.05
done
if kill -0 "$app_pid" 2>/dev/null; then
    fail "the program was still running 10 s after F4"
fi
status=0
wait "$app_pid" || status=$?
app_pid=
[ "$status" -eq 0 ] || fail "the program ended with exit code $status: $(cat "$workdir/pelmoro.log")"
echo "PASS: window shown, example calculated, error box and About dialog closed, ended by F4"
