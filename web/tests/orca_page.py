#!/usr/bin/python3
"""The page as a blind player meets it: the Orca screen reader on the served page in Chromium or
Firefox ESR, driven by real X keys only, and what Orca says read from its debug log. Run by
orca_page.sh in a world of its own (tests/support/orca-world.sh: the X server, the window manager,
the buses, speech-dispatcher).

    usage: orca_page.py chromium|firefox <site folder> <version it shows>
"""
import json
import os
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "support"))
from orca_speech import (  # noqa: E402
    DEADLINE,
    SPOKEN,
    WORK,
    Listener,
    OrcaStopped,
    check,
    heard,
    keys,
    presentations,
    report,
    start_orca,
    stop_orca,
    type_text,
    utterances,
)

ENGINE, SITE, VERSION = sys.argv[1:4]
FIREFOX = os.environ.get("PELMORO_FIREFOX", "/usr/bin/firefox-esr")
CHROMIUM = os.environ.get("PELMORO_CHROMIUM", "/usr/bin/chromium")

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


def chromium(address):
    """Chromium with a profile of its own, its accessibility tree built from the start (it builds
    none for the accessibility bus until asked), and nothing fetched from elsewhere. Its offer to
    translate the Italian page is off: it would open as an alert before the page has the focus.
    The world's first user is root, whom Chromium's sandbox refuses."""
    profile = os.path.join(WORK, "chromium")
    os.makedirs(os.path.join(profile, "Default"))
    with open(os.path.join(profile, "Default", "Preferences"), "w") as prefs:
        json.dump(
            {"translate": {"enabled": False}, "browser": {"has_seen_welcome_page": True}}, prefs
        )
    return subprocess.Popen(
        [
            CHROMIUM,
            "--user-data-dir=" + profile,
            "--force-renderer-accessibility",
            "--no-sandbox",
            "--no-first-run",
            "--no-default-browser-check",
            "--disable-gpu",
            "--disable-background-networking",
            "--disable-component-update",
            "--disable-sync",
            "--disable-features=Translate,MediaRouter",
            "--password-store=basic",
            "--lang=en-US",
            "--window-position=0,0",
            "--window-size=1024,768",
            address,
        ],
        stdout=open(os.path.join(WORK, "chromium.log"), "w"),
        stderr=subprocess.STDOUT,
    )


BROWSERS = {"chromium": chromium, "firefox": firefox}


def settled_with(listener, wanted, what, seconds=DEADLINE):
    """Everything Orca said for this step, once it has said what is wanted and then been quiet."""
    heard(listener, wanted, what, seconds)
    return listener.settle(1.5)


def known(what, said):
    print("    known: %s spoken as %r" % (what, said), flush=True)


TITLE = "Pelmoro by Tomvar"
MESSAGE = "'12a' is not a valid integer value."
# Said when Orca changes between reading the page and typing into it, not by the page.
MODES = {"Browse mode", "Focus mode"}

# What Orca 43.1 says more than once in one engine and the page cannot avoid, each tied to the
# debug-log line of the event that makes Orca say it; anything more, or anything else, fails.
#
# The error box in Chromium: Chromium gives a role="alertdialog" to the accessibility bus as an
# alert (Firefox as a dialog), and Orca's web script presents an alert whole (its heading, its
# message and its button) at every object:children-changed:add of it (onChildrenAdded), which
# Chromium sends for the document once or twice as the box opens; the OK button's focus then
# speaks its ancestor the alert with the alert's text (_generateAlertText) and the button with
# its own description, the title and the message again, as _generateAlertText leaves
# usedDescriptionForAlert False after unrelated labels. In Firefox the button's description is
# all Orca says of the box, so it is the page's one way to be heard there.
ERROR_BOX_CAUSES = {
    "added": r"WEB: Presenting object \[alert \| %s\]" % re.escape(TITLE),
    "focus": r"WEB: New focus \[push button \| OK\] is not a special case",
}
ERROR_BOX_ADDED = (
    r"EVENT MANAGER: object:children-changed:add for \[document web .*\[alert \| %s\]\)"
    % (re.escape(TITLE))
)
DESCRIPTION = "%s %s" % (TITLE, MESSAGE)
ADDED_SHAPES = (
    ["%s heading level 2." % TITLE, MESSAGE, "OK push button."],
    ["%s heading level 2." % TITLE, MESSAGE, "OK push button.", DESCRIPTION],
)
FOCUS_SHAPE = ["alert %s." % TITLE, DESCRIPTION, "OK push button.", DESCRIPTION]

# A level step in Firefox: spoken once for Firefox's value change of the spin button, and once
# more for the caret move after Up or Down, which Orca's web script takes for the value change
# Firefox does not send for a spin button's inner entry (treatEventAsSpinnerValueChange).
# Chromium's value change alone is spoken.
STEP_CAUSES = {
    "value change": r"PROCESS OBJECT EVENT object:property-change:accessible-value",
    "caret move": r"WEB: Event handled as the value-change event we wish we'd get",
}
STEP_SPOKEN = {
    "chromium": ["value change"],
    "firefox": ["value change", "caret move"],
}

# A box entered in Firefox: after the entry line, "Text unselected." about the box just left,
# where Orca last saw that box's text selected: Firefox reports no selection in a text box without
# the focus, and Orca's handleTextSelectionChange, run for the entered box's selection event,
# compares the last box it cached a selection for. Chromium says nothing of the box left.
UNSELECTED_AFTER_ENTRY = {"chromium": False, "firefox": True}


