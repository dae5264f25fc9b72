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
import time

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


def explore(listener):
    print(heard(listener, r"^Metallo posseduto", "the page", 4 * DEADLINE))
    print("\n".join(listener.settle(2)))
    for step in [
        ("type", "12a"),
        ("key", "Insert", "Insert"),
        ("key", "Return"),
        ("key", "F1"),
        ("key", "Return"),
        ("key", "ctrl+a"),
        ("type", "500"),
        ("key", "Tab"),
        ("type", "5"),
        ("key", "Tab"),
        ("type", "10000"),
        ("key", "Insert", "Insert"),
        ("key", "Insert", "Insert"),
        ("key", "shift+Tab"),
        ("key", "Up"),
        ("key", "Up"),
        ("key", "Down"),
        ("key", "shift+Tab"),
    ]:
        listener.step()
        if step[0] == "type":
            type_text(step[1])
        else:
            keys(*step[1:])
        print("==", step, listener.settle(2), flush=True)


def interactive(listener):
    """Steps read from a fifo, one a line ("key NAMES..." or "type TEXT"), for exploring."""
    print(heard(listener, r"^Metallo posseduto", "the page", 4 * DEADLINE), flush=True)
    while True:
        with open(os.environ["ORCA_STEPS"]) as steps:
            for line in steps:
                what, _, rest = line.strip().partition(" ")
                if what == "quit":
                    return
                listener.step()
                if what == "type":
                    type_text(rest)
                else:
                    keys(*rest.split())
                print("==", line.strip(), listener.settle(2), flush=True)


def main():
    listener = Listener()
    server, address = serve()
    browser = None
    orca = start_orca()
    try:
        if any(line.startswith("Screen reader on") for line in utterances()):
            browser = firefox(address)
            (interactive if os.environ.get("ORCA_STEPS") else explore)(listener)
    finally:
        if browser and browser.poll() is None:
            browser.terminate()
            try:
                browser.wait(DEADLINE)
            except subprocess.TimeoutExpired:
                browser.kill()
        server.kill()
        stop_orca(orca)
    return report("explored")


if __name__ == "__main__":
    sys.exit(main())
