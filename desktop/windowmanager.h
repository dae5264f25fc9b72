#pragma once

#include <QMargins>
#include <QPoint>

#include <optional>
#include <vector>

class QIcon;
class QWidget;

// What the window manager and the X server are told and asked, beyond Qt's window flags. One
// file per platform, chosen by the build: windowmanager_x11.cpp talks to the X server through the
// connection Qt opened; windowmanager_none.cpp, built without xcb or with PELMORO_X11=OFF, does
// nothing. On X11 too every function does nothing where it has no meaning (Wayland, the offscreen
// platform, no window manager).

// Asks the X server to report a held key as a run of presses and one release, instead of
// press-release pairs that Qt can only tell from a real release by peeking at the queue, which
// fails on a busy machine. Set once for the whole connection, so it holds for every button of
// every window.
void useDetectableAutoRepeat();

// Says in the Motif hints that window has a border and a title bar and nothing else (see
// WindowPolicy::titleOnly).
void askForTitleOnly(QWidget *window);

// The frame (title bar and borders) the window manager puts around window, which is not mapped
// yet, in logical pixels: the one it left on the window when it was last shown, or else its
// answer to a frame-extents request, waited for in Qt's event loop (user input stays queued) for
// at most kFrameExtentsWaitMs. Nothing when it does not tell.
std::optional<QMargins> announcedFrameMargins(QWidget *window);

// How long a window manager that says it answers frame-extents requests gets to answer one, in
// milliseconds. One that does answers within a round trip or two, and the wait ends then; on a
// busy machine the window manager or this program may not run for a few hundred milliseconds,
// and a window placed without its frame would open off the centre by half a title bar.
constexpr int kFrameExtentsWaitMs = 2000;

// Where the other copies of window are, in logical pixels: the top-left corners of the client
// areas of the top-level windows of other processes that have window's class (WM_CLASS) and its
// size, mapped or not. Empty where the window system does not tell (Wayland keeps every client's
// windows to itself).
std::vector<QPoint> placesOfOtherCopies(QWidget *window);

// Gives the program's windows icon. On X11 only mainWindow carries it, in its _NET_WM_ICON at
// the kWindowIconSizes, converted and written once for each native window it gets; the
// dialogs, transient for it and in its window group, carry none of their own, so opening one
// sends no icon to the X server. Elsewhere (Wayland, the offscreen platform, a build without the
// X11 part) icon becomes the application's, which every window takes.
void giveProgramIcon(QWidget *mainWindow, const QIcon &icon);

// The sizes in the main window's _NET_WM_ICON, in pixels: a taskbar or title bar draws 16 to 32
// (32 to 64 at 200 %), a window switcher 48 to 128, and a window manager scales the nearest
// larger one down. The larger sizes a software centre or a dock shows come from the icon theme,
// through the desktop file, and never from the window.
constexpr int kWindowIconSizes[] = {16, 32, 48, 64, 128};
