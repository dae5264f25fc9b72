# Shared by the real-program tests: each skips (exit 77, which ctest counts as skipped, not
# failed) when something it needs is missing from this machine. scripts/test installs all of it,
# names every skip at its end, and under CI=true fails on one (scripts/skipped-tests).
# Under CI (CI=true) a test that cannot run has failed: a skipped gate would look green.
# shellcheck shell=bash

# The test cannot run here, for the reason given: a failure under CI, a skip elsewhere.
cannot_run() {
    if [ "${CI:-}" = true ]; then
        echo "FAIL: cannot run under CI: $*"
        exit 1
    fi
    echo "SKIP: $*"
    exit 77
}

skip() {
    cannot_run "$* (scripts/test installs it)"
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
