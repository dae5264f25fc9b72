#pragma once

// Menu items on the accessibility bus as desktop screen readers expect them: each item's key
// binding names its access key, the keys that reach it from the window and its shortcut, in the
// "mnemonic;path;shortcut" form (for "Calcola": "C;Alt+F C;Ins"), so that the shortcut the menu
// shows beside an item is spoken with it. Call before the first menu is created.
void installAccessibleMenus();
