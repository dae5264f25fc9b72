#include "app/application.h"

#include "app/version.h"
#include "desktop/windowmanager.h"
#include "desktop/windowpolicy.h"
#include "rules/errormessage.h"

#include <QAccessibleWidget>
#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGridLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QProxyStyle>
#include <QSpacerItem>
#include <QTextBoundaryFinder>
#include <QTranslator>
#include <QtGlobal>

#include <algorithm>
#include <map>
#include <ranges>
#include <stdexcept>
#include <string>

TApplication *Application = nullptr;

namespace {

// The label wraps only at spaces, so a longer run without one would run off the box's edge and
// be cut. Such a run gets an invisible break opportunity every few characters.
constexpr qsizetype kLongestUnbrokenRun = 40;
constexpr qsizetype kBreakEvery = 8;
constexpr QChar kZeroWidthSpace(0x200B);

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

// The message as the error box shows it (rules/errormessage.h), made wrappable. The user's full
// text is still in the box it was typed into.
QString errorBoxText(const std::string &message)
{
    return withBreakOpportunities(QString::fromStdString(pelmoro::errorBoxMessage(message)));
}

// Room that a window manager takes from a title bar besides the caption: the window icon and up
// to three buttons with their spacing, in pixels.
constexpr int kTitleBarFurniture = 140;

// At least as wide as its caption needs in the title bar, so the window manager need not elide
// "Pelmoro by Tomvar" over a short message. Where the platform theme names the title bar's font
// (the window manager's font on KDE, the caption font on Windows), Qt keeps it for the class
// "QTitleBar" and the caption is measured in it. Elsewhere the window manager's font is unknown:
// Qt's title font, made bold as most themes draw it, with a quarter more for a larger face.
int captionWidth(const QString &caption)
{
    const QFont titleBarFont = QApplication::font("QTitleBar");
    if (titleBarFont != QApplication::font())
        return QFontMetrics(titleBarFont).horizontalAdvance(caption) + kTitleBarFurniture;
    QFont font = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    font.setBold(true);
    return QFontMetrics(font).horizontalAdvance(caption) * 5 / 4 + kTitleBarFurniture;
}

// A close box may stay (closing acts as OK, the only button); no minimise or maximise, and where a
// window manager offers a minimise anyway the box comes straight back. Its place is over the
// window it belongs to, as Qt puts it.
constexpr WindowPolicy kErrorBoxPolicy{
    .flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
             Qt::WindowCloseButtonHint,
    .refused = Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen,
    .titleOnly = false,
    .centred = false,
};

} // namespace

// The application's style, with each standard icon made once for every error box: a message box
// asks its style for a new stop icon, and its OK button for a new OK icon, at every box, and each
// new icon draws its pixmaps anew into the process-wide pixmap cache, under keys of that icon's
// own. So each box would leave its pixmaps behind, up to the cache's 10 MB limit. With one icon
// of each kind, the first box draws the pixmaps and every later one finds them.
class ErrorBoxStyle : public QProxyStyle
{
public:
    QIcon standardIcon(StandardPixmap which, const QStyleOption *option,
                       const QWidget *widget) const override
    {
        auto [found, isNew] = m_icons.try_emplace(which);
        if (isNew)
            found->second = QProxyStyle::standardIcon(which, option, widget);
        return found->second;
    }

private:
    mutable std::map<StandardPixmap, QIcon> m_icons;
};

namespace {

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
    m_errorBoxStyle.reset();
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
    // Over the window the user was working in, so on its monitor; without one, centred on the
    // screen.
    const QPointer<QWidget> active = QApplication::activeWindow();
    QWidget *owner = active;
    if (!owner && m_mainForm && m_mainForm->isVisible())
        owner = m_mainForm;
    const std::unique_ptr<QMessageBox> box = makeErrorBox(error, owner);
    showErrorBox(*box, active);
}

std::unique_ptr<QMessageBox> TApplication::makeErrorBox(const std::exception &error, QWidget *owner)
{
    // The program's own errors carry their message byte for byte (what() would stop at a NUL
    // the user pasted); anything else has only what().
    const auto *own = dynamic_cast<const pelmoro::Exception *>(&error);
    const QString text = errorBoxText(own ? own->message() : std::string(error.what()));
    // The style goes on the box and on its button row before either asks for an icon.
    auto box = std::make_unique<QMessageBox>(owner);
    if (!m_errorBoxStyle)
        m_errorBoxStyle = std::make_unique<ErrorBoxStyle>();
    box->setStyle(m_errorBoxStyle.get());
    if (auto *buttons = box->findChild<QDialogButtonBox *>(QStringLiteral("qt_msgbox_buttonbox")))
        buttons->setStyle(m_errorBoxStyle.get());
    box->setIcon(QMessageBox::Critical);
    box->setStandardButtons(QMessageBox::Ok);
    box->setWindowTitle(m_title);
    // The message quotes what the user typed: never read it as markup.
    box->setTextFormat(Qt::PlainText);
    box->setText(text);
    makeMessageReadable(*box);
    applyWindowPolicy(box.get(), kErrorBoxPolicy);
    if (auto *grid = qobject_cast<QGridLayout *>(box->layout()))
        grid->addItem(new QSpacerItem(captionWidth(m_title), 0, QSizePolicy::Minimum),
                      grid->rowCount(), 0, 1, grid->columnCount());
    return box;
}

void TApplication::showErrorBox(QMessageBox &box, const QPointer<QWidget> &active)
{
    // While it is up the other windows take no input.
    box.exec();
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
