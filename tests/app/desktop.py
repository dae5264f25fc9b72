#!/usr/bin/python3
"""The real program on a desktop: under openbox on a private X server, with real X keys from
xdotool and the accessibility bus that screen readers read. Run by desktop.sh, which starts the
X server, the window manager and the session bus.

    usage: desktop.py <path to pelmoro>
"""
import os
import re
import subprocess
import sys
import time

import pyatspi

PROGRAM = sys.argv[1]
MAIN_TITLE = "Pelmoro v " + sys.argv[2]  # the version, from the build
ERROR_TITLE = "Pelmoro by Tomvar"
ASSETS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets")
# How long to wait for anything the program, the window manager or the bus does by itself. Every
# wait ends as soon as its event has happened; only a broken program waits this long, so it can
# be generous for a machine busy with other work.
DEADLINE = 60.0
# The whole run's own deadline, well inside ctest's: a program that fails one wait after another
# ends the test here, saying where it was waiting, instead of being cut off by ctest.
RUN_DEADLINE = time.monotonic() + 420.0
failures = []


class OutOfTime(Exception):
    pass


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL:", what, flush=True)
    return condition


def xdotool(*args):
    return subprocess.run(["xdotool", *args], check=True, capture_output=True, text=True).stdout


def keys(*names):
    xdotool("key", "--delay", "60", *names)
    time.sleep(0.15)


def type_text(text):
    xdotool("type", "--delay", "60", "--", text)
    time.sleep(0.15)


def windows(title):
    result = subprocess.run(
        ["xdotool", "search", "--onlyvisible", "--name", "^%s$" % re.escape(title)],
        capture_output=True,
        text=True,
    )
    return result.stdout.split()


def wait_for(predicate, seconds=DEADLINE):
    deadline = min(time.monotonic() + seconds, RUN_DEADLINE)
    while time.monotonic() < deadline:
        value = predicate()
        if value:
            return value
        time.sleep(0.05)
    value = predicate()
    if not value and time.monotonic() >= RUN_DEADLINE:
        code = predicate.__code__
        raise OutOfTime(
            "the run's deadline passed while waiting at %s line %d"
            % (os.path.basename(code.co_filename), code.co_firstlineno)
        )
    return value


def wait_window(title, seconds=DEADLINE):
    found = wait_for(lambda: windows(title), seconds)
    return found[0] if found else None


def frame_and_client(window):
    """(frame x, y, width, height) from the client geometry and the window manager's extents."""
    info = subprocess.run(
        ["xwininfo", "-id", window], check=True, capture_output=True, text=True
    ).stdout
    value = lambda key: int(re.search(key + r":\s+(-?\d+)", info).group(1))
    x, y = value("Absolute upper-left X"), value("Absolute upper-left Y")
    width, height = value("Width"), value("Height")
    extents = subprocess.run(
        ["xprop", "-id", window, "_NET_FRAME_EXTENTS"], check=True, capture_output=True, text=True
    ).stdout
    left, right, top, bottom = (int(n) for n in re.findall(r"\d+", extents.split("=")[1]))
    return (x - left, y - top, width + left + right, height + top + bottom), (x, y, width, height)


def pixels(window, x, y, width, height):
    """The raw pixels of a part of a window, in its client coordinates."""
    return subprocess.run(
        ["import", "-window", window, "-crop", "%dx%d+%d+%d" % (width, height, x, y), "rgb:-"],
        check=True,
        capture_output=True,
    ).stdout


def screen_size():
    out = subprocess.run(["xdpyinfo"], check=True, capture_output=True, text=True).stdout
    w, h = re.search(r"dimensions:\s+(\d+)x(\d+)", out).groups()
    return int(w), int(h)


def off_centre(window):
    """The frame, and how far its centre is from the screen's."""
    frame, _ = frame_and_client(window)
    width, height = screen_size()
    return frame, frame[0] + frame[2] / 2 - width / 2, frame[1] + frame[3] / 2 - height / 2


