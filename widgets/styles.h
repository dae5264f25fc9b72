#pragma once

class QStyle;

// Styles that look like the application's own and differ from it only where a style's metrics
// would cut a text of ours. Each is one object for all the widgets that use it, owned by the
// application. It follows a change of the application's style: the widgets it draws, those made
// before the change too, are polished by the new style and laid out again, and nothing of the
// old one is kept.

// For every edit box and level control: the room for the text is cut by at most kEditFrameInset
// pixels on each side of the box, whatever padding the style adds inside its frame or as text
// margins of its own. The boxes are laid out to the pixel for a thin frame, and a style with a
// wide padding (Adwaita gives 8 px a side) would cut "-130" in the 33 px temperature box and
// "2147483647" in a stock box. The text then runs over the style's padding, which is only the
// box's background.
QStyle *editBoxStyle();

// The most the frame takes from the text's room on each side, in logical pixels: a one-pixel line
// and one pixel of air, as the thin frames the layout was drawn for. QLineEdit keeps 2 more pixels
// on the left and on the right of that for its cursor.
constexpr int kEditFrameInset = 2;

// For the menus: an item with a shortcut keeps at least an em, in the menu's font, between its
// caption and the shortcut's name. Styles give a fixed few pixels there, and in a large desktop
// font "Calcola" and "Ins" would touch.
QStyle *menuStyle();
