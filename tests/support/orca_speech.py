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
# When each failure was recorded (time.time(), as the log's modification time).
failed_at = []
# The exit status that asks orca-world.sh for the world once more: Orca itself stopped.
ORCA_STOPPED = 75
# How long Orca may leave a key unlogged before it is taken to have stopped. Orca writes a
# KEYBOARD_EVENT to its debug log for every key it is sent, at once, before it decides anything;
# on a busy machine that takes well under a second.
STOPPED_SECONDS = 20.0
# When the test last sent a key (time.time(), as the log's modification time).
last_key = 0.0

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
# SIGUSR1 prints where each of Orca's threads is, should it stop.
import faulthandler, signal
faulthandler.register(signal.SIGUSR1, all_threads=True)
sys.argv = ['orca', '-u', prefs, '--debug-file=' + log]
runpy.run_path('/usr/bin/orca', run_name='__main__')
"""
SPOKEN = re.compile(r"SPEECH OUTPUT: '(.*)' ?\{")


def orca_output(characters=2000):
    try:
        with open(os.path.join(WORK, "orca.out"), errors="replace") as out:
            return out.read()[-characters:]
    except FileNotFoundError:
        return ""


def check(condition, what):
    if not condition:
        failures.append(what)
        failed_at.append(time.time())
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


class OrcaStopped(Exception):
    """Orca took no key for STOPPED_SECONDS: its own main loop is stuck (seen once, on a CI
    machine, right after a key echo), and nothing it says from then on is the program's doing.
    logged: when Orca last wrote to its debug log (time.time())."""

    def __init__(self, what, logged):
        super().__init__(what)
        self.logged = logged


def orca_last_logged():
    """When Orca last wrote to its debug log (time.time()), or None before it has."""
    try:
        return os.stat(LOG).st_mtime
    except FileNotFoundError:
        return None


def orca_stopped():
    """Orca has logged nothing since a key was sent, STOPPED_SECONDS ago or more."""
    logged = orca_last_logged()
    return (
        logged is not None
        and last_key
        and logged < last_key
        and time.time() - last_key >= STOPPED_SECONDS
    )


def xdotool(*args):
    global last_key
    if args and args[0] in ("key", "keydown", "keyup", "type"):
        last_key = time.time()
    subprocess.run(["xdotool", *args], check=True, capture_output=True)


def keys(*names):
    xdotool("key", "--delay", "80", *names)


def type_text(text):
    xdotool("type", "--delay", "80", "--", text)


def heard(listener, wanted, what, seconds=DEADLINE):
    line = listener.wait(wanted, seconds)
    if line is None and orca_stopped():
        raise OrcaStopped(
            "%s: Orca has logged nothing for %.0f s, since the key sent at %s"
            % (what, time.time() - last_key, time.strftime("%H:%M:%S", time.gmtime(last_key))),
            orca_last_logged(),
        )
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


def tail(path, lines):
    try:
        with open(path, errors="replace") as text:
            return "".join(text.readlines()[-lines:])
    except FileNotFoundError:
        return "(no %s)\n" % path


def show_orca_state(orca):
    """Where Orca's threads are, the end of its debug log and of speech-dispatcher's: what a
    failure needs to be understood once the world is gone."""
    if orca.poll() is None:
        orca.send_signal(signal.SIGUSR1)
        # Until the dump has been written whole: the output stops growing.
        deadline, before = time.monotonic() + 5, None
        while time.monotonic() < deadline:
            time.sleep(0.3)
            now = orca_output(1 << 20)
            if "Thread 0x" in now and now == before:
                break
            before = now
    print("Orca's output, with where its threads were:", orca_output(8000), sep="\n")
    print("the end of Orca's debug log:", tail(LOG, 30), sep="\n")
    print(
        "the end of speech-dispatcher's log:",
        tail(os.path.join(WORK, "speech-dispatcher.log"), 15),
        sep="\n",
        flush=True,
    )


def stop_orca(orca, stopped=None):
    """Ends Orca; with failures recorded, or stopped (an OrcaStopped), first shows its state."""
    if failures or stopped:
        show_orca_state(orca)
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


def report(passed, stopped=None):
    """The test's exit status, with everything Orca said when a check failed. When Orca itself
    stopped (stopped, an OrcaStopped), ORCA_STOPPED, for orca-world.sh to run the world again,
    unless a check had failed while Orca was still logging: that failure counts as it is."""
    if stopped:
        print("Orca stopped:", stopped, flush=True)
        before = [what for what, when in zip(failures, failed_at) if when <= stopped.logged]
        if not before:
            return ORCA_STOPPED
        print("%d checks failed before Orca stopped:" % len(before))
        for what in before:
            print("   ", what)
        return 1
    if failures:
        print("%d checks failed; Orca said:" % len(failures))
        for line in utterances():
            print("   ", line)
        return 1
    print("PASS:", passed)
    return 0