def check_centred(window, what):
    """Waits until the window manager has framed and placed the window; then it must be centred."""

    def centred():
        try:
            _, dx, dy = off_centre(window)
        except (subprocess.CalledProcessError, AttributeError, IndexError, ValueError):
            return False  # not framed yet
        return abs(dx) <= 1.5 and abs(dy) <= 1.5

    wait_for(centred)
    frame, dx, dy = off_centre(window)
    check(
        abs(dx) <= 1.5 and abs(dy) <= 1.5,
        "%s: frame %s is %+.1f, %+.1f px off the centre" % (what, frame, dx, dy),
    )
    return frame


# The accessibility tree -------------------------------------------------------------------------


def application():
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is not None and app.name in ("pelmoro", "Pelmoro"):
            return app
    return None


def find(root, name, role=None):
    def matches(node):
        return node is not None and node.name == name and (role is None or node.getRole() == role)

    return pyatspi.findDescendant(root, matches, True)


def focus(app, name):
    """Gives the named control the focus through the bus; it then selects its whole text."""
    node = find(app, name)
    node.queryComponent().grabFocus()
    if not wait_for(lambda: node.getState().contains(pyatspi.STATE_FOCUSED)):
        check(False, "%s took the focus" % name)
    return node


def text_of(node):
    text = node.queryText()
    return text.getText(0, -1)


# The window on a screen at 200 % ----------------------------------------------------------------


def jpeg_pixels(path):
    """A JPEG's width, height and raw RGB pixels, decoded by ImageMagick (libjpeg, as the program
    decodes it)."""
    size = subprocess.run(
        ["identify", "-format", "%w %h", path], check=True, capture_output=True, text=True
    ).stdout
    width, height = (int(n) for n in size.split())
    rgb = subprocess.run(
        ["convert", path, "-depth", "8", "rgb:-"], check=True, capture_output=True
    ).stdout
    return width, height, rgb


def largest_difference(shot, shot_width, x, y, picture, width, height):
    """The largest difference in one channel between the picture and the shot at x, y."""
    worst = 0
    for row in range(height):
        start = ((y + row) * shot_width + x) * 3
        seen = shot[start : start + width * 3]
        wanted = picture[row * width * 3 : (row + 1) * width * 3]
        worst = max(worst, max(abs(a - b) for a, b in zip(seen, wanted)))
    return worst


def check_double_density():
    """At QT_SCALE_FACTOR=2 the metal picture on the screen is its 2x file, pixel for pixel: not
    the 1x one scaled up, which differs from it by far more than a decoder's rounding."""
    env = dict(os.environ, QT_SCALE_FACTOR="2")
    log = open(os.path.join(os.environ["XVFB_WORK"], "pelmoro-2x.log"), "w")
    program = subprocess.Popen([PROGRAM], env=env, stdout=log, stderr=subprocess.STDOUT)
    try:
        window = wait_window(MAIN_TITLE)
        if not check(window, "the main window appeared at 200 %"):
            return
        width, height, picture = jpeg_pixels(os.path.join(ASSETS, "metal-2x.jpg"))
        # Image1's left edge is at 104 logical pixels; its top lies below the menu bar.
        x = 2 * 104
        seen = {}

        def shown():
            _, client = frame_and_client(window)
            shot = subprocess.run(
                ["import", "-window", window, "-depth", "8", "rgb:-"],
                check=True,
                capture_output=True,
            ).stdout
            if len(shot) != client[2] * client[3] * 3:
                return False
            seen["difference"] = min(
                largest_difference(shot, client[2], x, y, picture, width, height)
                for y in range(0, min(200, client[3] - height))
            )
            return seen["difference"] <= 2

        check(
            wait_for(shown),
            "at 200 %% the metal picture is its 2x file: it differs by %s" % seen.get("difference"),
        )
        xdotool("windowactivate", "--sync", window)
        keys("F4")
        try:
            status = program.wait(DEADLINE)
            check(status == 0, "at 200 %% the program ended with exit code %d" % status)
        except subprocess.TimeoutExpired:
            check(False, "F4 ended the program at 200 %")
    finally:
        if program.poll() is None:
            program.kill()
        program.wait()
        log.close()


def window_state(window):
    return subprocess.run(
        ["xprop", "-id", window, "WM_STATE", "_NET_WM_STATE"], capture_output=True, text=True
    ).stdout


