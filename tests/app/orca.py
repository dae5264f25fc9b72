#!/usr/bin/python3
"""The real program as a blind player meets it: the Orca screen reader on the real window, driven
by real X keys, and what Orca says read from its debug log (its "SPEECH OUTPUT" lines). Run by
orca.sh, which starts the X server, the window manager, the buses and speech-dispatcher.

    usage: orca.py <path to pelmoro> <version it shows>
"""
import os
import re
import signal
import subprocess
import sys
import time

PROGRAM = sys.argv[1]
VERSION = sys.argv[2]
WORK = os.environ["XVFB_WORK"]
LOG = os.path.join(WORK, "orca.log")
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
# How long to wait for anything Orca or the program does by itself. Every wait ends as soon as
# what it waits for has been said; only a failing run waits this long, so it can be generous for
# a machine busy with other work.
DEADLINE = 30.0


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


def utterances():
    try:
        with open(LOG, errors="replace") as log:
            return [m.group(1) for m in map(SPOKEN.search, log) if m]
    except FileNotFoundError:
        return []


class Listener:
    """What Orca has said since the last step."""

    def __init__(self):
        self.seen = 0

    def step(self):
        self.seen = len(utterances())

    def since(self):
        return utterances()[self.seen :]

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


def run_checks(listener):
    check(
        heard(listener, r"^Pelmoro v %s frame" % re.escape(VERSION), "the window is announced"),
        "Orca announced the main window",
    )
    listener.settle()

    # The worked example, typed as a blind player would: Tab to the crystal column.
    keys("Tab", "Tab", "Tab")
    heard(listener, r"^Cristallo posseduto", "Tab reaches the crystal stock")
    type_text("500")
    keys("Tab")
    heard(listener, r"^Livello miniera di cristallo", "Tab reaches the crystal level")
    type_text("5")
    keys("Tab")
    heard(listener, r"^Cristallo richiesto", "Tab reaches the crystal requirement")
    type_text("10000")
    listener.settle()

    # Orca keeps Insert as its modifier; pressed twice quickly, the second press is the program's
    # Ins, which calculates, and the results are spoken where the focus is.
    listener.step()
    keys("Insert", "Insert")
    heard(listener, r"Cristallo: 2 giorni, 7 ore, 33 minuti\.", "the results after Ins")
    said = " ".join(listener.settle())
    check(
        "Metallo: 0 giorni, 0 ore, 0 minuti." in said
        and "Deuterio: 0 giorni, 0 ore, 0 minuti." in said,
        "the other two resources are spoken too: %r" % said,
    )

    # Back in the stock box, its whole text is read.
    listener.step()
    keys("shift+Tab", "shift+Tab")
    heard(listener, r"^Cristallo posseduto", "Shift+Tab back to the crystal stock")
    heard(listener, r"^500 selected", "the stock's whole text on focus")
    check(
        not any(re.match(r"^50 selected", line) for line in listener.settle()),
        "the stock is read cut short: %r" % listener.since(),
    )

    # Insert is Orca's modifier: Insert+T tells the time, and nothing is calculated.
    listener.step()
    keys("Insert+t")
    heard(listener, r"\b\d{1,2}[:.]\d{2}\b", "Insert+T tells the time")
    said = listener.settle(1.5)
    check(not any("giorni" in line for line in said), "Insert+T calculated: %r" % said)
    # Qt's bridge gives Orca 100 ms to claim a key (qspiapplicationadaptor.cpp); on a busy
    # machine Orca answers later, and Qt has handed the T to the stock box as well. The stock is
    # typed again, so that the steps below start from the same texts either way.
    keys("ctrl+a")
    type_text("500")
    listener.settle()

    # A level's text as typed, which reads as the minimum, is read back.
    listener.step()
    keys("Tab")
    heard(listener, r"^Livello miniera di cristallo", "Tab to the crystal level")
    type_text("1.5")
    keys("Tab")
    heard(listener, r"^Cristallo richiesto", "Tab on to the crystal requirement")
    listener.settle()
    listener.step()
    keys("shift+Tab")
    # Read through the value alone, it would be the minimum, 0.
    heard(listener, r"^Livello miniera di cristallo 1\.5 spin button", "the level's text read back")
    listener.settle()

    # An overflow: the alert speaks its message once.
    type_text("200000")
    listener.step()
    keys("Insert", "Insert")
    heard(listener, r"Floating point overflow\.", "the error is spoken")
    said = " ".join(listener.settle(1.5))
    check(said.count("Floating point overflow") == 1, "the error is spoken once: %r" % said)
    listener.step()
    keys("Return")
    heard(
        listener,
        r"^Pelmoro v %s frame|^Livello miniera di cristallo" % re.escape(VERSION),
        "the focus is back in the window after the error",
    )
    listener.settle()

    # The menu: its items with their shortcuts.
    listener.step()
    xdotool("keydown", "alt")
    time.sleep(0.2)
    keys("f")
    xdotool("keyup", "alt")
    heard(listener, r"^Calcola\b.*\bIns\b", "Calcola with its shortcut")
    keys("Down")
    heard(listener, r"^Esci\b.*\bF4\b", "Esci with its shortcut")
    keys("Escape", "Escape")
    listener.settle()

    # About: who made it and its version.
    listener.step()
    keys("F1")
    heard(listener, r"About dialog.*Versione %s" % re.escape(VERSION), "About's version")
    listener.settle()
    keys("Return")
    listener.settle()


