#!/usr/bin/env bash
# Starts the real program on Wayland: a headless weston with its desktop shell, Qt's Wayland
# platform with its own window decorations. Passes when the program comes up and keeps running,
# asks the compositor (as the protocol log shows) for its title and for a fixed size with the
# window's width, and the compositor's screenshot of it can be taken (PELMORO_WAYLAND_SHOT names a
# file to keep it in, for a look at the title-bar buttons). A compositor places windows itself,
# so the position is not checked.
#   usage: wayland.sh <path to pelmoro> <version it shows>
set -euo pipefail
program=$1
version=$2
source "$(dirname "$0")/../support/session.sh"
own_session "$@"
source "$(dirname "$0")/../support/requirements.sh"
source "$(dirname "$0")/../support/wait.sh"
require_tools weston weston-screenshooter
[ -e /usr/lib/x86_64-linux-gnu/qt6/plugins/platforms/libqwayland-generic.so ] ||
    ls /usr/lib/*/qt6/plugins/platforms/libqwayland-generic.so >/dev/null 2>&1 ||
    skip "qt6-wayland is not installed"

work=$(mktemp -d)
weston_pid=
app_pid=
cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
    [ -n "$weston_pid" ] && kill "$weston_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    echo "weston: $(tail -n 20 "$work/weston.log")" >&2
    echo "program: $(cat "$work/pelmoro.log" 2>/dev/null)" >&2
    exit 1
}

export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
unset DISPLAY
# --debug lets weston-screenshooter take the picture.
weston --backend=headless-backend.so --use-pixman --width=1024 --height=768 --debug \
    --socket=pelmoro-test --idle-time=0 >"$work/weston.log" 2>&1 &
weston_pid=$!
listening() {
    [ -S "$XDG_RUNTIME_DIR/pelmoro-test" ] && return 0
    kill -0 "$weston_pid" 2>/dev/null || fail "weston did not start"
    return 1
}
wait_until "$WAIT_SECONDS" listening || fail "weston did not open its socket in $WAIT_SECONDS s"
export WAYLAND_DISPLAY=pelmoro-test
# The protocol log goes to its own file descriptor's stream: standard error.
QT_QPA_PLATFORM=wayland WAYLAND_DEBUG=client "$program" >"$work/pelmoro.log" \
    2>"$work/protocol.log" &
app_pid=$!
# The window is up once its surface has been given a buffer after the toplevel was set up (its
# title and sizes are sent before that); an ended program fails at once.
shown() {
    kill -0 "$app_pid" 2>/dev/null || fail "the program did not start on Wayland"
    grep -q 'xdg_toplevel@[0-9]*\.set_title(' "$work/protocol.log" &&
        grep -q 'set_max_size(' "$work/protocol.log" &&
        sed -n '/xdg_toplevel@[0-9]*\.set_title(/,$p' "$work/protocol.log" |
        grep -q 'wl_surface@[0-9]*\.attach(wl_buffer@'
}
wait_until "$WAIT_SECONDS" shown || fail "the window did not appear within $WAIT_SECONDS s"
(cd "$work" && timeout "$WAIT_SECONDS" weston-screenshooter) >/dev/null 2>&1 || fail "no screenshot"
shots=("$work"/wayland-screenshot*.png)
shot=${shots[0]}
[ -f "$shot" ] || fail "no screenshot"
cp "$shot" "${PELMORO_WAYLAND_SHOT:-/dev/null}" 2>/dev/null || true
grep -v '^\[' "$work/protocol.log" >>"$work/pelmoro.log" || true
grep -qi 'error\|failed' "$work/pelmoro.log" && fail "the program reported a problem"
title=$(grep -o 'xdg_toplevel@[0-9]*\.set_title("[^"]*")' "$work/protocol.log" | head -n1)
[ "$title" != "${title%"(\"Pelmoro v $version\")"}" ] ||
    fail "the main window's title is not \"Pelmoro v $version\": ${title:-none set}"
min=$(grep -o 'set_min_size([0-9]*, [0-9]*)' "$work/protocol.log" | head -n1 | tr -dc '0-9,')
max=$(grep -o 'set_max_size([0-9]*, [0-9]*)' "$work/protocol.log" | head -n1 | tr -dc '0-9,')
[ -n "$min" ] && [ "$min" = "$max" ] || fail "the window is not of fixed size (min $min, max $max)"
# The client area is 473 pixels wide; the menu bar adds to the height only.
[ "${min%%,*}" = 473 ] || fail "the window is ${min%%,*} pixels wide instead of 473"
kill -0 "$app_pid" 2>/dev/null || fail "the program ended by itself"
echo "PASS: the program runs on Wayland as \"Pelmoro v $version\", fixed at $min, and its screenshot was taken"
