"""What the Orca screen reader says, for the tests that listen to it inside orca-world.sh: Orca
started and stopped, what it has said read from its debug log (its "SPEECH OUTPUT" lines), and the
real X keys a blind player presses (xdotool)."""

import json
import os
import re
import signal
import subprocess
import time

WORK = os.environ["XVFB_WORK"]
LOG = os.path.join(WORK, "orca.log")
# How long to wait for anything Orca or the program does by itself. Every wait ends as soon as
# what it waits for has been said; only a failing run waits this long, so it can be generous for
# a machine busy with other work.
DEADLINE = 30.0
failures = []

# Orca writes its debug log through a buffer; run it with that one file opened line by line, so
# that each utterance can be read as soon as it is spoken.
ORCA = """
import builtins, runpy, sys
log, prefs = sys.argv[1], sys.argv[2]
opened = builtins.open
def open_lines(file, mode='r', *args, **kwargs):
    if file == log:
        return opened(file, mode, 1)
    return opened(file, mode, *args, **kwargs)
builtins.open = open_lines
sys.argv = ['orca', '-u', prefs, '--debug-file=' + log]
runpy.run_path('/usr/bin/orca', run_name='__main__')
"""
SPOKEN = re.compile(r"SPEECH OUTPUT: '(.*)' ?\{")


def orca_output():
    try:
        with open(os.path.join(WORK, "orca.out"), errors="replace") as out:
            return out.read()[-2000:]
    except FileNotFoundError:
        return ""


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL:", what, flush=True)
    return condition


def log_lines():
    try:
        with open(LOG, errors="replace") as log:
            return log.readlines()
    except FileNotFoundError:
        return []


def utterances():
    return [m.group(1) for m in map(SPOKEN.search, log_lines()) if m]


def presentations(lines, causes):
    """What was said in these lines of the debug log, grouped by what made Orca say it: causes
    names the log lines (regular expressions) that each start a group. A list of (cause, [what was
    said]); what was said before the first such line has the cause None."""
    markers = {name: re.compile(pattern) for name, pattern in causes.items()}
    groups = [(None, [])]
    for line in lines:
        spoken = SPOKEN.search(line)
        if spoken:
            groups[-1][1].append(spoken.group(1))
            continue
        for name, marker in markers.items():
            if marker.search(line):
                groups.append((name, []))
                break
    return [group for group in groups if group[0] or group[1]]


class Listener:
    """What Orca has said since the last step, and what its debug log says of why."""

    def __init__(self):
        self.seen = 0
        self.logged = 0

    def step(self):
        lines = log_lines()
        self.seen = sum(1 for line in lines if SPOKEN.search(line))
        self.logged = len(lines)

    def since(self):
        return utterances()[self.seen :]

    def log_since(self):
        return log_lines()[self.logged :]

    def wait(self, wanted, seconds=DEADLINE):
        """The first utterance since the step that matches wanted (a regular expression)."""
        pattern = re.compile(wanted)
        deadline = time.monotonic() + seconds
        while True:
            for line in self.since():
                if pattern.search(line):
                    return line
            if time.monotonic() > deadline:
                return None
            time.sleep(0.05)

    def settle(self, seconds=1.0):
        """Waits until Orca has been quiet for a moment; what it said meanwhile. Orca tells no one
        when it has finished, and on a busy machine its pauses grow: a second of quiet is long
        enough that what it says next belongs to the next step."""
        count, quiet = len(utterances()), time.monotonic()
        while time.monotonic() - quiet < seconds:
            time.sleep(0.05)
            now = len(utterances())
            if now != count:
                count, quiet = now, time.monotonic()
        return self.since()


def xdotool(*args):
    subprocess.run(["xdotool", *args], check=True, capture_output=True)


def keys(*names):
    xdotool("key", "--delay", "80", *names)


def type_text(text):
    xdotool("type", "--delay", "80", "--", text)


def heard(listener, wanted, what, seconds=DEADLINE):
    line = listener.wait(wanted, seconds)
    check(line is not None, "%s: Orca said %r" % (what, listener.since()))
    return line


def write_settings(prefs):
    """Orca's own defaults, but for reading a page aloud from its top once it has loaded: Orca
    then reads in browse mode and ignores the focus the page gives its first box, so that what is
    typed next is taken for Orca's commands, or not, by a race between the page and Orca."""
    os.makedirs(prefs, exist_ok=True)
    with open(os.path.join(prefs, "user-settings.conf"), "w") as settings:
        json.dump(
            {
                "general": {"sayAllOnLoad": False},
                "pronunciations": {},
                "keybindings": {},
                "profiles": {"default": {"profile": ["Default", "default"]}},
            },
            settings,
        )


def start_orca():
    """Orca, once it has said it is on; check() has recorded a failure if it never does. In its
    own world no other Orca can stand in its way; should one all the same, its refusal is
    reported, not waited out."""
    prefs = os.path.join(os.environ["HOME"], "orca")
    write_settings(prefs)
    orca = subprocess.Popen(
        ["/usr/bin/python3", "-c", ORCA, LOG, prefs],
        stdout=open(os.path.join(WORK, "orca.out"), "w"),
        stderr=subprocess.STDOUT,
    )
    deadline = time.monotonic() + 2 * DEADLINE
    while orca.poll() is None and time.monotonic() < deadline:
        if any(line.startswith("Screen reader on") for line in utterances()):
            return orca
        time.sleep(0.05)
    check(False, "Orca started: it said %s; its output: %s" % (utterances(), orca_output()))
    return orca


def stop_orca(orca):
    # Orca only looks at the signal when an event reaches it.
    orca.send_signal(signal.SIGTERM)
    try:
        xdotool("key", "shift")
        orca.wait(DEADLINE)
    except (subprocess.TimeoutExpired, subprocess.CalledProcessError):
        orca.kill()
        orca.wait()
    if os.environ.get("ORCA_KEEP_LOG"):
        subprocess.run(["cp", LOG, os.environ["ORCA_KEEP_LOG"]])


def report(passed):
    """The test's exit status, with everything Orca said when a check failed."""
    if failures:
        print("%d checks failed; Orca said:" % len(failures))
        for line in utterances():
            print("   ", line)
        return 1
    print("PASS:", passed)
    return 0