def run_and_close(program, listener):
    run_checks(listener)
    keys("F4")
    try:
        status = program.wait(DEADLINE)
        check(status == 0, "the program ended with exit code %d" % status)
    except subprocess.TimeoutExpired:
        check(False, "F4 ended the program")


def other_orcas():
    """Orca's own test for another Orca: any process of this user named orca, on any display."""
    return subprocess.run(
        ["pgrep", "-u", str(os.getuid()), "-x", "orca"], capture_output=True, text=True
    ).stdout.split()


def start_orca():
    """Orca, once it has said it is on; None if it never does. Orca refuses to start while another
    Orca of this user runs, on any display (another run of this test, say), so it waits its turn:
    until the others have ended, and again if one started at the same moment."""
    turn = time.monotonic() + 4 * DEADLINE
    while True:
        while other_orcas() and time.monotonic() < turn:
            time.sleep(0.2)
        orca = subprocess.Popen(
            ["/usr/bin/python3", "-c", ORCA, LOG, os.path.join(os.environ["HOME"], "orca")],
            stdout=open(os.path.join(WORK, "orca.out"), "w"),
            stderr=subprocess.STDOUT,
        )
        deadline = time.monotonic() + 2 * DEADLINE
        while orca.poll() is None and time.monotonic() < deadline:
            if any(line.startswith("Screen reader on") for line in utterances()):
                return orca
            time.sleep(0.05)
        if (
            orca.poll() is None
            or "Another screen reader" not in orca_output()
            or time.monotonic() > turn
        ):
            return orca
        print("Another Orca is running; waiting for it to end", flush=True)


def main():
    listener = Listener()
    program = None
    orca = start_orca()
    try:
        started = any(line.startswith("Screen reader on") for line in utterances())
        if check(
            started, "Orca started: it said %s; its output: %s" % (utterances(), orca_output())
        ):
            log = open(os.path.join(WORK, "pelmoro.log"), "w")
            program = subprocess.Popen([PROGRAM], stdout=log, stderr=subprocess.STDOUT)
            run_and_close(program, listener)
    finally:
        if program and program.poll() is None:
            program.kill()
            program.wait()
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
    if failures:
        print("%d checks failed; Orca said:" % len(failures))
        for line in utterances():
            print("   ", line)
        return 1
    print(
        "PASS: Orca speaks the results, whole texts, the time, the error once, the menu "
        "shortcuts, About and a level's text"
    )
    return 0


if __name__ == "__main__":
    sys.exit(main())
