#pragma once

// The accessible interfaces the factory (widgets/accessibility.cpp) hands out, one maker beside
// each widget's own code. Each returns null for an object it does not describe.

class QAccessibleInterface;
class QObject;

QAccessibleInterface *accessibleEdit(QObject *object);         // a TEdit (edit.cpp)
QAccessibleInterface *accessibleSpinEdit(QObject *object);     // a TSpinEdit (spinedit.cpp)
QAccessibleInterface *accessibleSpinArrow(QObject *object);    // one of its arrow buttons
QAccessibleInterface *accessibleImage(QObject *object);        // a TImage (image.cpp)
QAccessibleInterface *accessibleXiButton(QObject *object);     // a TXiButton (xibutton.cpp)
QAccessibleInterface *accessibleAnnouncement(QObject *object); // announce.cpp

// A menu item on the accessibility bus as desktop screen readers expect it (accessiblemenu.cpp):
// its key binding names its access key, the keys that reach it from the window and its shortcut,
// in the "mnemonic;path;shortcut" form (for "Calcola": "C;Alt+F C;Ins"), so that the shortcut the
// menu shows beside an item is spoken with it.
QAccessibleInterface *accessibleMenuItem(QObject *object);
