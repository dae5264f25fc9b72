#!/usr/bin/python3
"""The page as a blind player meets it: the Orca screen reader on the served page in Firefox ESR,
driven by real X keys only, and what Orca says read from its debug log. Run by orca_firefox.sh in
a world of its own (tests/support/orca-world.sh: the X server, the window manager, the buses,
speech-dispatcher).

    usage: orca_firefox.py <site folder> <version it shows>
"""
import os
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "support"))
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
)

SITE = sys.argv[1]
VERSION = sys.argv[2]
FIREFOX = os.environ.get("PELMORO_FIREFOX", "/usr/bin/firefox-esr")

# A profile that opens the page and nothing else: no first-run pages, no update or default-browser
# questions, no crash restore, nothing fetched from elsewhere.
PREFS = {
    "browser.shell.checkDefaultBrowser": False,
    "browser.startup.homepage_override.mstone": "ignore",
    "browser.startup.firstrunSkipsHomepage": True,
    "startup.homepage_welcome_url": "",
    "startup.homepage_welcome_url.additional": "",
    "browser.aboutwelcome.enabled": False,
    "browser.sessionstore.resume_from_crash": False,
    "browser.tabs.warnOnClose": False,
    "datareporting.policy.dataSubmissionEnabled": False,
    "toolkit.telemetry.reportingpolicy.firstRun": False,
    "app.update.disabledForTesting": True,
    "app.normandy.enabled": False,
    "extensions.autoDisableScopes": 15,
    "network.captive-portal-service.enabled": False,
    "network.connectivity-service.enabled": False,
    "browser.safebrowsing.update.enabled": False,
    "intl.locale.requested": "en-US",
    # Accessibility on from the start, whatever the bus says.
    "accessibility.force_disabled": 0,
}


def serve():
    """The site on a free port; the server and its address."""
    server = subprocess.Popen(
        ["node", os.path.join(HERE, "..", "tools", "serve.mjs"), SITE, "0"],
        stdout=subprocess.PIPE,
        text=True,
    )
    line = server.stdout.readline()
    address = re.search(r"http://\S+/", line)
    if not address:
        server.kill()
        raise SystemExit("FAIL: the server said %r" % line)
    return server, address.group(0)


def firefox(address):
    profile = os.path.join(WORK, "firefox")
    os.makedirs(profile)
    with open(os.path.join(profile, "user.js"), "w") as prefs:
        for name, value in PREFS.items():
            prefs.write("user_pref(%r, %s);\n" % (name, repr(value).lower().replace("'", '"')))
    return subprocess.Popen(
        [FIREFOX, "--no-remote", "--new-instance", "--profile", profile, address],
        stdout=open(os.path.join(WORK, "firefox.log"), "w"),
        stderr=subprocess.STDOUT,
    )


def settled_with(listener, wanted, what, seconds=DEADLINE):
    """Everything Orca said for this step, once it has said what is wanted and then been quiet."""
    heard(listener, wanted, what, seconds)
    return listener.settle(1.5)


