#!/usr/bin/env bash
# A world of its own for a test that listens to the Orca screen reader, and the command run in it:
#   usage: orca-world.sh COMMAND [ARGS...]
#
# Orca refuses to start while another Orca of the same user runs anywhere on the machine (it asks
# `pgrep -u <uid> -x orca`), so a developer's own screen reader, or a second checkout tested at
# the same time, would stop the test. The command therefore runs in a PID namespace of its own
# with its own /proc, where the only processes are this world's: Orca sees no other Orca, and the
# other Orcas never see this one. In it: a private X server with openbox, a home with its own XDG
# folders, a private session bus with the accessibility bus, and speech-dispatcher speaking
# through espeak-ng into a silent ALSA device (Orca writes what it says to its debug log, which
# is what the tests read).
#
# A PID namespace needs root; a normal user gets one through a user namespace of their own
# (`unshare --user --map-root-user`), which the kernel must allow
# (kernel.unprivileged_userns_clone=1, the default on Debian); where it is refused the test cannot
# run, which fails it under CI and skips it elsewhere. When the world's first process
# ends, or this script is killed (say, at ctest's deadline), the kernel ends every process left
# in the world, so nothing is left running.
#
# The command finds: DISPLAY, XVFB_WORK (the scratch folder, removed at the end), HOME, the XDG
# folders, DBUS_SESSION_BUS_ADDRESS, and English messages from Orca whatever the machine's locale.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=tests/support/requirements.sh
source "$here/requirements.sh"

if [ "${ORCA_WORLD_PID1:-}" != "$$" ]; then
    require_tools unshare
    isolate=(unshare --pid --fork --mount-proc --kill-child)
    [ "$(id -u)" -eq 0 ] || isolate=(unshare --user --map-root-user --pid --fork --mount-proc --kill-child)
    refused=$("${isolate[@]}" true 2>&1) ||
        cannot_run "no PID namespace of its own: '${isolate[*]}' is refused here: $refused"
    # Inside, this script is the world's first process, pid 1. Once in a while Orca's own main
    # loop stops (seen once, on a busy CI machine: right after a key echo it took no key and said
    # nothing more); the test then ends with 75 at once, having printed where Orca's threads
    # were, and the world runs once more, a last time. Anything else the test finds counts.
    "${isolate[@]}" env ORCA_WORLD_PID1=1 "$0" "$@" &
    world=$!
    trap 'kill "$world" 2>/dev/null; exit 143' TERM INT HUP
    status=0
    wait "$world" || status=$?
    trap - TERM INT HUP
    if [ "$status" -eq 75 ]; then
        echo "known: Orca logged no key (its state is above); the world runs once more"
        exec "${isolate[@]}" env ORCA_WORLD_PID1=1 ORCA_WORLD_LAST=1 "$0" "$@"
    fi
    exit "$status"
fi

require_tools xdotool openbox dbus-run-session xprop orca speech-dispatcher espeak-ng
require_pyatspi
require_programs /usr/libexec/at-spi-bus-launcher /usr/lib/speech-dispatcher-modules/sd_espeak-ng
# shellcheck source=tests/support/xvfb.sh
source "$here/xvfb.sh"
xvfb_start 1024x768
export XVFB_WORK
xvfb_openbox

# Orca's settings, speech-dispatcher's configuration and ALSA's silent default device live in
# this home, and nothing of the machine's user is read or changed.
export HOME="$XVFB_WORK/home"
mkdir -p "$HOME/orca" "$HOME/speechd/modules" "$HOME/.cache" "$HOME/.config"
export XDG_CONFIG_HOME="$HOME/.config" XDG_CACHE_HOME="$HOME/.cache" XDG_DATA_HOME="$HOME/.local/share"
printf 'pcm.!default { type null }\n' >"$HOME/.asoundrc"
cp /etc/speech-dispatcher/modules/espeak-ng.conf "$HOME/speechd/modules/"
cat >"$HOME/speechd/speechd.conf" <<CONF
LogLevel 3
LogDir "$XVFB_WORK"
AudioOutputMethod "alsa"
AddModule "espeak-ng" "sd_espeak-ng" "espeak-ng.conf"
DefaultModule espeak-ng
DefaultLanguage "it"
CONF
# English messages from Orca, whatever the machine's locale: the checks read its words.
export LANG=C.UTF-8 LANGUAGE=C LC_ALL=C.UTF-8
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1 NO_AT_BRIDGE=0 GTK_A11Y=atspi
export GNOME_ACCESSIBILITY=1
status=0
# The inner script runs inside the new bus's session, with its own variables.
# shellcheck disable=SC2016
dbus-run-session -- bash -c '
    /usr/libexec/at-spi-bus-launcher --launch-immediately &
    launcher=$!
    # It runs on as a daemon: stopped by its pid file at the end (and with the whole world, should
    # this script itself be stopped).
    speech-dispatcher --spawn --communication-method unix_socket -t 60 -C "$HOME/speechd" \
        -P "$XVFB_WORK/speechd.pid" >"$XVFB_WORK/speechd.out" 2>&1
    # Orca gives up speaking if it finds no socket to speak to.
    source "$0"
    wait_until "$WAIT_SECONDS" test -S "$XDG_RUNTIME_DIR/speech-dispatcher/speechd.sock" ||
        echo "speech-dispatcher opened no socket: $(cat "$XVFB_WORK/speechd.out")"
    status=0
    "$@" || status=$?
    [ -s "$XVFB_WORK/speechd.pid" ] && kill "$(cat "$XVFB_WORK/speechd.pid")" 2>/dev/null
    kill $launcher 2>/dev/null
    exit $status' "$here/wait.sh" "$@" || status=$?
if [ "$status" -eq 75 ] && [ -n "${ORCA_WORLD_LAST:-}" ]; then
    echo "FAIL: Orca logged no key in the second world either"
    status=1
fi
[ "$status" -eq 0 ] || xvfb_alive
exit "$status"
