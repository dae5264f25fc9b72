#!/usr/bin/env bash
# Soak of the real windows under openbox on a private X server: 10^4 calculations, 10^3 error
# boxes and 10^3 About showings in one run, driven by real X keys. Prints the resident memory
# after warm-up and after each round; it should stay flat. Takes a few minutes.
#   bench/soak.sh [build directory, default build/default] [rounds, default 10]
#                 [calculations, error boxes, About showings in all, default 10000 1000 1000]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/default}
rounds=${2:-10}
calculations=${3:-10000}
errors=${4:-1000}
abouts=${5:-1000}
source "$root/tests/support/xvfb.sh"
xvfb_start
xvfb_openbox
app_pid=
cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
    xvfb_stop
}
trap cleanup EXIT

"$build/app/pelmoro" >"$XVFB_WORK/pelmoro.log" 2>&1 &
app_pid=$!
main=$(timeout "$WAIT_SECONDS" xdotool search --sync --onlyvisible --name '^Pelmoro v [0-9.]+$' |
    head -n1)
xdotool windowactivate --sync "$main"

rss() { awk '/^VmRSS/ {print $2}' "/proc/$app_pid/status"; }
visible() { xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1; }
no_box() { ! visible 'Pelmoro by Tomvar' && ! visible 'About'; }
# Closes a box left over when a key outran the window manager.
settle() {
    local deadline=$((SECONDS + WAIT_SECONDS))
    until no_box; do
        [ "$SECONDS" -lt "$deadline" ] || { echo "a box stayed open" >&2; exit 1; }
        xdotool key Return
        wait_until 1 no_box || true
    done
}
# The main window has the keyboard again: on a busy machine the window manager hands it back a
# while after a box has gone, and a key sent before that goes nowhere.
main_has_keyboard() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$main" ]; }
main_focused() {
    wait_until "$WAIT_SECONDS" main_has_keyboard ||
        { echo "the main window did not get the keyboard back" >&2; exit 1; }
}
# One box shown and closed with Enter, n times; each waits for the box, and for the main window's
# keyboard, so no key is lost.
boxes() { # key title n
    local i
    for ((i = 0; i < $3; i++)); do
        main_focused
        xdotool key "$1"
        wait_until "$WAIT_SECONDS" visible "$2" || { echo "no \"$2\" window after $1" >&2; exit 1; }
        xdotool key Return
        wait_until "$WAIT_SECONDS" eval "! visible '$2'" ||
            { echo "the \"$2\" window stayed open" >&2; exit 1; }
    done
    settle
}

# The crystal example in the inputs, the focus left in kr (crystal requirement). The error rounds
# put a letter into kr and the crystal requirement back afterwards.
xdotool key Tab Tab Tab && xdotool type 500 && xdotool key Tab && xdotool type 5 &&
    xdotool key Tab && xdotool type 10000
round() { # calculations error boxes About showings
    [ "$1" -gt 0 ] && xdotool key --delay 1 --repeat "$1" Insert
    settle
    xdotool key ctrl+a && xdotool type x
    boxes Insert 'Pelmoro by Tomvar' "$2"
    xdotool key ctrl+a && xdotool type 10000
    boxes F1 About "$3"
    return 0
}

round 200 20 20 # warm-up
echo "after warm-up: $(rss) kB resident"
start=$(rss)
per_calc=$((calculations / rounds))
per_error=$((errors / rounds))
per_about=$((abouts / rounds))
for ((r = 1; r <= rounds; r++)); do
    round "$per_calc" "$per_error" "$per_about"
    echo "after round $r ($((r * per_calc)) calculations, $((r * per_error)) error boxes, $((r * per_about)) About): $(rss) kB resident"
done
xvfb_alive
echo "growth after warm-up: $(($(rss) - start)) kB"
