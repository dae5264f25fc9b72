#!/usr/bin/python3
"""The real program as a blind player meets it: the Orca screen reader on the real window, driven
by real X keys, and what Orca says read from its debug log. Run by orca.sh in a world of its own
(tests/support/orca-world.sh: the X server, the window manager, the buses, speech-dispatcher).

    usage: orca.py <path to pelmoro> <version it shows>
"""
import datetime
import os
import re
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from orca_speech import (  # noqa: E402
    DEADLINE,
    WORK,
    Listener,
    OrcaStopped,
    check,
    heard,
    keys,
    report,
    start_orca,
    stop_orca,
    type_text,
    utterances,
    xdotool,
)

PROGRAM = sys.argv[1]
VERSION = sys.argv[2]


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
    keyed = len(program_output())
    keys("Insert+t")
    heard(listener, r"\b\d{1,2}[:.]\d{2}\b", "Insert+T tells the time")
    said = listener.settle(1.5)
    calculated = any("giorni" in line for line in said)
    # Qt's bridge gives Orca 100 ms to claim a key (qspiapplicationadaptor.cpp) and, when the
    # answer is late, prints QSpiApplication::keyEventError and hands the program every key it
    # holds. On a busy machine Orca answers later, and the program gets the Insert (Calcola) and
    # the T as well. That is Qt's rule, not the program's: a calculation is excused only where
    # Orca's own log shows it answered this Insert after Qt's 100 ms and Qt said so at least
    # 100 ms after it sent this very key.
    late = late_insert(listener.log_since(), program_output()[keyed:])
    if calculated and late:
        print("    known: %s, so the program had it too: %r" % (late, said), flush=True)
    else:
        check(not calculated, "Insert+T calculated: %r" % said)
    # The stock is typed again, so that the steps below start from the same texts either way.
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


# Qt's timeout for a screen reader's answer to a key, in milliseconds.
KEY_ANSWER_MS = 100
# The timestamps of the key events Qt sends to the accessibility bus are milliseconds since the
# epoch, cut to 32 bits (Orca logs them as it gets them).
STAMP = 1 << 32
# What Qt prints as each message, in UTC, so that its times compare with the keys' stamps.
MESSAGE_PATTERN = "%{time yyyy-MM-ddThh:mm:ss.zzz} %{message}"
KEY_ERROR = re.compile(r"^(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}) QSpiApplication::keyEventError")
KEY_EVENT = re.compile(
    r"KEYBOARD_EVENT:  type=ATSPI_KEY_PRESSED_EVENT\n(?:\s+\S+=.*\n)*?\s+event_string=\(Insert\)\n"
    r"(?:\s+\S+=.*\n)*?\s+timestamp=(\d+)\n\s+time=([\d.]+)\n"
)
PROCESSED = re.compile(r"TOTAL PROCESSING TIME: ([\d.]+)")


def program_output():
    try:
        with open(os.path.join(WORK, "pelmoro.log"), errors="replace") as log:
            return log.read().splitlines()
    except FileNotFoundError:
        return []


def late_insert(orca_lines, program_lines):
    """Why Qt handed the program an Insert press that Orca claimed, or None: Orca's log shows it
    answered that press more than Qt's 100 ms after Qt sent it (its stamp), and Qt printed its
    key error at least 100 ms after that very stamp."""
    errors = []
    for line in program_lines:
        error = KEY_ERROR.match(line)
        if error:
            when = datetime.datetime.fromisoformat(error.group(1) + "+00:00")
            errors.append(round(when.timestamp() * 1000) % STAMP)
    log = "".join(orca_lines)
    for press in KEY_EVENT.finditer(log):
        stamp, seen = int(press.group(1)), float(press.group(2))
        processed = PROCESSED.search(log, press.end())
        answered = seen + (float(processed.group(1)) if processed else 0.0)
        late_ms = (round(answered * 1000) - stamp) % STAMP
        reported = [error for error in errors if (error - stamp) % STAMP >= KEY_ANSWER_MS]
        # Both differences are taken modulo the stamp's 32 bits; a negative one shows as huge.
        reported = [error for error in reported if (error - stamp) % STAMP < 60_000]
        if KEY_ANSWER_MS < late_ms < 60_000 and reported:
            return (
                "Orca answered the Insert stamped %d after %d ms; Qt's key error %d ms after it"
                % (
                    stamp,
                    late_ms,
                    (reported[0] - stamp) % STAMP,
                )
            )
    return None


def run_and_close(program, listener):
    run_checks(listener)
    keys("F4")
    try:
        status = program.wait(DEADLINE)
        check(status == 0, "the program ended with exit code %d" % status)
    except subprocess.TimeoutExpired:
        check(False, "F4 ended the program")


def main():
    listener = Listener()
    program = None
    stopped = None
    orca = start_orca()
    try:
        if any(line.startswith("Screen reader on") for line in utterances()):
            log = open(os.path.join(WORK, "pelmoro.log"), "w")
            environment = dict(os.environ, QT_MESSAGE_PATTERN=MESSAGE_PATTERN, TZ="UTC")
            program = subprocess.Popen(
                [PROGRAM], stdout=log, stderr=subprocess.STDOUT, env=environment
            )
            run_and_close(program, listener)
    except OrcaStopped as stop:
        stopped = stop
    finally:
        if program and program.poll() is None:
            program.kill()
            program.wait()
        stop_orca(orca, stopped)
    status = report(
        "Orca speaks the results, whole texts, the time, the error once, the menu "
        "shortcuts, About and a level's text",
        stopped,
    )
    if status:
        with open(os.path.join(WORK, "pelmoro.log"), errors="replace") as log:
            print("program output:", log.read(), sep="\n")
    return status


if __name__ == "__main__":
    sys.exit(main())
