# Waiting for an event in the real-program tests. A busy machine can be many times slower than an
# idle one, so the deadline is generous and the wait ends as soon as the event has happened: a
# fast run stays fast, and only a broken program costs the whole deadline.
# shellcheck shell=bash
#
#   wait_until SECONDS COMMAND [ARGS...]   runs the command every 50 ms until it succeeds; fails
#                                          (status 1) when it has not within SECONDS

# How long the tests wait for anything a working program does by itself (read by the scripts that
# source this file).
# shellcheck disable=SC2034
WAIT_SECONDS=60

wait_until() {
    local seconds=$1
    shift
    local deadline=$((SECONDS + seconds))
    until "$@"; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.05
    done
}
