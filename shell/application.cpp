#include "shell/application.h"

#include "desktop/windowmanager.h"
#include "identity/version.h"
#include "shell/errorbox.h"
#include "shell/insertrouting.h"
#include "shell/programicon.h"
#include "shell/translations.h"
#include "widgets/accessibility.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <QtGlobal>

#include <stdexcept>
#include <string>
#include <utility>

TApplication *Application = nullptr;

bool TApplication::InstallQtTranslation(const QString &directory)
{
    std::unique_ptr<QTranslator> translator = loadQtTranslation(directory);
    if (!translator)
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
    for (auto form = m_forms.rbegin(); form != m_forms.rend(); ++form)
        delete form->data();
    m_forms.clear();
    m_errorBoxes.reset();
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
    // The interface is Italian whatever the locale, so Qt's own texts (the edit boxes' context
    // menu, the message box's button) are too. Without the translation Qt's English stays.
    InstallQtTranslation(QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    // Before the first window, so that every control is described by it from its start.
    installAccessibleFactory();
    // Before anything can start the accessibility bridge, so that the bridge's filter runs first.
    routeInsertAfterScreenReader(*m_application);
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
        giveProgramIcon(form, programIcon());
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
        std::rethrow_exception(std::move(error));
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
    // The program's own errors carry their message byte for byte (what() would stop at a NUL
    // the user pasted); anything else has only what().
    const auto *own = dynamic_cast<const pelmoro::Exception *>(&error);
    if (!m_errorBoxes)
        m_errorBoxes = std::make_unique<ErrorBoxes>();
    m_errorBoxes->show(own ? own->message() : std::string(error.what()), m_title, owner, active);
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
