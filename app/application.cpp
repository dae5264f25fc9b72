#include "app/application.h"

#include "app/version.h"
#include "widgets/windowsystem.h"

#include <QAccessibleWidget>
#include <QAction>
#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGridLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPixmapCache>
#include <QSpacerItem>
#include <QTextBoundaryFinder>
#include <QTranslator>
#include <QtGlobal>

#include <algorithm>
#include <ranges>
#include <stdexcept>
#include <string>

TApplication *Application = nullptr;

namespace {

// A message longer than this (in UTF-16 units) is shown shortened in the middle: its first and
// last characters with an ellipsis between, so the box stays small and quick to lay out (a box
// laying out a pasted megabyte takes seconds) and the end of the message, which says what went
// wrong, stays in sight. The user's full text is still in the box it was typed into.
constexpr qsizetype kLongMessage = 300;
constexpr qsizetype kShownHead = 200;
constexpr qsizetype kShownTail = 60;
// The label wraps only at spaces, so a longer run without one would run off the box's edge and
// be cut. Such a run gets an invisible break opportunity every few characters.
constexpr qsizetype kLongestUnbrokenRun = 40;
constexpr qsizetype kBreakEvery = 8;
constexpr QChar kZeroWidthSpace(0x200B);
constexpr QChar kEllipsis(0x2026);

// The nearest grapheme boundary at or before (or after) position in text. Only a few
// characters around it are looked at, so this costs the same on a megabyte as on a line.
qsizetype graphemeBoundary(const QString &text, qsizetype position, bool forward)
{
    constexpr qsizetype window = 32;
    const qsizetype from = std::max<qsizetype>(0, position - window);
    const qsizetype to = std::min(text.size(), position + window);
    const QString around = text.sliced(from, to - from);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, around);
    finder.setPosition(position - from);
    if (finder.isAtBoundary())
        return position;
    const qsizetype found = forward ? finder.toNextBoundary() : finder.toPreviousBoundary();
    return found < 0 ? position : from + found;
}

QString shortenedInTheMiddle(const QString &message)
{
    if (message.size() <= kLongMessage)
        return message;
    const qsizetype headEnd = graphemeBoundary(message, kShownHead, false);
    const qsizetype tailStart = graphemeBoundary(message, message.size() - kShownTail, true);
    return message.first(headEnd) + kEllipsis + message.sliced(tailStart);
}

QString withBreakOpportunities(const QString &text)
{
    QString shown;
    shown.reserve(text.size() + text.size() / kBreakEvery);
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    qsizetype i = 0;
    while (i < text.size()) {
        if (text[i].isSpace()) {
            shown += text[i++];
            continue;
        }
        qsizetype end = i + 1;
        while (end < text.size() && !text[end].isSpace())
            ++end;
        if (end - i <= kLongestUnbrokenRun) {
            shown += QStringView(text).sliced(i, end - i);
            i = end;
            continue;
        }
        qsizetype sinceBreak = 0;
        for (; i < end; ++i) {
            graphemes.setPosition(i);
            if (sinceBreak >= kBreakEvery && graphemes.isAtBoundary()) {
                shown += kZeroWidthSpace;
                sinceBreak = 0;
            }
            shown += text[i];
            ++sinceBreak;
        }
    }
    return shown;
}

// The message as the error box shows it: the full-stop rule on the whole message, then
// shortened and made wrappable.
QString errorBoxText(const std::string &message)
{
    const QString whole = QString::fromStdString(pelmoro::withFullStop(message));
    return withBreakOpportunities(shortenedInTheMiddle(whole));
}

// Room that a window manager takes from a title bar besides the caption: the window icon and up
// to three buttons with their spacing, in pixels.
constexpr int kTitleBarFurniture = 140;

// At least as wide as its caption needs in the title bar, so the window manager need not elide
// "Pelmoro by Tomvar" over a short message. The window manager's title font is unknown here:
// Qt's title font, made bold as most themes draw it, with a quarter more for a larger face.
int captionWidth(const QString &caption)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    font.setBold(true);
    return QFontMetrics(font).horizontalAdvance(caption) * 5 / 4 + kTitleBarFurniture;
}

