#pragma once

// Ins runs the active window's command whose shortcut is Ins only after a screen reader has let
// the key go, as the screen readers' own modifier key (insertrouting.cpp tells how).

class QApplication;

// Installs the routing on application, which owns it. Call it before anything can start the
// accessibility bridge, so that the bridge's filter runs first.
void routeInsertAfterScreenReader(QApplication &application);
