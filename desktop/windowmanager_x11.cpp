#include "desktop/windowmanager.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QTimer>
#include <QWidget>

#include <xcb/xcb.h>
// The XKB header names a field "explicit", a C++ keyword.
#define explicit xkb_explicit
#include <xcb/xkb.h>
#undef explicit

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace {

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

// The atoms this file uses. An atom names the same property for every client of the server for
// as long as the server runs, so they are looked up once, all in one round trip.
struct Atoms
{
    xcb_atom_t supported = XCB_ATOM_NONE;
    xcb_atom_t frameExtents = XCB_ATOM_NONE;
    xcb_atom_t requestFrameExtents = XCB_ATOM_NONE;
    xcb_atom_t motifHints = XCB_ATOM_NONE;
    xcb_atom_t clientList = XCB_ATOM_NONE;
    xcb_atom_t pid = XCB_ATOM_NONE;
    xcb_atom_t icon = XCB_ATOM_NONE;
};

const Atoms &atoms(xcb_connection_t *connection)
{
    static const Atoms found = [connection] {
        constexpr std::array names{
            "_NET_SUPPORTED",  "_NET_FRAME_EXTENTS", "_NET_REQUEST_FRAME_EXTENTS",
            "_MOTIF_WM_HINTS", "_NET_CLIENT_LIST",   "_NET_WM_PID",
            "_NET_WM_ICON"};
        std::array<xcb_intern_atom_cookie_t, names.size()> cookies{};
        for (std::size_t i = 0; i < names.size(); ++i) {
            const auto length =
                static_cast<std::uint16_t>(std::char_traits<char>::length(names[i]));
            cookies[i] = xcb_intern_atom(connection, 0, length, names[i]);
        }
        std::array<xcb_atom_t, names.size()> values{};
        for (std::size_t i = 0; i < names.size(); ++i) {
            const ReplyPtr<xcb_intern_atom_reply_t> reply(
                xcb_intern_atom_reply(connection, cookies[i], nullptr));
            values[i] = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        }
        return Atoms{values[0], values[1], values[2], values[3], values[4], values[5], values[6]};
    }();
    return found;
}

xcb_window_t rootWindow(xcb_connection_t *connection)
{
    return xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
}

xcb_get_property_cookie_t askForProperty(xcb_connection_t *connection, xcb_window_t window,
                                         xcb_atom_t name, xcb_atom_t type)
{
    return xcb_get_property(connection, 0, window, name, type, 0, 1024);
}

// The 32-bit values of a property asked for, or nothing when it is missing or of another type.
ReplyPtr<xcb_get_property_reply_t> values32(xcb_connection_t *connection,
                                            xcb_get_property_cookie_t asked, xcb_atom_t type)
{
    ReplyPtr<xcb_get_property_reply_t> reply(xcb_get_property_reply(connection, asked, nullptr));
    if (!reply || reply->format != 32 || reply->type != type)
        return nullptr;
    return reply;
}

ReplyPtr<xcb_get_property_reply_t> property(xcb_connection_t *connection, xcb_window_t window,
                                            xcb_atom_t name, xcb_atom_t type)
{
    return values32(connection, askForProperty(connection, window, name, type), type);
}

xcb_get_property_cookie_t askForClass(xcb_connection_t *connection, xcb_window_t window)
{
    return xcb_get_property(connection, 0, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256);
}

// A window's WM_CLASS asked for, instance and class name with their terminating zeros; empty when
// missing.
QByteArray windowClass(xcb_connection_t *connection, xcb_get_property_cookie_t asked)
{
    const ReplyPtr<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(connection, asked, nullptr));
    if (!reply || reply->format != 8)
        return {};
    return QByteArray(static_cast<const char *>(xcb_get_property_value(reply.get())),
                      xcb_get_property_value_length(reply.get()));
}

std::span<const std::uint32_t> values(const xcb_get_property_reply_t *reply)
{
    const auto *data = static_cast<const std::uint32_t *>(xcb_get_property_value(reply));
    return {data, static_cast<std::size_t>(xcb_get_property_value_length(reply) / 4)};
}

bool windowManagerSupports(xcb_connection_t *connection, xcb_atom_t hint)
{
    const auto supported =
        property(connection, rootWindow(connection), atoms(connection).supported, XCB_ATOM_ATOM);
    if (!supported)
        return false;
    const auto list = values(supported.get());
    return std::find(list.begin(), list.end(), hint) != list.end();
}

// _NET_FRAME_EXTENTS of window (left, right, top, bottom in device pixels) as logical margins.
std::optional<QMargins> frameExtents(xcb_connection_t *connection, xcb_window_t window, qreal ratio)
{
    const auto reply =
        property(connection, window, atoms(connection).frameExtents, XCB_ATOM_CARDINAL);
    if (!reply || values(reply.get()).size() != 4)
        return std::nullopt;
    const auto extents = values(reply.get());
    const auto logical = [ratio](std::uint32_t device) {
        return static_cast<int>(std::lround(device / ratio));
    };
    return QMargins(logical(extents[0]), logical(extents[2]), logical(extents[1]),
                    logical(extents[3]));
}

