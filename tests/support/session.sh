# The real-program tests end everything they started, however they end. Source it first thing
# in a test script and call own_session "$@" before starting anything.
# shellcheck shell=bash
#
#   own_session "$@"   runs the script again as the leader of a session and process group of
#                      its own (same process where it can), has SIGTERM, SIGINT and SIGHUP end it
#                      through its EXIT trap, and leaves a watchdog outside the session that ends
#                      whatever is left in the script's session once the script is gone
#
# ctest ends a test at its TIMEOUT with SIGKILL to the script and the processes below it, which no
# trap sees; a server that had forked into the background is no longer below it. The watchdog
# ends those too, and it also ends anything a failing script's own clean-up missed. A process
# that starts a session of its own (a detached browser, a forking daemon) is the business of
# whoever started it.

own_session() {
    if [ "$(ps -o sid= -p "$$" | tr -d ' ')" != "$$" ]; then
        # setsid keeps the process (and its id) where the script leads no process group yet; it
        # forks and waits otherwise.
        exec setsid --wait "$0" "$@"
    fi
    trap 'exit 143' TERM
    trap 'exit 130' INT
    trap 'exit 129' HUP
    # The script's start time tells it from a later process that gets the same id.
    local started
    started=$(session_started "$$")
    # shellcheck disable=SC2016  # expanded by the watchdog's own shell
    (setsid bash -c "$(declare -f session_started session_members)"'
        while [ "$(session_started "$1")" = "$2" ]; do sleep 1; done
        for signal in TERM KILL; do
            members=$(session_members "$1")
            [ -n "$members" ] || exit 0
            kill -s "$signal" $members 2>/dev/null
            sleep 3
        done
        exit 0' _ "$$" "$started" </dev/null >/dev/null 2>&1 &)
}

# A process's start time in clock ticks since boot, or nothing once it has ended. The name field
# of /proc/PID/stat is in parentheses and may hold spaces, so the fields are counted after it.
session_started() {
    local stat
    read -r stat 2>/dev/null <"/proc/$1/stat" || return 0
    stat=${stat##*) }
    # Field 22 of the whole line is the 20th after the name.
    # shellcheck disable=SC2086  # split into fields on purpose
    set -- $stat
    echo "${20}"
}

# The processes of session SID, by id: the session is the 4th field after the name.
session_members() {
    local sid=$1 stat fields
    for stat in /proc/[0-9]*/stat; do
        read -r fields 2>/dev/null <"$stat" || continue
        fields=${fields##*) }
        # shellcheck disable=SC2086  # split into fields on purpose
        set -- $fields
        [ "$4" = "$sid" ] && echo "${stat//[^0-9]/}"
    done
    return 0
}
