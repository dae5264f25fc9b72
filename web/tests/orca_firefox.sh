#!/usr/bin/env bash
# Runs orca_firefox.py: the served page in Firefox ESR as a blind player meets it, through the Orca
# screen reader, in a world of its own (its own processes, X server, buses and speech), so that it
# runs beside any other screen reader.
#   usage: orca_firefox.sh <site folder> <version it shows>
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/support/requirements.sh
source "$here/../../tests/support/requirements.sh"
require_tools node "${PELMORO_FIREFOX:-firefox-esr}"
exec "$here/../../tests/support/orca-world.sh" /usr/bin/python3 "$here/orca_firefox.py" "$1" "$2"
