#!/usr/bin/env bash
# Feeds answers.in to a pelmoro-calc one line at a time, waiting for each answer before the next
# line goes out, and compares the answers with answers.out, the hardware build's. Every build,
# whatever its processor or arithmetic, must answer alike, and at once.
#   usage: answers.sh <command that runs pelmoro-calc...>
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
[ $# -ge 1 ] || { echo "usage: answers.sh <pelmoro-calc command...>" >&2; exit 2; }

work=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT
mkfifo "$work/in" "$work/out"
"$@" <"$work/in" >"$work/out" &
pid=$!
exec {to}>"$work/in" {from}<"$work/out"

line_number=0
failures=0
exec {expected}<"$here/answers.out"
while IFS= read -r line; do
    line_number=$((line_number + 1))
    IFS= read -r want <&"$expected"
    printf '%s\n' "$line" >&"$to"
    # No answer within this bound is a hang, whatever the machine's speed.
    if ! IFS= read -r -t 60 got <&"$from"; then
        echo "FAIL: no answer to line $line_number within 60 s: $line" >&2
        exit 1
    fi
    if [ "$got" != "$want" ]; then
        failures=$((failures + 1))
        [ "$failures" -le 10 ] && printf 'FAIL: line %d: %s\n  got:  %s\n  want: %s\n' \
            "$line_number" "$line" "$got" "$want" >&2
    fi
done <"$here/answers.in"
exec {to}>&-
status=0
wait "$pid" || status=$?
pid=
# Some lines are invalid on purpose, so the program ends with status 1.
if [ "$status" -ne 1 ]; then
    echo "FAIL: pelmoro-calc ended with status $status instead of 1" >&2
    exit 1
fi
if [ "$failures" -ne 0 ]; then
    echo "FAIL: $failures of $line_number answers differ" >&2
    exit 1
fi
echo "PASS: $line_number answers, line by line, as the hardware build gives them"
