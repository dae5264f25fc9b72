#!/usr/bin/env bash
# Runs orca.py: the real program as a blind player meets it, through the Orca screen reader, in a
# world of its own (its own processes, X server, buses and speech), so that it runs beside any
# other screen reader.
#   usage: orca.sh <path to pelmoro> <version it shows>
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
exec "$here/../support/orca-world.sh" /usr/bin/python3 "$here/orca.py" "$1" "$2"
