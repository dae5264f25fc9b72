#pragma once

class QString;
class QWidget;

// Has a screen reader speak sentence now, without moving the focus from where the user is in
// window. Qt 6.4 has no announcement of its own and tells the bus of a changed name or description
// without the new text, so the sentence is carried by a notification: an empty, zero-sized child
// of the window that is shown with the sentence as its name. Screen readers speak a notification
// as it appears (Orca does). Nothing is drawn, and without a screen reader nobody listens.
void announceToScreenReader(QWidget *window, const QString &sentence);
