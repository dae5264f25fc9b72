#!/usr/bin/python3
"""The real program as a blind player meets it: the Orca screen reader on the real window, driven
by real X keys, and what Orca says read from its debug log. Run by orca.sh in a world of its own
(tests/support/orca-world.sh: the X server, the window manager, the buses, speech-dispatcher).

    usage: orca.py <path to pelmoro> <version it shows>
"""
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
    late_before = late_key_answers()
    keys("Insert+t")
    heard(listener, r"\b\d{1,2}[:.]\d{2}\b", "Insert+T tells the time")
    said = listener.settle(1.5)
    calculated = any("giorni" in line for line in said)
    # Qt's bridge gives Orca 100 ms to claim a key (qspiapplicationadaptor.cpp) and hands the
    # program every key Orca has not claimed by then, saying so on its output. On a busy machine
    # Orca answers later, and the program gets the Insert (Calcola) and the T as well. That is
    # Qt's rule, not the program's: only a calculation without a late answer is a fault here.
    if calculated and late_key_answers() > late_before:
        print(
            "    known: Orca claimed Insert+T after Qt's 100 ms, so the program had it too: %r"
            % said,
            flush=True,
        )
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


def late_key_answers():
    """How many keys Qt's bridge has handed the program so far because the screen reader did not
    answer in time: Qt says so on the program's output."""
    try:
        with open(os.path.join(WORK, "pelmoro.log"), errors="replace") as log:
            return log.read().count("QSpiApplication::keyEventError")
    except FileNotFoundError:
        return 0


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
    orca = start_orca()
    try:
        if any(line.startswith("Screen reader on") for line in utterances()):
            log = open(os.path.join(WORK, "pelmoro.log"), "w")
            program = subprocess.Popen([PROGRAM], stdout=log, stderr=subprocess.STDOUT)
            run_and_close(program, listener)
    finally:
        if program and program.poll() is None:
            program.kill()
            program.wait()
        stop_orca(orca)
    status = report(
        "Orca speaks the results, whole texts, the time, the error once, the menu "
        "shortcuts, About and a level's text"
    )
    if status:
        with open(os.path.join(WORK, "pelmoro.log"), errors="replace") as log:
            print("program output:", log.read(), sep="\n")
    return status


if __name__ == "__main__":
    sys.exit(main())
