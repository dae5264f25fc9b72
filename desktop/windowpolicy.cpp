#include "desktop/windowpolicy.h"

#include "desktop/windowmanager.h"

#include <QEvent>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

// Keeps a window to its policy: an event filter on the window, owned by it.
class PolicyKeeper : public QObject
{
public:
    PolicyKeeper(QWidget *window, const WindowPolicy &policy) : QObject(window), m_policy(policy) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *window = static_cast<QWidget *>(watched);
        if (event->type() == QEvent::WindowStateChange &&
            (window->windowState() & m_policy.refused))
            putBack(window);
        // Sent before the window is mapped, so the hints and the place are there when the window
        // manager first sees it. A spontaneous one comes from the window system (a window
        // restored from the taskbar) and is not a showing of the program's.
        if (event->type() == QEvent::Show && !event->spontaneous()) {
            if (m_policy.titleOnly)
                askForTitleOnly(window);
            if (m_policy.centred)
                centreFrameOnScreen(window);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void putBack(QWidget *window) const
    {
        // Not from inside the state change itself: the platform is still busy with it.
        QTimer::singleShot(0, window, [window, refused = m_policy.refused] {
            const bool wasMinimised = window->windowState() & Qt::WindowMinimized;
            window->setWindowState(window->windowState() & ~refused);
            if (wasMinimised && (refused & Qt::WindowMinimized)) {
                window->show();
                window->raise();
                window->activateWindow();
            }
        });
    }

    // The frame around window: Qt's own once the window manager has framed the window; before
    // that, the one the window manager told for this window, asked for once and kept.
    QMargins frameMargins(QWidget *window)
    {
        if (window->isVisible() && window->frameGeometry() != window->geometry()) {
            const QRect client = window->geometry();
            const QRect outer = window->frameGeometry();
            m_frame = QMargins(client.left() - outer.left(), client.top() - outer.top(),
                               outer.right() - client.right(), outer.bottom() - client.bottom());
        } else if (!m_frame) {
            m_frame = announcedFrameMargins(window);
        }
        return m_frame.value_or(QMargins());
    }

    void centreFrameOnScreen(QWidget *window)
    {
        const QScreen *screen = window->screen();
        if (!screen)
            return;
        const QMargins frame = frameMargins(window);
        const QRect outer =
            QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, window->size().grownBy(frame),
                                screen->availableGeometry());
        QPoint place = outer.topLeft() + QPoint(frame.left(), frame.top());
        if (m_policy.cascaded)
            place = pastOtherCopies(window, place, frame, screen->availableGeometry());
        // setGeometry places the client area whether or not Qt knows the frame yet.
        window->setGeometry(QRect(place, window->size()));
    }

    // The first place from `place` on, a title bar's height right and down at a time, that no
    // other copy of window has taken; back at the work area's top-left corner where the frame
    // would leave the area.
    static QPoint pastOtherCopies(QWidget *window, QPoint place, const QMargins &frame,
                                  const QRect &area)
    {
        const std::vector<QPoint> taken = placesOfOtherCopies(window);
        const int step = frame.top() > 0 ? frame.top() : kCascadeStep;
        const auto isTaken = [&taken](QPoint at) {
            return std::any_of(taken.begin(), taken.end(), [at](QPoint other) {
                return (other - at).manhattanLength() < kCascadeStep / 2;
            });
        };
        for (std::size_t tries = 0; tries <= taken.size() && isTaken(place); ++tries) {
            place += QPoint(step, step);
            const QRect outer = QRect(place, window->size()).marginsAdded(frame);
            if (!area.contains(outer))
                place = area.topLeft() + QPoint(frame.left(), frame.top());
        }
        return place;
    }

    // The step where the window manager does not tell its frame, in logical pixels: about a
    // title bar's height.
    static constexpr int kCascadeStep = 24;

    const WindowPolicy m_policy;
    std::optional<QMargins> m_frame;
};

} // namespace

void applyWindowPolicy(QWidget *window, const WindowPolicy &policy)
{
    window->setWindowFlags(policy.flags);
    window->installEventFilter(new PolicyKeeper(window, policy));
}
