#!/usr/bin/env bash
# Runs orca_page.py: the served page in one of the players' browsers (chromium or firefox) as a
# blind player meets it, through the Orca screen reader, in a world of its own (its own processes,
# X server, buses and speech), so that it runs beside any other screen reader.
#   usage: orca_page.sh <engine> <site folder> <version it shows>
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/support/requirements.sh
source "$here/../../tests/support/requirements.sh"
case "$1" in
chromium) require_tools node "${PELMORO_CHROMIUM:-chromium}" ;;
firefox) require_tools node "${PELMORO_FIREFOX:-firefox-esr}" ;;
*)
    echo "usage: orca_page.sh chromium|firefox <site folder> <version it shows>" >&2
    exit 2
    ;;
esac
exec "$here/../../tests/support/orca-world.sh" /usr/bin/python3 "$here/orca_page.py" "$1" "$2" "$3"
