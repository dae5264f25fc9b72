#!/usr/bin/env bash
# Runs orca.py: the real program as a blind player meets it, through the Orca screen reader. A
# private X server with openbox, a private session bus with the accessibility bus, speech-dispatcher
# speaking through espeak-ng into a silent ALSA device, and Orca writing what it says to its debug
# log.
#   usage: orca.sh <path to pelmoro> <version it shows>
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../support/requirements.sh"
require_tools xdotool openbox dbus-run-session xprop orca speech-dispatcher espeak-ng
require_pyatspi
require_programs /usr/libexec/at-spi-bus-launcher /usr/lib/speech-dispatcher-modules/sd_espeak-ng
source "$here/../support/xvfb.sh"
xvfb_start
export XVFB_WORK
xvfb_openbox

# A home of its own: Orca's settings, speech-dispatcher's configuration and ALSA's silent default
# device live there, and nothing of the machine's user is read or changed.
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
status=0
dbus-run-session -- bash -c '
    /usr/libexec/at-spi-bus-launcher --launch-immediately &
    launcher=$!
    # It runs on as a daemon: stopped by its pid file at the end, and at the latest a minute
    # after its last client has gone should this script itself be stopped.
    speech-dispatcher --spawn --communication-method unix_socket -t 60 -C "$HOME/speechd" \
        -P "$XVFB_WORK/speechd.pid" >"$XVFB_WORK/speechd.out" 2>&1
    # Orca gives up speaking if it finds no socket to speak to.
    source "$3"
    wait_until "$WAIT_SECONDS" test -S "$XDG_RUNTIME_DIR/speech-dispatcher/speechd.sock" ||
        echo "speech-dispatcher opened no socket: $(cat "$XVFB_WORK/speechd.out")"
    /usr/bin/python3 "$0" "$1" "$2"
    status=$?
    [ -s "$XVFB_WORK/speechd.pid" ] && kill "$(cat "$XVFB_WORK/speechd.pid")" 2>/dev/null
    kill $launcher 2>/dev/null
    exit $status' "$here/orca.py" "$1" "$2" "$here/../support/wait.sh" || status=$?
if [ "$status" -ne 0 ]; then
    echo "program output:"; cat "$XVFB_WORK/pelmoro.log" 2>/dev/null || true
    xvfb_alive
fi
exit "$status"
