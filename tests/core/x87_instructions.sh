#!/usr/bin/env bash
# Counts the x87 instructions in a library's machine code (every x87 mnemonic begins with "f").
#   x87_instructions.sh <objdump> <library> none   passes when there is none
#   x87_instructions.sh <objdump> <library> some   passes when there are some (the check works)
set -euo pipefail
objdump=$1 library=$2 expect=$3
listing=$("$objdump" -d --no-show-raw-insn "$library")
instructions=$(printf '%s\n' "$listing" | awk -F'\t' '/^ *[0-9a-f]+:\t/ { print $2 }')
total=$(printf '%s\n' "$instructions" | grep -c . || true)
[ "$total" -gt 100 ] || { echo "FAIL: only $total instructions in $library"; exit 1; }
x87=$(printf '%s\n' "$instructions" | awk '$1 ~ /^f/ { print $1 }' | sort | uniq -c | sort -rn)
count=$(printf '%s\n' "$x87" | awk '{ n += $1 } END { print n + 0 }')
case $expect in
none)
    if [ "$count" -ne 0 ]; then
        echo "FAIL: $count x87 instructions in $library:"
        printf '%s\n' "$x87"
        exit 1
    fi
    echo "PASS: no x87 instruction among $total in $library" ;;
some)
    [ "$count" -gt 0 ] || { echo "FAIL: no x87 instruction found in $library"; exit 1; }
    echo "PASS: $count x87 instructions among $total in $library" ;;
esac
