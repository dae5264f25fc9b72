# Shared by the real-program tests: each skips (exit 77, which ctest counts as skipped, not
# failed) when something it needs is missing from this machine. scripts/test installs all of it,
# names every skip at its end, and under CI=true fails on one (scripts/skipped-tests).
# shellcheck shell=bash

skip() {
    echo "SKIP: $* (scripts/test installs it)"
    exit 77
}

# Programs on the PATH.
require_tools() {
    local tool
    for tool; do
        command -v "$tool" >/dev/null || skip "$tool is not installed"
    done
}

# Files that must be there and runnable (helpers that are not on the PATH).
require_programs() {
    local file
    for file; do
        [ -x "$file" ] || skip "$file is missing"
    done
}

# The accessibility bus's Python bindings, for the system's own python3.
require_pyatspi() {
    /usr/bin/python3 -c "import pyatspi" 2>/dev/null || skip "python3-pyatspi is not installed"
}