// The error box is an alert named by its caption. A screen reader reads the alert's message from
// the label that shows it, so the alert carries no description of its own (it would be read a
// second time), and the label reads without the invisible break opportunities that only serve the
// wrapping.
class AccessibleErrorBox : public QAccessibleWidget
{
public:
    explicit AccessibleErrorBox(QWidget *box) : QAccessibleWidget(box, QAccessible::AlertMessage) {}

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name)
            return widget()->windowTitle();
        return QAccessibleWidget::text(kind);
    }
};

QAccessibleInterface *accessibleErrorBox(const QString &className, QObject *object)
{
    if (className == QLatin1String("QMessageBox") && object->isWidgetType())
        return new AccessibleErrorBox(static_cast<QWidget *>(object));
    return nullptr;
}

void makeMessageReadable(QMessageBox &box)
{
    if (auto *label = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_label"))) {
        QString message = box.text();
        message.remove(kZeroWidthSpace);
        label->setAccessibleName(message);
    }
}

// Insert is a screen reader's own modifier key (Orca's, NVDA's and JAWS's): Insert+T tells the
// time, Insert+H opens Orca's help. A shortcut takes its key before any application event filter
// sees the press, so as a menu shortcut Ins would take every such command from the screen reader.
// This filter keeps the shortcut from firing and runs the active window's Ins command when the
// press itself arrives. Qt's accessibility bridge filters the presses too: it holds each
// spontaneous one until the screen reader has answered and delivers again only those the screen
// reader did not keep. The bridge installs its filter when a screen reader starts listening, after
// this one, so it sees each press first; without a screen reader, Ins works as a shortcut would.
class InsertAfterScreenReader : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const bool claiming = event->type() == QEvent::ShortcutOverride;
        if ((!claiming && event->type() != QEvent::KeyPress) || !isPlainInsert(event))
            return false;
        // Both go through the window on their way to the focused control: only the control's
        // turn counts, once. A popup menu is a window of its own and runs nothing.
        QWidget *window =
            watched->isWidgetType() ? static_cast<QWidget *>(watched)->window() : nullptr;
        QAction *command = insertCommand(window);
        if (!command)
            return false;
        if (claiming) {
            // The key is the control's for now: it arrives as a press, below.
            event->accept();
            return true;
        }
        command->trigger();
        return true;
    }

private:
    static bool isPlainInsert(QEvent *event)
    {
        const auto *key = static_cast<QKeyEvent *>(event);
        return key->key() == Qt::Key_Insert &&
               (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    }

    // The enabled command of window whose shortcut is Ins; a modal box in front has none, so
    // there Ins does nothing, as a window shortcut would.
    static QAction *insertCommand(QWidget *window)
    {
        if (!window || !window->isEnabled())
            return nullptr;
        const QKeySequence insert(Qt::Key_Insert);
        for (QAction *action : window->findChildren<QAction *>())
            if (action->isEnabled() && action->shortcut() == insert &&
                action->shortcutContext() == Qt::WindowShortcut)
                return action;
        return nullptr;
    }
};

} // namespace

bool TApplication::InstallQtTranslation(const QString &directory)
{
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QStringLiteral("qtbase_it"), directory))
        return false;
    if (m_qtTranslator)
        QCoreApplication::removeTranslator(m_qtTranslator.get());
    m_qtTranslator = std::move(translator);
    QCoreApplication::installTranslator(m_qtTranslator.get());
    return true;
}

TApplication::TApplication(int &argc, char **argv) : m_argc(argc), m_argv(argv)
{
    Q_ASSERT(!Application);
    Application = this;
}

TApplication::~TApplication()
{
    // The windows go before Qt does, the last created first (the About dialog before the main
    // window that asked for it).
    for (QPointer<QWidget> &form : std::views::reverse(m_forms))
        delete form.data();
    m_forms.clear();
    m_qtTranslator.reset();
    m_application.reset();
    Application = nullptr;
}