def run_checks(listener):
    # The page gives the stock box the focus once the core is ready.
    heard(listener, r"^Metallo posseduto entry", "the page is ready", 4 * DEADLINE)
    listener.settle()

    # The error box: its title and its whole message, once, as it opens.
    listener.step()
    type_text("12a")
    listener.settle()
    listener.step()
    keys("Insert", "Insert")
    said = " ".join(settled_with(listener, r"not a valid integer", "the error box is announced"))
    check("Pelmoro by Tomvar" in said, "the error box's title is spoken: %r" % said)
    check(
        said.count("'12a' is not a valid integer value.") == 1,
        "the error box's message is spoken once: %r" % said,
    )
    listener.step()
    keys("Return")
    heard(listener, r"^Metallo posseduto entry 12a", "the focus is back in the box after OK")
    listener.settle()

    # About: its name and its text.
    listener.step()
    keys("F1")
    said = " ".join(settled_with(listener, r"^About\b", "About is announced"))
    check(
        re.search(r"About Pelmoro by Tomvar Versione %s" % re.escape(VERSION), said),
        "About's name and text are spoken: %r" % said,
    )
    listener.step()
    keys("Return")
    heard(listener, r"^Metallo posseduto entry", "the focus is back in the box after About")
    listener.settle()

    # The worked example; every Calcola is spoken, the same results again included.
    keys("ctrl+a")
    type_text("500")
    keys("Tab")
    heard(listener, r"^Livello miniera di metallo 1 spin button", "Tab reaches the metal level")
    type_text("5")
    keys("Tab")
    heard(listener, r"^Metallo richiesto entry", "Tab reaches the metal requirement")
    type_text("10000")
    listener.settle()
    results = r"^Metallo: 1 giorno, 12 ore, 20 minuti\. Cristallo: 0 giorni"
    for which in ("the first", "a repeated"):
        listener.step()
        keys("Insert", "Insert")
        said = settled_with(listener, results, "%s calculation is spoken" % which)
        check(
            len([line for line in said if re.search(results, line)]) == 1,
            "%s calculation is spoken once: %r" % (which, said),
        )

    # Two things Orca 43.1 says wrong here cannot be avoided from the page, so they are printed,
    # not judged (a change of either shows in the printed lines):
    # - each step is spoken twice: once for Firefox's value change of the spin button, once more
    #   for the caret move after Up or Down in an editable spin button, which Orca's web script
    #   takes for the value change Firefox does not send for a spin button's inner entry
    #   (treatEventAsSpinnerValueChange);
    # - entering a box whose text gets selected says "Text unselected." about the box just left,
    #   whose text was selected when Orca last looked: Firefox reports no selection in a text box
    #   without the focus, and Orca compares the last box it saw a selection in
    #   (handleTextSelectionChange).
    # Anything else said, or the level or the box not said, fails.

    # A level control's steps, each spoken with the level it reached.
    listener.step()
    keys("shift+Tab")
    heard(listener, r"^Livello miniera di metallo 5 spin button", "Shift+Tab to the metal level")
    listener.settle()
    for key, level in (("Up", "6"), ("Up", "7"), ("Down", "6")):
        listener.step()
        keys(key)
        said = settled_with(listener, r"^%s$" % level, "%s to level %s is spoken" % (key, level))
        check(set(said) <= {level}, "%s says only the level %s: %r" % (key, level, said))
        if len(said) > 1:
            print("    known: %s spoken as %r" % (key, said), flush=True)

    # Filled boxes entered, each with its text selected: their names and their whole texts.
    for key, entered in (
        ("shift+Tab", "Metallo posseduto entry 500 selected."),
        ("Tab", "Livello miniera di metallo 6 spin button."),
        ("Tab", "Metallo richiesto entry 10000 selected."),
    ):
        listener.step()
        keys(key)
        said = settled_with(listener, "^%s$" % re.escape(entered), "%s to %r" % (key, entered))
        echo = {"tab ", "left shift "}
        rest = [line for line in said if line not in echo and line != entered]
        check(
            set(rest) <= {"Text unselected."},
            "%s to %r says nothing else: %r" % (key, entered, said),
        )
        if rest:
            print("    known: %s to %r spoken as %r" % (key, entered, said), flush=True)


def main():
    listener = Listener()
    server, address = serve()
    browser = None
    orca = start_orca()
    try:
        if any(line.startswith("Screen reader on") for line in utterances()):
            browser = firefox(address)
            run_checks(listener)
    finally:
        if browser and browser.poll() is None:
            browser.terminate()
            try:
                browser.wait(DEADLINE)
            except subprocess.TimeoutExpired:
                browser.kill()
        server.kill()
        stop_orca(orca)
    return report(
        "Orca announces the error box and About as they open and speaks every calculation, "
        "a repeated one included"
    )


if __name__ == "__main__":
    sys.exit(main())
