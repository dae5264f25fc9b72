#pragma once

#include <Qt>

class QWidget;

// How a window behaves on the desktop beyond what it draws, stated once by each window and kept
// by one call. Whatever a desktop has no use for is left out quietly: Wayland, the offscreen
// platform, no window manager, a build without the X11 part.
struct WindowPolicy
{
    // The window's type and its title-bar buttons.
    Qt::WindowFlags flags{};
    // States the window is put straight back out of whenever the window manager (or its
    // title-bar decoration) puts it into one: a fixed-size window has no use for maximised or full
    // screen, and a modal one left iconic would leave the windows under it dead with no visible
    // way back. Some window managers offer these whatever the hints say.
    Qt::WindowStates refused{};
    // A border and a title bar and nothing else: no system menu, no buttons, and of the window
    // manager's functions only moving. Qt leaves the decorations out of the Motif hints for such
    // a window, and some window managers then draw every button.
    bool titleOnly = false;
    // Centred on the work area of its screen at every showing, the first one too, with the frame
    // the window manager adds: known before the first showing where the window manager tells it.
    bool centred = false;
    // Where another copy of the program shows the same window at the place this one would take,
    // this one goes a title bar's height right and down from it, and on from every further copy,
    // so that each new start is seen. Copies are independent programs: each keeps its own place.
    bool cascaded = false;
};

// Gives window policy's flags and keeps to the rest of it from then on. Call it before the window
// is first shown; the window owns what this installs.
void applyWindowPolicy(QWidget *window, const WindowPolicy &policy);
