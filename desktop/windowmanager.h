#pragma once

#include <QMargins>
#include <QPoint>

#include <optional>
#include <vector>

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
