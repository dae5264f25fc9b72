#include "desktop/windowmanager.h"

#include <QGuiApplication>
#include <QIcon>

// The window manager is told and asked nothing: the windows keep the hints Qt gives them, held
// keys repeat as the X server reports them, centring counts no frame before Qt knows it, and no
// other copy of a window is ever seen. The icon is the application's, for every window.

void useDetectableAutoRepeat() {}

void askForTitleOnly(QWidget *) {}

std::optional<QMargins> announcedFrameMargins(QWidget *)
{
    return std::nullopt;
}

std::vector<QPoint> placesOfOtherCopies(QWidget *)
{
    return {};
}

void giveProgramIcon(QWidget *, const QIcon &icon)
{
    QGuiApplication::setWindowIcon(icon);
}
