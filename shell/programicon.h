#pragma once

#include <QIcon>

// The program's icon at every size it is drawn at (assets/, 16 to 512 pixels), so that a title
// bar, a taskbar or a switcher at any scale takes the size it needs instead of blowing up a small
// one. Only the sizes something asks for are ever decoded, each once: the icon knows the others
// by their files' headers.
QIcon programIcon();