// Ends loop when the property name of window changes. Qt selects property changes on every
// window of its own; the event goes on to Qt as before.
class PropertyChangeWatch : public QAbstractNativeEventFilter
{
public:
    PropertyChangeWatch(xcb_window_t window, xcb_atom_t name, QEventLoop &loop)
        : m_window(window), m_name(name), m_loop(loop)
    {
    }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        // The top bit only says whether another client sent the event.
        if ((event->response_type & 0x7F) != XCB_PROPERTY_NOTIFY)
            return false;
        const auto *notify = reinterpret_cast<const xcb_property_notify_event_t *>(event);
        if (notify->window == m_window && notify->atom == m_name)
            m_loop.quit();
        return false;
    }

private:
    xcb_window_t m_window;
    xcb_atom_t m_name;
    QEventLoop &m_loop;
};

// Asks the window manager to put its frame extents on window, and waits in an event loop of its
// own until they arrive or kFrameExtentsWaitMs have passed. Keys and clicks stay queued meanwhile,
// for the window that is being shown to receive afterwards.
void requestFrameExtents(xcb_connection_t *connection, xcb_window_t window)
{
    const Atoms &names = atoms(connection);
    QEventLoop loop;
    PropertyChangeWatch watch(window, names.frameExtents, loop);
    qGuiApp->installNativeEventFilter(&watch);
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = names.requestFrameExtents;
    xcb_send_event(connection, 0, rootWindow(connection),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&message));
    xcb_flush(connection);
    QTimer::singleShot(kFrameExtentsWaitMs, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    qGuiApp->removeNativeEventFilter(&watch);
}

// The window manager's list of the windows it manages, asked for; the answer is read by
// topLevelWindows.
xcb_get_property_cookie_t askForClientList(xcb_connection_t *connection)
{
    return askForProperty(connection, rootWindow(connection), atoms(connection).clientList,
                          XCB_ATOM_WINDOW);
}

// The managed windows, or without a window manager's list the root's children.
std::vector<xcb_window_t> topLevelWindows(xcb_connection_t *connection,
                                          xcb_get_property_cookie_t clientList)
{
    if (const auto list = values32(connection, clientList, XCB_ATOM_WINDOW)) {
        const auto windows = values(list.get());
        return {windows.begin(), windows.end()};
    }
    const ReplyPtr<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(
        connection, xcb_query_tree(connection, rootWindow(connection)), nullptr));
    if (!tree)
        return {};
    const xcb_window_t *children = xcb_query_tree_children(tree.get());
    return {children, children + xcb_query_tree_children_length(tree.get())};
}

// What makes a window another copy of ours: our class, another process, our size in device
// pixels.
struct CopyTraits
{
    QByteArray windowClass;
    std::uint32_t ownPid;
    QSize size;
};

// The four questions that tell whether a window is a copy and where it is, sent without waiting.
struct CandidateQuestions
{
    xcb_get_property_cookie_t windowClass;
    xcb_get_property_cookie_t pid;
    xcb_get_geometry_cookie_t geometry;
    xcb_translate_coordinates_cookie_t origin;
};

CandidateQuestions askAbout(xcb_connection_t *connection, xcb_window_t window)
{
    const xcb_window_t root = rootWindow(connection);
    return {askForClass(connection, window),
            askForProperty(connection, window, atoms(connection).pid, XCB_ATOM_CARDINAL),
            xcb_get_geometry(connection, window),
            xcb_translate_coordinates(connection, window, root, 0, 0)};
}

// The top-left corner of the client area in device pixels where the window asked about is a copy;
// every answer is collected, so that none is left waiting in the connection.
std::optional<QPoint> placeOfCopy(xcb_connection_t *connection, const CandidateQuestions &asked,
                                  const CopyTraits &copy)
{
    const QByteArray windowClassOf = windowClass(connection, asked.windowClass);
    const auto pid = values32(connection, asked.pid, XCB_ATOM_CARDINAL);
    const ReplyPtr<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(connection, asked.geometry, nullptr));
    const ReplyPtr<xcb_translate_coordinates_reply_t> origin(
        xcb_translate_coordinates_reply(connection, asked.origin, nullptr));
    // This program's own windows are not copies (its About box has the same class).
    const bool ours = pid && !values(pid.get()).empty() && values(pid.get())[0] == copy.ownPid;
    if (windowClassOf != copy.windowClass || ours || !geometry || !origin ||
        QSize(geometry->width, geometry->height) != copy.size)
        return std::nullopt;
    return QPoint(origin->dst_x, origin->dst_y);
}

