# Shared by scripts/run and scripts/test: the project root and the package installer.
# shellcheck shell=bash

PELMORO_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

say() { printf '==> %s\n' "$*"; }

# Installs whatever the named package lists (files in scripts/, one package a line) name and this
# machine lacks.
ensure_packages() {
    local missing=() pkg list
    for list in "$@"; do
        while read -r pkg; do
            case "$pkg" in '' | '#'*) continue ;; esac
            dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' ||
                missing+=("$pkg")
        done <"$PELMORO_ROOT/scripts/$list"
    done
    if [ ${#missing[@]} -eq 0 ]; then
        say "all needed Debian packages are installed"
        return
    fi
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    say "installing missing Debian packages: ${missing[*]}"
    "${sudo[@]}" apt-get update -q
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends \
        "${missing[@]}"
}