def check_error_box(listener, said):
    if ENGINE == "firefox":
        check(TITLE in " ".join(said), "the error box's title is spoken: %r" % said)
        check(
            " ".join(said).count(MESSAGE) == 1,
            "the error box's message is spoken once: %r" % said,
        )
        return
    lines = listener.log_since()
    added = sum(1 for line in lines if re.search(ERROR_BOX_ADDED, line))
    groups = [
        (cause, [line for line in spoken if line not in MODES])
        for cause, spoken in presentations(lines, ERROR_BOX_CAUSES)
    ]
    groups = [(cause, spoken) for cause, spoken in groups if spoken]
    focus = [spoken for cause, spoken in groups if cause == "focus"]
    shown = [spoken for cause, spoken in groups if cause == "added"]
    passed = check(
        focus == [FOCUS_SHAPE],
        "the OK button's focus speaks the box once, as %r: %r" % (FOCUS_SHAPE, groups),
    )
    passed &= check(
        all(spoken in ADDED_SHAPES for spoken in shown) and len(shown) <= added,
        "the box is presented whole only once for each of the %d times Chromium added it: %r"
        % (added, groups),
    )
    passed &= check(
        not [spoken for cause, spoken in groups if cause not in ERROR_BOX_CAUSES],
        "nothing else is said of the box: %r" % groups,
    )
    if passed and shown:
        known("the error box, added %d times by Chromium," % added, said)


def check_step(listener, key, level):
    said = settled_with(listener, r"^%s$" % level, "%s to level %s is spoken" % (key, level))
    groups = [
        (cause, spoken)
        for cause, spoken in presentations(listener.log_since(), STEP_CAUSES)
        if spoken
    ]
    expected = [(cause, [level]) for cause in STEP_SPOKEN[ENGINE]]
    if (
        check(
            groups == expected,
            "%s says the level %s once for each of %s: %r"
            % (key, level, " and ".join(STEP_SPOKEN[ENGINE]), groups),
        )
        and len(said) > 1
    ):
        known("%s" % key, said)


def selection_lost(lines, box):
    """Whether Orca's log tells the selection of box (its accessible name) seen as text and then
    as none, the cause of a "Text unselected." about it."""
    cached = re.compile(r"INFO: Cached selection for \[[a-z ]+ \| %s\] is '.+' " % re.escape(box))
    lost = re.compile(r"INFO: New selection for \[[a-z ]+ \| %s\] is '' " % re.escape(box))
    seen = False
    for line in lines:
        if cached.search(line):
            seen = True
        elif seen and lost.search(line):
            return True
    return False


def check_entry(listener, key, entered, left):
    said = settled_with(listener, "^%s$" % re.escape(entered), "%s to %r" % (key, entered))
    echo = {"tab ", "left shift "}
    rest = [line for line in said if line not in echo]
    expected = [entered]
    lines = listener.log_since()
    if UNSELECTED_AFTER_ENTRY[ENGINE] and "Text unselected." in rest:
        spoken = [i for i, line in enumerate(lines) if SPOKEN.search(line)]
        before = [i for i in spoken if "Text unselected." in lines[i]][0]
        after_entry = [i for i in spoken if i < before][-1]
        if selection_lost(lines[after_entry:before], left):
            expected = [entered, "Text unselected."]
    passed = check(
        rest == expected,
        "%s to %r says it once%s and nothing else: %r"
        % (
            key,
            entered,
            ", then of %r that its text is unselected" % left if len(expected) > 1 else "",
            said,
        ),
    )
    if passed and len(expected) > 1:
        known("%s to %r" % (key, entered), said)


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
    check_error_box(
        listener, settled_with(listener, r"not a valid integer", "the error box is announced")
    )
    listener.step()
    keys("Return")
    heard(listener, r"^Metallo posseduto entry 12a", "the focus is back in the box after OK")
    listener.settle()

    # About: its name and its text, once.
    listener.step()
    keys("F1")
    said = " ".join(settled_with(listener, r"^About\b", "About is announced"))
    check(
        re.search(r"About (dialog )?Pelmoro by Tomvar Versione %s" % re.escape(VERSION), said)
        and said.count("Versione") == 1,
        "About's name and text are spoken once: %r" % said,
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

    # A level control's steps, each spoken with the level it reached.
    listener.step()
    keys("shift+Tab")
    heard(listener, r"^Livello miniera di metallo 5 spin button", "Shift+Tab to the metal level")
    listener.settle()
    for key, level in (("Up", "6"), ("Up", "7"), ("Down", "6")):
        listener.step()
        keys(key)
        check_step(listener, key, level)

    # Filled boxes entered, each with its text selected: their names and their whole texts.
    for key, entered, left in (
        ("shift+Tab", "Metallo posseduto entry 500 selected.", "Livello miniera di metallo"),
        ("Tab", "Livello miniera di metallo 6 spin button.", "Metallo posseduto"),
        ("Tab", "Metallo richiesto entry 10000 selected.", "Livello miniera di metallo"),
    ):
        listener.step()
        keys(key)
        check_entry(listener, key, entered, left)


def main():
    listener = Listener()
    server, address = serve()
    browser = None
    stopped = None
    orca = start_orca()
    try:
        if any(line.startswith("Screen reader on") for line in utterances()):
            browser = BROWSERS[ENGINE](address)
            run_checks(listener)
    except OrcaStopped as stop:
        stopped = stop
    finally:
        if browser and browser.poll() is None:
            browser.terminate()
            try:
                browser.wait(DEADLINE)
            except subprocess.TimeoutExpired:
                browser.kill()
        server.kill()
        stop_orca(orca, stopped)
    return report(
        "Orca announces the error box and About as they open and speaks every calculation, "
        "a repeated one included",
        stopped,
    )


if __name__ == "__main__":
    sys.exit(main())
