# The one way the scripts start a private X server. Source it, then call xvfb_start.
# shellcheck shell=bash
#
#   xvfb_start [WIDTHxHEIGHT]   starts Xvfb on a free display (default 1024x768, 24-bit), waits until
#                               a client can connect to it, exports DISPLAY, QT_QPA_PLATFORM=xcb and a
#                               private XDG_RUNTIME_DIR, and stops it again when the shell exits
#                               (wait.sh's wait_until comes with it)
#   xvfb_alive                  fails with Xvfb's own log when the server has died since
#   xvfb_openbox                starts the openbox window manager on it and waits until openbox owns
#                               the screen (before that, windows would be mapped without frames);
#                               xvfb_stop stops it too
#
# XVFB_WORK is the scratch folder (removed at exit); a caller may put its own files there. A caller
# with its own EXIT trap calls xvfb_stop from it.

source "$(dirname "${BASH_SOURCE[0]}")/requirements.sh"
source "$(dirname "${BASH_SOURCE[0]}")/wait.sh"

XVFB_WORK=
xvfb_pid=
openbox_pid=

xvfb_stop() {
    [ -n "$openbox_pid" ] && kill "$openbox_pid" 2>/dev/null
    openbox_pid=
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    xvfb_pid=
    [ -n "$XVFB_WORK" ] && rm -rf "$XVFB_WORK"
    XVFB_WORK=
    return 0
}

xvfb_fail() {
    echo "FAIL: $*" >&2
    exit 1
}

xvfb_start() {
    local geometry=${1:-1024x768}
    require_tools Xvfb xdpyinfo
    XVFB_WORK=$(mktemp -d)
    trap xvfb_stop EXIT
    # Xvfb picks a free display itself and writes its number once it accepts connections.
    Xvfb -displayfd 3 -screen 0 "${geometry}x24" -nolisten tcp 3>"$XVFB_WORK/display" \
        2>"$XVFB_WORK/xvfb.log" &
    xvfb_pid=$!
    wait_until "$WAIT_SECONDS" xvfb_reported ||
        xvfb_fail "Xvfb did not report a display within $WAIT_SECONDS s"
    DISPLAY=":$(head -n1 "$XVFB_WORK/display")"
    export DISPLAY
    # A client's first connection is the test that the display is ours and answering, before any
    # program of the test's relies on it.
    wait_until "$WAIT_SECONDS" xvfb_answers ||
        xvfb_fail "the display $DISPLAY of Xvfb took no client within $WAIT_SECONDS s:" \
            "$(cat "$XVFB_WORK/xdpyinfo.log" "$XVFB_WORK/xvfb.log" 2>/dev/null)"
    export QT_QPA_PLATFORM=xcb
    export XDG_RUNTIME_DIR="$XVFB_WORK/runtime"
    mkdir -m 700 "$XDG_RUNTIME_DIR"
    unset WAYLAND_DISPLAY
}

# The display number is written whole, or Xvfb has ended (which fails at once).
xvfb_reported() {
    grep -q '^[0-9][0-9]*$' "$XVFB_WORK/display" 2>/dev/null && return 0
    kill -0 "$xvfb_pid" 2>/dev/null || xvfb_fail "Xvfb did not start: $(cat "$XVFB_WORK/xvfb.log")"
    return 1
}

# Every X client the waits run is given a deadline of its own: one that hangs on a server that
# no longer answers must not hold the test past its own.
xvfb_answers() {
    xvfb_alive
    timeout 10 xdpyinfo >/dev/null 2>"$XVFB_WORK/xdpyinfo.log"
}

xvfb_alive() {
    [ -n "$xvfb_pid" ] && kill -0 "$xvfb_pid" 2>/dev/null ||
        xvfb_fail "the X server died: $(cat "$XVFB_WORK/xvfb.log" 2>/dev/null)"
}

xvfb_openbox() {
    local try
    for try in 1 2 3; do
        openbox --sm-disable >"$XVFB_WORK/openbox.log" 2>&1 &
        openbox_pid=$!
        wait_until "$WAIT_SECONDS" xvfb_managed_or_ended ||
            xvfb_fail "openbox did not take the screen $DISPLAY within $WAIT_SECONDS s:" \
                "$(cat "$XVFB_WORK/openbox.log")"
        kill -0 "$openbox_pid" 2>/dev/null && return 0
        # An openbox that could not open the display (seen once on a loaded machine, with the
        # display answering other clients) is started again rather than waited for.
        echo "openbox ended before it took the screen $DISPLAY (try $try):" \
            "$(cat "$XVFB_WORK/openbox.log")" >&2
        xvfb_alive
    done
    openbox_pid=
    xvfb_fail "openbox could not take the screen $DISPLAY in three tries"
}

# openbox owns the screen, or has ended; each look has a deadline of its own.
xvfb_managed_or_ended() {
    timeout 10 xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' ||
        ! kill -0 "$openbox_pid" 2>/dev/null
}
