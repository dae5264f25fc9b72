#include "app/application.h"

#include "app/version.h"
#include "core/fpuguard.h"

#include <QApplication>
#include <QIcon>
#include <QMessageBox>
#include <QtGlobal>

#include <cfenv>
#include <ranges>
#include <stdexcept>

TApplication *Application = nullptr;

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

void TApplication::Run()
{
    if (!m_application)
        Initialize();
    if (m_mainForm)
        m_mainForm->show();
    QApplication::exec();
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
    } catch (const pelmoro::EOverflow &overflow) {
        // The calculation restores the arithmetic it found, but the next one must start clean
        // whatever happened: the start-up setting again, no pending flags.
        std::feclearexcept(FE_ALL_EXCEPT);
        pelmoro::setCalculationMode();
        ShowException(overflow);
    } catch (const std::exception &other) {
        ShowException(other);
    } catch (...) {
        ShowException(std::runtime_error("Unknown error"));
    }
}

void TApplication::ShowException(const std::exception &error)
{
    const QString text = QString::fromStdString(pelmoro::withFullStop(error.what()));
    // Over the window the user was working in, so on its monitor; without one, centred on the
    // screen. While it is up the other windows take no input.
    const QPointer<QWidget> active = QApplication::activeWindow();
    QWidget *owner = active;
    if (!owner && m_mainForm && m_mainForm->isVisible())
        owner = m_mainForm;
    QMessageBox box(QMessageBox::Critical, m_title, text, QMessageBox::Ok, owner);
    // The message quotes what the user typed: never read it as markup.
    box.setTextFormat(Qt::PlainText);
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