def check_restored_in_place(app, main):
    """Moved by the player, minimised and restored, the main window comes back where it was left,
    not centred again."""
    xdotool("windowactivate", "--sync", main)
    xdotool("windowmove", "--sync", main, "40", "50")
    left = wait_for(lambda: abs(off_centre(main)[1]) > 50 and frame_and_client(main)[0])
    if not check(left, "the main window moved away from the centre: %s" % (off_centre(main),)):
        return
    xdotool("windowminimize", "--sync", main)
    check(wait_for(lambda: "Iconic" in window_state(main)), "the main window was minimised")
    xdotool("windowactivate", "--sync", main)
    check(
        wait_for(lambda: "Iconic" not in window_state(main)),
        "the main window came back: %s" % window_state(main).strip(),
    )
    # A key typed after the restore is handled after it, so once its text is on the bus the
    # program has placed the window wherever it was going to; a jump then still takes the
    # window manager's turn, which the last look waits a second for.
    box = focus(app, "Deuterio posseduto")
    type_text("7")
    check(wait_for(lambda: text_of(box) == "7"), "the restored window took keys")
    time.sleep(1.0)
    frame, _ = frame_and_client(main)
    check(
        frame[:2] == left[:2],
        "restored, the main window's frame is at %s, not where it was left, %s"
        % (frame[:2], left[:2]),
    )


# A second start, the icon and the title bar ---------------------------------------------------

# The sizes window managers draw from a window's own icon; the larger ones come from the icon
# theme.
ICON_SIZES = [16, 32, 48, 64, 128]


def icon_sizes(window):
    """The sizes in a window's _NET_WM_ICON, smallest first; empty where it carries none."""
    listed = subprocess.run(
        ["xprop", "-id", window, "-len", "100000000", "_NET_WM_ICON"],
        capture_output=True,
        text=True,
    ).stdout
    return sorted(int(w) for w, h in re.findall(r"Icon \((\d+) x (\d+)\)", listed) if w == h)


def check_icon_inherited(dialog, main, what):
    """A dialog carries no icon of its own, so showing it sends none to the X server: the window
    manager shows the icon of the window it is transient for."""
    check(
        icon_sizes(dialog) == [], "%s carries an icon of its own: %s" % (what, icon_sizes(dialog))
    )
    transient = subprocess.run(
        ["xprop", "-id", dialog, "WM_TRANSIENT_FOR"], capture_output=True, text=True
    ).stdout
    owner = re.search(r"window id # (0x[0-9a-f]+)", transient)
    check(
        owner is not None and int(owner.group(1), 16) == int(main),
        "%s is not transient for the main window: %s" % (what, transient.strip()),
    )


def check_copies_and_icon():
    """A second copy opens a title bar's height right and down from the first, wholly on the
    screen, so the player sees it come up. The window carries its icon at the sizes window
    managers draw and offers no maximising."""
    logs = [open(os.path.join(os.environ["XVFB_WORK"], "copy-%d.log" % n), "w") for n in (1, 2)]
    copies = []
    try:
        copies.append(subprocess.Popen([PROGRAM], stdout=logs[0], stderr=subprocess.STDOUT))
        first = wait_window(MAIN_TITLE)
        if not check(first, "the first copy appeared"):
            return
        check_centred(first, "the first copy")
        first_frame, first_client = frame_and_client(first)
        title_bar = first_client[1] - first_frame[1]

        carried = icon_sizes(first)
        check(
            carried == ICON_SIZES, "_NET_WM_ICON holds the sizes %s, not %s" % (ICON_SIZES, carried)
        )
        actions = subprocess.run(
            ["xprop", "-id", first, "_NET_WM_ALLOWED_ACTIONS"], capture_output=True, text=True
        ).stdout
        check("MAXIMIZE" not in actions, "the main window cannot be maximised: %s" % actions)

        copies.append(subprocess.Popen([PROGRAM], stdout=logs[1], stderr=subprocess.STDOUT))
        both = wait_for(lambda: len(windows(MAIN_TITLE)) == 2 and windows(MAIN_TITLE))
        if not check(both, "the second copy appeared"):
            return
        second = next(w for w in both if w != first)

        def placed():
            try:
                frame, client = frame_and_client(second)
            except (subprocess.CalledProcessError, AttributeError, IndexError, ValueError):
                return None  # not framed yet
            step = client[0] - first_client[0]
            return (frame, client) if step > 0 and client[1] - first_client[1] == step else None

        def clear_of_the_title_bar(client):
            step = client[0] - first_client[0]
            return step == title_bar and client[1] - first_client[1] == step

        found = wait_for(placed)
        frame, client = found or frame_and_client(second)
        width, height = screen_size()
        check(
            found is not None and clear_of_the_title_bar(client),
            "the second copy is at %s, not a title bar's %d px right and down from the first at %s"
            % (client[:2], title_bar, first_client[:2]),
        )
        check(
            frame[0] >= 0
            and frame[1] >= 0
            and frame[0] + frame[2] <= width
            and frame[1] + frame[3] <= height,
            "the second copy's frame %s is on the %dx%d screen" % (frame, width, height),
        )
    finally:
        for program in copies:
            if program.poll() is None:
                program.terminate()
            try:
                program.wait(DEADLINE)
            except subprocess.TimeoutExpired:
                program.kill()
                program.wait()
        for log in logs:
            log.close()


