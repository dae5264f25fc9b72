#!/usr/bin/env bash
# The page's figures against their goals: the site's weight, Ins to the painted results, the
# navigation to a usable Calcola with the CPU slowed 4× (first and repeat visit, in fresh
# browsers) and Lighthouse's scores. Exits with 1 when a goal is missed. The times hang on how
# busy the machine is: run it on an idle one, or several times.
#   bench/web.sh [build directory, default build/web] [rounds, default 5]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build/web}" && pwd)
rounds=${2:-5}
cmake --build "$build" --target site
cd "$root/web"
PELMORO_SITE="$build/site" exec node bench/figures.mjs "$rounds"