// _NET_WM_ICON's value: for each size its width, its height and its pixels row by row, each a
// 32-bit ARGB value (which QImage::Format_ARGB32 holds in the machine's own byte order, as a
// 32-bit property is sent).
std::vector<std::uint32_t> iconProperty(const QIcon &icon)
{
    std::vector<std::uint32_t> data;
    for (const int size : kWindowIconSizes) {
        const QImage image =
            icon.pixmap(QSize(size, size), 1.0).toImage().convertToFormat(QImage::Format_ARGB32);
        if (image.isNull())
            continue;
        data.push_back(static_cast<std::uint32_t>(image.width()));
        data.push_back(static_cast<std::uint32_t>(image.height()));
        for (int y = 0; y < image.height(); ++y) {
            const auto *row = reinterpret_cast<const std::uint32_t *>(image.constScanLine(y));
            data.insert(data.end(), row, row + image.width());
        }
    }
    return data;
}

// Writes the icon on the main window each time it gets a native window: Qt writes none, as the
// application has no icon, and the property goes with the window it was written on.
class IconKeeper : public QObject
{
public:
    IconKeeper(QWidget *window, const QIcon &icon) : QObject(window), m_icon(icon) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Before the window is mapped, so that the window manager has the icon from the start.
        if (event->type() == QEvent::Show && !event->spontaneous())
            write(static_cast<QWidget *>(watched));
        return QObject::eventFilter(watched, event);
    }

private:
    void write(QWidget *window)
    {
        xcb_connection_t *connection = x11Connection();
        const auto native = static_cast<xcb_window_t>(window->winId());
        if (!connection || native == m_written)
            return;
        // Made afresh for each native window (there is seldom a second) rather than kept: the
        // five sizes are 96 kB, which the window's first paint can use instead. xcb copies the
        // request into its own buffer, which the flush sends.
        const std::vector<std::uint32_t> data = iconProperty(m_icon);
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, native, atoms(connection).icon,
                            XCB_ATOM_CARDINAL, 32, static_cast<std::uint32_t>(data.size()),
                            data.data());
        xcb_flush(connection);
        m_written = native;
    }

    const QIcon m_icon;
    xcb_window_t m_written = XCB_WINDOW_NONE;
};

} // namespace

void useDetectableAutoRepeat()
{
    xcb_connection_t *connection = x11Connection();
    if (!connection)
        return;
    // Qt has set XKB up on its connection already; this changes one per-client flag and leaves
    // the ones Qt chose alone.
    constexpr std::uint32_t flag = XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT;
    const ReplyPtr<xcb_xkb_per_client_flags_reply_t> reply(xcb_xkb_per_client_flags_reply(
        connection,
        xcb_xkb_per_client_flags(connection, XCB_XKB_ID_USE_CORE_KBD, flag, flag, 0, 0, 0),
        nullptr));
    if (!reply || !(reply->value & flag))
        qWarning("The X server does not report held keys as such; a held Space may click more "
                 "than once");
}

std::optional<QMargins> announcedFrameMargins(QWidget *window)
{
    xcb_connection_t *connection = x11Connection();
    if (!connection)
        return std::nullopt;
    const auto native = static_cast<xcb_window_t>(window->winId());
    const qreal ratio = window->devicePixelRatioF();
    // Shown before: the window manager left its frame on the window.
    if (const auto known = frameExtents(connection, native, ratio))
        return known;
    const xcb_atom_t request = atoms(connection).requestFrameExtents;
    if (request == XCB_ATOM_NONE || !windowManagerSupports(connection, request))
        return std::nullopt;
    requestFrameExtents(connection, native);
    return frameExtents(connection, native, ratio);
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
    const xcb_atom_t name = atoms(connection).motifHints;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE,
                        static_cast<xcb_window_t>(window->winId()), name, name, 32,
                        static_cast<std::uint32_t>(hints.size()), hints.data());
    xcb_flush(connection);
}

std::vector<QPoint> placesOfOtherCopies(QWidget *window)
{
    xcb_connection_t *connection = x11Connection();
    if (!connection)
        return {};
    const auto own = static_cast<xcb_window_t>(window->winId());
    const qreal ratio = window->devicePixelRatioF();
    const auto ownClass = askForClass(connection, own);
    const auto clients = askForClientList(connection);
    const CopyTraits copy{windowClass(connection, ownClass),
                          static_cast<std::uint32_t>(QCoreApplication::applicationPid()),
                          (QSizeF(window->size()) * ratio).toSize()};
    const std::vector<xcb_window_t> candidates = topLevelWindows(connection, clients);
    if (copy.windowClass.isEmpty())
        return {};
    // Every question about every window first, then the answers: one round trip for them all.
    std::vector<CandidateQuestions> asked;
    asked.reserve(candidates.size());
    for (const xcb_window_t candidate : candidates) {
        if (candidate != own)
            asked.push_back(askAbout(connection, candidate));
    }
    std::vector<QPoint> places;
    for (const CandidateQuestions &questions : asked) {
        if (const auto origin = placeOfCopy(connection, questions, copy))
            places.emplace_back(static_cast<int>(std::lround(origin->x() / ratio)),
                                static_cast<int>(std::lround(origin->y() / ratio)));
    }
    return places;
}

void giveProgramIcon(QWidget *mainWindow, const QIcon &icon)
{
    if (!x11Connection()) {
        QGuiApplication::setWindowIcon(icon);
        return;
    }
    mainWindow->installEventFilter(new IconKeeper(mainWindow, icon));
}
