#pragma once

#include <QMargins>

class QWidget;

// What the windows ask of the desktop they run on, beyond Qt's window flags. Every function here
// does nothing where it has no meaning (Wayland, the offscreen platform, no window manager).

// Asks the X server to report a held key as a run of presses and one release, instead of
// press-release pairs that Qt can only tell from a real release by peeking at the queue, which
// fails on a busy machine. Set once for the whole connection, so it holds for every button of
// every window.
void useDetectableAutoRepeat();

// The frame the window manager adds around window (title bar and borders), known before the
// window is shown: once it is mapped, from Qt; before that, from the window manager itself when it
// answers a frame-extents request, and otherwise none.
QMargins expectedFrameMargins(QWidget *window);

// Moves window so that its frame, as expectedFrameMargins() tells it, is centred on the work area
// of its screen.
void centreFrameOnScreen(QWidget *window);

// Says in the Motif hints that window has a border and a title bar and nothing else: no system
// menu, no buttons, and of the functions only moving. Qt leaves the decorations out of these
// hints for a title-only window, and some window managers then draw every button.
void askForTitleOnly(QWidget *window);

// Puts window straight back into its normal state whenever the window manager (or its title-bar
// decoration) puts it into one of the refused states: a fixed-size window has no use for
// maximised or full-screen, and a modal one left iconic would leave the windows under it dead
// with no visible way back. Some window managers offer these whatever the hints say.
void refuseWindowStates(QWidget *window, Qt::WindowStates refused);