void TApplication::Initialize()
{
    if (m_application)
        return;
    m_application = std::make_unique<QApplication>(m_argc, m_argv);
    QApplication::setDesktopFileName(QStringLiteral(PELMORO_APP_ID));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/pictures/pelmoro.png")));
    // The interface is Italian whatever the locale, so Qt's own texts (the edit boxes' context
    // menu, the message box's button) are too. Without the translation Qt's English stays.
    InstallQtTranslation(QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    QAccessible::installFactory(accessibleErrorBox);
    // Before anything can start the accessibility bridge, so that the bridge's filter runs first.
    m_application->installEventFilter(new InsertAfterScreenReader(m_application.get()));
    useDetectableAutoRepeat();
}

void TApplication::SetTitle(const QString &title)
{
    // Kept here rather than as Qt's application display name, which Qt would append to every
    // window caption on some platforms.
    m_title = title;
}

void TApplication::adoptForm(QWidget *form)
{
    m_forms.emplace_back(form);
    if (!m_mainForm) {
        m_mainForm = form;
        return;
    }
    // Only closing the main form ends the program; closing any other window never does.
    form->setAttribute(Qt::WA_QuitOnClose, false);
}

int TApplication::Run()
{
    if (!m_application)
        Initialize();
    if (m_mainForm)
        m_mainForm->show();
    return QApplication::exec();
}

void TApplication::HandleException(std::exception_ptr error) noexcept
{
    // A button or another widget holding the mouse would otherwise keep it while the box is up.
    if (QWidget *grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
    try {
        std::rethrow_exception(error);
    } catch (const EAbort &) {
        return;
    } catch (const std::exception &other) {
        ShowException(other);
    } catch (...) {
        ShowException(std::runtime_error("Unknown error"));
    }
}

void TApplication::ShowException(const std::exception &error)
{
    // The program's own errors carry their message byte for byte (what() would stop at a NUL
    // the user pasted); anything else has only what().
    const auto *own = dynamic_cast<const pelmoro::Exception *>(&error);
    const QString text = errorBoxText(own ? own->message() : std::string(error.what()));
    // Over the window the user was working in, so on its monitor; without one, centred on the
    // screen. While it is up the other windows take no input.
    const QPointer<QWidget> active = QApplication::activeWindow();
    QWidget *owner = active;
    if (!owner && m_mainForm && m_mainForm->isVisible())
        owner = m_mainForm;
    QMessageBox box(QMessageBox::Critical, m_title, text, QMessageBox::Ok, owner);
    // The message quotes what the user typed: never read it as markup.
    box.setTextFormat(Qt::PlainText);
    makeMessageReadable(box);
    // A close box may stay (closing acts as OK, the only button); no minimise or maximise, and
    // where a window manager offers a minimise anyway the box comes straight back.
    box.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                       Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    refuseWindowStates(&box, Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen);
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout()))
        grid->addItem(new QSpacerItem(captionWidth(m_title), 0, QSizePolicy::Minimum),
                      grid->rowCount(), 0, 1, grid->columnCount());
    box.exec();
    // Every box draws its stop icon from a new QIcon, whose pixmap Qt caches under a key of that
    // icon's own: without this each box would leave some 1.5 kB behind, up to the cache's 10 MB
    // limit. Nothing else depends on the cache; what it held is drawn again when next needed.
    QPixmapCache::clear();
    // Not every platform gives the activation back when a window closes (X11 without a window
    // manager, the offscreen platform): the user goes on where the error arose.
    if (active && active->isVisible())
        active->activateWindow();
}

void handleEscapedException() noexcept
{
    if (Application) {
        Application->HandleException(std::current_exception());
        return;
    }
    try {
        throw;
    } catch (const std::exception &error) {
        qCritical("%s", error.what());
    } catch (...) {
        qCritical("Unknown error");
    }
}
