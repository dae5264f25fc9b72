/*
 * Gives Qt widgets X11 window-manager behaviour by talking to the X server over Qt's own xcb
 * connection, and does nothing when there is no such connection. Small helpers intern atoms, read
 * 32-bit properties and check the window manager's _NET_SUPPORTED list. expectedFrameMargins()
 * reads _NET_FRAME_EXTENTS, asks the window manager for it when it is not set, and polls for the
 * answer. centreFrameOnScreen() builds on it. The other functions set a keyboard flag, write Motif
 * hints, or install an event filter owned by the window.
 */
#include "widgets/windowsystem.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QWidget>

#include <xcb/xcb.h>
// The XKB header names a field "explicit", a C++ keyword.
#define explicit xkb_explicit
#include <xcb/xkb.h>
#undef explicit

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <thread>

namespace {

// How long a window manager that said it answers frame-extents requests gets to answer one, in
// milliseconds; one that does answers within a round trip or two.
constexpr int kFrameExtentsWaitMs = 200;

// xcb hands back replies allocated with malloc, so they must be released with free rather than
// delete.
struct FreeDeleter
{
    void operator()(void *reply) const { std::free(reply); }
};
template <class Reply> using ReplyPtr = std::unique_ptr<Reply, FreeDeleter>;

xcb_connection_t *x11Connection()
{
    const auto *x11 =
        qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// Blocks for one round trip; with only_if_exists set to 0 the server creates the atom if needed,
// and an error gives XCB_ATOM_NONE.
xcb_atom_t atom(xcb_connection_t *connection, const char *name)
{
    const auto length = static_cast<std::uint16_t>(std::char_traits<char>::length(name));
    const ReplyPtr<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, length, name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

xcb_window_t rootWindow(xcb_connection_t *connection)
{
    // Takes the root of the first screen in the setup, not the root of the window's own screen.
    return xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
}

// The 32-bit values of a property, or nothing when it is missing or of another type.
ReplyPtr<xcb_get_property_reply_t> property(xcb_connection_t *connection, xcb_window_t window,
                                            xcb_atom_t name, xcb_atom_t type)
{
    // Asks for at most 1024 32-bit units and does not delete the property; on a type mismatch the
    // server sends the actual type with no data, which the type check turns into null.
    ReplyPtr<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, name, type, 0, 1024), nullptr));
    if (!reply || reply->format != 32 || reply->type != type)
        return nullptr;
    return reply;
}

std::span<const std::uint32_t> values(const xcb_get_property_reply_t *reply)
{
    const auto *data = static_cast<const std::uint32_t *>(xcb_get_property_value(reply));
    // The xcb length is in bytes, so dividing by 4 gives the count of 32-bit values.
    return {data, static_cast<std::size_t>(xcb_get_property_value_length(reply) / 4)};
}

bool windowManagerSupports(xcb_connection_t *connection, xcb_atom_t hint)
{
    // A window manager that publishes no _NET_SUPPORTED on the root is treated as supporting
    // nothing.
    const auto supported = property(connection, rootWindow(connection),
                                    atom(connection, "_NET_SUPPORTED"), XCB_ATOM_ATOM);
    if (!supported)
        return false;
    const auto atoms = values(supported.get());
    return std::find(atoms.begin(), atoms.end(), hint) != atoms.end();
}

// _NET_FRAME_EXTENTS of window as left, right, top, bottom in device pixels.
std::optional<std::array<std::uint32_t, 4>> frameExtents(xcb_connection_t *connection,
                                                         xcb_window_t window, xcb_atom_t name)
{
    const auto reply = property(connection, window, name, XCB_ATOM_CARDINAL);
    // Any count other than four, including an empty property, counts as no frame known.
    if (!reply || values(reply.get()).size() != 4)
        return std::nullopt;
    const auto extents = values(reply.get());
    return std::array{extents[0], extents[1], extents[2], extents[3]};
}

QMargins logicalMargins(const std::array<std::uint32_t, 4> &extents, qreal ratio)
{
    const auto logical = [ratio](std::uint32_t device) {
        // Rounds to the nearest logical pixel: 3 device pixels at ratio 1.5 give 2, and 5 give 3
        // (3.33 rounded).
        return static_cast<int>(std::lround(device / ratio));
    };
    // The extents come as left, right, top, bottom, but QMargins takes left, top, right, bottom,
    // hence indices 0, 2, 1, 3.
    return QMargins(logical(extents[0]), logical(extents[2]), logical(extents[1]),
                    logical(extents[3]));
}

} // namespace

void useDetectableAutoRepeat()
{
    xcb_connection_t *connection = x11Connection();
    if (!connection)
        return;
    // Qt has set XKB up on its connection already; this changes one per-client flag and leaves
    // the ones Qt chose alone.
    constexpr std::uint32_t flag = XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT;
    // The change mask and value both hold only the detectable-auto-repeat bit, so the controls and
    // the other flags stay as they are; the reply reports the flags actually in effect.
    const ReplyPtr<xcb_xkb_per_client_flags_reply_t> reply(xcb_xkb_per_client_flags_reply(
        connection,
        xcb_xkb_per_client_flags(connection, XCB_XKB_ID_USE_CORE_KBD, flag, flag, 0, 0, 0),
        nullptr));
    if (!reply || !(reply->value & flag))
        qWarning("The X server does not report held keys as such; a held Space may click more "
                 "than once");
}

