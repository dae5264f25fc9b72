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

# What each preset's ctest run skipped or did not run (scripts/skipped-tests reads the JUnit file
# its test preset writes), kept for skips_summary; under CI=true a skip fails the run here, named.
skipped_tests=()
count_skips() {
    local preset=$1 lines
    lines=$("$PELMORO_ROOT/scripts/skipped-tests" "$preset" \
        "$PELMORO_ROOT/build/$preset/Testing/results.xml") || {
        [ -z "$lines" ] || printf '%s\n' "$lines"
        return 1
    }
    [ -z "$lines" ] || mapfile -t -O "${#skipped_tests[@]}" skipped_tests <<<"$lines"
}

# Every skip of the run, counted and named, so that a green run says what it did not check.
skips_summary() {
    if [ ${#skipped_tests[@]} -eq 0 ]; then
        say "no test was skipped"
        return
    fi
    say "${#skipped_tests[@]} tests or test rows were skipped:"
    printf '    %s\n' "${skipped_tests[@]}"
}
