#!/usr/bin/env bash
# Starts the real program on Wayland: a headless weston with its desktop shell, Qt's Wayland
# platform with its own window decorations. Passes when the program comes up and keeps running
# and the compositor's screenshot of it can be taken (PELMORO_WAYLAND_SHOT names a file to keep
# it in, for a look at the title and the title-bar buttons). A compositor places windows itself,
# so the position is not checked.
#   usage: wayland.sh <path to pelmoro>
set -euo pipefail
program=$1
for tool in weston weston-screenshooter; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIP: $tool is not installed (scripts/test installs it)"
        exit 77
    fi
done
[ -e /usr/lib/x86_64-linux-gnu/qt6/plugins/platforms/libqwayland-generic.so ] ||
    ls /usr/lib/*/qt6/plugins/platforms/libqwayland-generic.so >/dev/null 2>&1 || {
    echo "SKIP: qt6-wayland is not installed (scripts/test installs it)"
    exit 77
}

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
for _ in $(seq 100); do
    [ -S "$XDG_RUNTIME_DIR/pelmoro-test" ] && break
    kill -0 "$weston_pid" 2>/dev/null || fail "weston did not start"
    sleep 0.05
done
export WAYLAND_DISPLAY=pelmoro-test
QT_QPA_PLATFORM=wayland "$program" >"$work/pelmoro.log" 2>&1 &
app_pid=$!
sleep 2
kill -0 "$app_pid" 2>/dev/null || fail "the program did not start on Wayland"
(cd "$work" && timeout 20 weston-screenshooter) >/dev/null 2>&1 || fail "no screenshot"
shot=$(ls "$work"/wayland-screenshot*.png 2>/dev/null | head -n1)
[ -n "$shot" ] || fail "no screenshot"
cp "$shot" "${PELMORO_WAYLAND_SHOT:-/dev/null}" 2>/dev/null || true
grep -qi 'error\|failed' "$work/pelmoro.log" && fail "the program reported a problem"
kill -0 "$app_pid" 2>/dev/null || fail "the program ended by itself"
echo "PASS: the program runs on Wayland and its screenshot was taken"