QMargins expectedFrameMargins(QWidget *window)
{
    // Mapped and framed: Qt knows the frame.
    if (window->isVisible() && window->frameGeometry() != window->geometry()) {
        // Each margin is the gap between the client rectangle and the frame rectangle on that
        // side.
        const QRect client = window->geometry();
        const QRect outer = window->frameGeometry();
        return QMargins(client.left() - outer.left(), client.top() - outer.top(),
                        outer.right() - client.right(), outer.bottom() - client.bottom());
    }
    xcb_connection_t *connection = x11Connection();
    if (!connection)
        return {};
    // winId() gives the window a native handle if it has none yet, so the property can be read
    // before the window is shown.
    const auto native = static_cast<xcb_window_t>(window->winId());
    const qreal ratio = window->devicePixelRatioF();
    const xcb_atom_t extentsAtom = atom(connection, "_NET_FRAME_EXTENTS");
    // Shown before: the window manager left its frame on the window.
    if (const auto known = frameExtents(connection, native, extentsAtom))
        return logicalMargins(*known, ratio);

    const xcb_atom_t request = atom(connection, "_NET_REQUEST_FRAME_EXTENTS");
    // Without an advertised request, no message is sent and no time is spent waiting.
    if (request == XCB_ATOM_NONE || !windowManagerSupports(connection, request))
        return {};
    // Sent to the root with the substructure masks so the window manager, which selects redirect
    // there, receives it; the data words stay zero.
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = native;
    message.type = request;
    xcb_send_event(connection, 0, rootWindow(connection),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&message));
    // Flushes so the request reaches the server before polling begins.
    xcb_flush(connection);
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kFrameExtentsWaitMs);
    // Polls about once a millisecond, each read a round trip, and gives up with empty margins
    // after kFrameExtentsWaitMs.
    while (std::chrono::steady_clock::now() < deadline) {
        if (const auto answered = frameExtents(connection, native, extentsAtom))
            return logicalMargins(*answered, ratio);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return {};
}

void centreFrameOnScreen(QWidget *window)
{
    const QScreen *screen = window->screen();
    if (!screen)
        return;
    const QMargins frame = expectedFrameMargins(window);
    // For a 400×300 client with margins 4, 30, 4, 4 the outer box is 408×334, and the client goes
    // at that box's top-left plus (4, 30).
    const QRect outer =
        QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, window->size().grownBy(frame),
                            screen->availableGeometry());
    // setGeometry places the client area whether or not Qt knows the frame yet.
    window->setGeometry(QRect(outer.topLeft() + QPoint(frame.left(), frame.top()), window->size()));
}

void askForTitleOnly(QWidget *window)
{
    xcb_connection_t *connection = x11Connection();
    if (!connection)
        return;
    // Motif's hint: flags, functions, decorations, input mode, status.
    constexpr std::uint32_t functionsGiven = 1, decorationsGiven = 2;
    constexpr std::uint32_t moveOnly = 4;
    constexpr std::uint32_t borderAndTitle = 2 | 8;
    const std::array<std::uint32_t, 5> hints{functionsGiven | decorationsGiven, moveOnly,
                                             borderAndTitle, 0, 0};
    const xcb_atom_t name = atom(connection, "_MOTIF_WM_HINTS");
    // Motif hints use their own atom as the property type, with format 32; replace mode overwrites
    // any hints already on the window.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE,
                        static_cast<xcb_window_t>(window->winId()), name, name, 32,
                        static_cast<std::uint32_t>(hints.size()), hints.data());
    xcb_flush(connection);
}

namespace {

class StateRefuser : public QObject
{
public:
    // Parented to the window, so the filter is deleted together with it.
    StateRefuser(QWidget *window, Qt::WindowStates refused) : QObject(window), m_refused(refused) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::WindowStateChange) {
            auto *window = static_cast<QWidget *>(watched);
            // Acts only when the new state holds a refused bit; any other state change passes
            // through untouched.
            if (window->windowState() & m_refused) {
                // Not from inside the state change itself: the platform is still busy with it.
                QTimer::singleShot(0, window, [window, refused = m_refused] {
                    // Read before the state is cleared, because clearing the minimised bit would
                    // hide it.
                    const bool wasMinimised = window->windowState() & Qt::WindowMinimized;
                    window->setWindowState(window->windowState() & ~refused);
                    // A window brought back from iconic is also shown, raised and activated, so it
                    // is in front and takes input.
                    if (wasMinimised && (refused & Qt::WindowMinimized)) {
                        window->show();
                        window->raise();
                        window->activateWindow();
                    }
                });
            }
        }
        // Returns the base result, so the state-change event still reaches the window.
        return QObject::eventFilter(watched, event);
    }

private:
    Qt::WindowStates m_refused;
};

} // namespace

void refuseWindowStates(QWidget *window, Qt::WindowStates refused)
{
    // Each call installs one more filter; calling it twice on a window gives two filters, each
    // with its own states.
    window->installEventFilter(new StateRefuser(window, refused));
}