# The checks -------------------------------------------------------------------------------------


def main():
    log = open(os.path.join(os.environ["XVFB_WORK"], "pelmoro.log"), "w")
    program = subprocess.Popen([PROGRAM], stdout=log, stderr=subprocess.STDOUT)
    busy = []
    try:
        run_checks(program, busy)
    except OutOfTime as reason:
        check(False, str(reason))
    finally:
        for loop in busy:
            loop.kill()
        if program.poll() is None:
            program.kill()
        program.wait()
    try:
        check_double_density()
        check_copies_and_icon()
    except OutOfTime as reason:
        check(False, str(reason))
    if failures:
        print("%d checks failed" % len(failures))
        return 1
    print(
        "PASS: roles, menu keys, results, Alt and Esc, error box, About dialog, centring, held keys, "
        "a restored window in place, the 2x picture at 200 %, a second copy's place and the "
        "icon's sizes on a desktop"
    )
    return 0


def run_checks(program, busy):
    main = wait_window(MAIN_TITLE)
    if not check(main, "the main window appeared"):
        return
    check_centred(main, "main window")

    app = wait_for(application)
    if not check(app, "the program is on the accessibility bus"):
        return
    window = wait_for(lambda: find(app, MAIN_TITLE, pyatspi.ROLE_FRAME))
    check(window, "the main window is a frame named by its title")

    # Roles as a screen reader sees them.
    for name in (
        "Livello miniera di metallo",
        "Livello miniera di cristallo",
        "Livello miniera di deuterio",
    ):
        level = find(app, name)
        if not check(level is not None, "level control %s found" % name):
            continue
        check(
            level.getRole() == pyatspi.ROLE_SPIN_BUTTON,
            "%s is a spin button, not %s" % (name, level.getRoleName()),
        )
        value = level.queryValue()
        check(value.currentValue == 1, "%s reads 1" % name)
        arrows = [level.getChildAtIndex(i) for i in range(level.childCount)]
        check(
            [a.getRole() for a in arrows] == [pyatspi.ROLE_PUSH_BUTTON] * 2,
            "%s has two push-button arrows, not %s" % (name, [a.getRoleName() for a in arrows]),
        )
    mpo = find(app, "Livello miniera di metallo")
    value = mpo.queryValue()
    check((value.minimumValue, value.maximumValue) == (1, 100), "mpo's limits are 1 and 100")
    up = find(mpo, "Aumenta", pyatspi.ROLE_PUSH_BUTTON)
    up.queryAction().doAction(0)
    check(wait_for(lambda: mpo.queryValue().currentValue == 2), "pressing Aumenta steps mpo to 2")
    down = find(mpo, "Diminuisci", pyatspi.ROLE_PUSH_BUTTON)
    down.queryAction().doAction(0)
    check(wait_for(lambda: mpo.queryValue().currentValue == 1), "pressing Diminuisci steps it back")
    # What a screen reader announces with a menu item: its access key, the keys from the window
    # and its shortcut.
    for name, binding in (("Calcola", "C;Alt+F C;Ins"), ("Esci", "E;Alt+F E;F4")):
        item = find(app, name, pyatspi.ROLE_MENU_ITEM)
        if check(item is not None, "menu item %s found" % name):
            said = item.queryAction().getKeyBinding(0)
            check(said == binding, "menu item %s reads keys %r, not %r" % (name, said, binding))
    # And with the Calcola button, the key that runs it from anywhere in the window.
    button = find(app, "Calcola", pyatspi.ROLE_PUSH_BUTTON)
    if check(button is not None, "the Calcola button found"):
        said = button.queryAction().getKeyBinding(0)
        check(said == "Ins", "the Calcola button reads keys %r, not 'Ins'" % said)
    for name in ("Metallo", "Cristallo", "Deuterio"):
        picture = find(app, name, pyatspi.ROLE_IMAGE)
        check(
            picture is not None and picture.description,
            "picture %s is an image with a description" % name,
        )

    # The worked example, typed with real keys, read back through the bus.
    xdotool("windowactivate", "--sync", main)
    focus(app, "Cristallo posseduto")
    type_text("500")
    keys("Tab")
    type_text("5")
    keys("Tab")
    type_text("10000")
    keys("Insert")
    expected = {
        "Cristallo: minuti": "33",
        "Cristallo: ore": "7",
        "Cristallo: giorni": "2",
        "Metallo: giorni": "0",
        "Deuterio: minuti": "0",
    }
    for name, shown in expected.items():
        box = find(app, name)
        check(
            wait_for(lambda: text_of(box) == shown),
            "%s shows %r, not %r" % (name, shown, text_of(box)),
        )

    # The menu bar by Alt and back by Esc: the box being typed in keeps its text and cursor, so
    # the next key goes on with what was typed instead of replacing it.
    typed = focus(app, "Deuterio posseduto")
    type_text("12")
    focused = lambda: typed.getState().contains(pyatspi.STATE_FOCUSED)
    keys("Alt_L")
    check(wait_for(lambda: not focused()), "Alt took the keyboard to the menu bar")
    keys("Escape")
    check(wait_for(focused), "Esc gave the keyboard back to the box")
    type_text("3")
    check(text_of(typed) == "123", "typing after Alt and Esc gave %r, not '123'" % text_of(typed))
    keys("ctrl+a", "BackSpace")
    check(wait_for(lambda: text_of(typed) == ""), "the box was emptied again")

    # A long result reads from its first digit.
    focus(app, "Metallo posseduto")
    type_text("-2147483648")
    focus(app, "Metallo richiesto")
    type_text("2147483647")
    keys("Insert")
    mgg = find(app, "Metallo: giorni")
    check(wait_for(lambda: text_of(mgg) == "3376546"), "mgg shows 3376546, not %r" % text_of(mgg))
    check(
        mgg.queryText().caretOffset == 0,
        "mgg's cursor is at 0, not %d" % mgg.queryText().caretOffset,
    )

    # An overflow: the box is an alert whose message can be read, and it is wide enough for its
    # caption.
    focus(app, "Livello miniera di cristallo")
    type_text("200000")
    keys("Insert")
    box = wait_window(ERROR_TITLE)
    if check(box, "the overflow box appeared"):
        alert = wait_for(
            lambda: find(pyatspi.Registry.getDesktop(0), ERROR_TITLE, pyatspi.ROLE_ALERT)
        )
        # The message is read once, from its label: the alert has no description repeating it.
        message = alert and find(alert, "Floating point overflow.", pyatspi.ROLE_LABEL)
        check(
            message is not None and alert.description == "",
            "the box is an alert reading 'Floating point overflow.' once",
        )
        frame, client = frame_and_client(box)
        check(
            client[2] >= 300,
            "the overflow box is %d px wide, too narrow for its caption" % client[2],
        )
        hints = subprocess.run(
            ["xprop", "-id", box, "_NET_WM_ALLOWED_ACTIONS"], capture_output=True, text=True
        ).stdout
        check("MAXIMIZE" not in hints, "the error box cannot be maximised")
        check_icon_inherited(box, main, "the error box")
        keys("Return")
        check(wait_for(lambda: not windows(ERROR_TITLE)), "Enter closed the error box")
    xdotool("windowactivate", "--sync", main)
    focus(app, "Livello miniera di cristallo")
    type_text("5")

    # The About dialog: no way out but OK, back at once when minimised, centred every time.
    keys("F1")
    about = wait_window("About")
    if check(about, "F1 opened the About dialog"):
        check_centred(about, "About dialog, first showing")
        motif = subprocess.run(
            ["xprop", "-id", about, "_MOTIF_WM_HINTS"], capture_output=True, text=True
        ).stdout
        check("0x3, 0x4, 0xa" in motif, "the About hints ask for a title only: %s" % motif.strip())
        # The focus on OK shows: OK looks different with the focus in the memo.
        ok_area = (79, 300, 75, 25)
        on_ok = pixels(about, *ok_area)
        keys("Tab")
        in_memo = pixels(about, *ok_area)
        keys("Tab")
        check(on_ok != in_memo, "OK looks the same with and without the focus")
        keys("alt+F4")
        time.sleep(0.5)
        check(windows("About"), "Alt+F4 left the About dialog open")
        xdotool("windowminimize", about)
        # Given the time to be minimised at all, then as long as it takes to come back.
        time.sleep(0.8)
        state = lambda: subprocess.run(
            ["xprop", "-id", about, "WM_STATE", "_NET_WM_STATE"], capture_output=True, text=True
        ).stdout
        shown = lambda: "Iconic" not in state() and "HIDDEN" not in state()
        check(wait_for(shown), "the minimised About dialog came back: %s" % state().strip())
        xdotool("windowactivate", "--sync", about)
        keys("Return")
        check(wait_for(lambda: not windows("About")), "Enter on OK closed the About dialog")
        keys("F1")
        again = wait_window("About")
        if check(again, "F1 opened the About dialog again"):
            check_centred(again, "About dialog, second showing")
            check_icon_inherited(again, main, "the About dialog")
            keys("Return")
            check(wait_for(lambda: not windows("About")), "Enter closed it again")

    # Held Space on the Calculate button and on Reset, with the machine busy: one click each, on
    # release.
    for _ in range(2):
        busy.append(
            subprocess.Popen(
                ["bash", "-c", "end=$((SECONDS+20)); while [ $SECONDS -lt $end ]; do :; done"]
            )
        )
    xdotool("windowactivate", "--sync", main)
    mp = find(app, "Metallo posseduto")
    focus(app, "Metallo richiesto")
    type_text("x")  # a bad requirement: every click shows an error box
    calcola = focus(app, "Calcola")
    xdotool("keydown", "space")
    held = time.monotonic()
    early = None
    while time.monotonic() - held < 1.5:
        if windows(ERROR_TITLE):
            early = time.monotonic() - held
            break
        time.sleep(0.05)
    xdotool("keyup", "space")
    check(early is None, "the error box appeared %.2f s into the held Space" % (early or 0))
    box = wait_window(ERROR_TITLE)
    if check(box, "releasing Space calculated once"):
        keys("Return")
        check(wait_for(lambda: not windows(ERROR_TITLE)), "Enter closed the box")
        time.sleep(1.0)
        check(not windows(ERROR_TITLE), "a second error box followed the held Space")
    xdotool("windowactivate", "--sync", main)
    focus(app, "Reset")
    xdotool("keydown", "space")
    time.sleep(1.5)
    xdotool("keyup", "space")
    # Reset runs on the release: wait for the focus it moves.
    wait_for(lambda: mp.getState().contains(pyatspi.STATE_FOCUSED))
    check(mp.getState().contains(pyatspi.STATE_FOCUSED), "Reset moved the focus to mp")
    check(text_of(mp) == "", "held Space on Reset typed %r into mp" % text_of(mp))
    check(text_of(find(app, "Metallo richiesto")) == "", "Reset emptied mr")
    for loop in busy:
        loop.kill()

    check_restored_in_place(app, main)

    keys("F4")
    try:
        status = program.wait(DEADLINE)
        check(status == 0, "the program ended with exit code %d" % status)
    except subprocess.TimeoutExpired:
        check(False, "F4 ended the program")


if __name__ == "__main__":
    sys.exit(main())
