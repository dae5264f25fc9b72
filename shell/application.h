#pragma once

#include "core/calc.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <exception>
#include <memory>
#include <utility>
#include <vector>

class ErrorBoxes;
class QApplication;
class QTranslator;

// The abort signal: an error that is dropped silently instead of being shown. Nothing in the
// program raises it; it exists so that a handler could end its work quietly.
class EAbort : public pelmoro::Exception
{
public:
    EAbort() : Exception("Operation aborted") {}
};

// The application object: brings Qt up, owns every window created through it, runs the event
// loop and is the one place where an error that escaped from an event handler is shown.
class TApplication
{
public:
    // Nothing is started yet: Initialize() creates the Qt application.
    TApplication(int &argc, char **argv);
    ~TApplication();
    TApplication(const TApplication &) = delete;
    TApplication &operator=(const TApplication &) = delete;

    // Creates the Qt application with the program's icon, Qt's Italian texts, the accessibility
    // factory of our widgets and the error box, the keyboard settings the buttons rely on, and
    // Ins, which runs the active window's Ins command only after a screen reader has let the key
    // go.
    void Initialize();

    // Loads Qt's own Italian texts (qtbase_it) from directory in place of any loaded before;
    // false, with nothing changed, when there are none there.
    bool InstallQtTranslation(const QString &directory);

    QString Title() const { return m_title; }
    void SetTitle(const QString &title);

    // Builds a window owned by the application object; the first one becomes the main form.
    template <class Form> void CreateForm(Form *&reference)
    {
        reference = new Form();
        adoptForm(reference);
    }
    QWidget *MainForm() const { return m_mainForm; }

    // Shows the main form and dispatches events until it is closed; returns the event loop's
    // exit status.
    int Run();

    // Called with the error that left an event handler: releases the mouse, drops EAbort and
    // hands anything else to ShowException. Never throws.
    void HandleException(std::exception_ptr error) noexcept;
    // The error box: the message with the full-stop rule applied, under the application title,
    // modal over the window that was active, with a single OK button. A message of more than 300
    // characters is shown as its first 200 and last 60 with an ellipsis between; a run of more
    // than 40 characters without a space gets invisible break opportunities so that it wraps.
    void ShowException(const std::exception &error);

private:
    void adoptForm(QWidget *form);

    int &m_argc;
    char **m_argv;
    std::unique_ptr<QApplication> m_application;
    std::unique_ptr<QTranslator> m_qtTranslator;
    std::unique_ptr<ErrorBoxes> m_errorBoxes; // made with the first error box
    QString m_title;
    std::vector<QPointer<QWidget>> m_forms; // in creation order, freed in reverse
    QPointer<QWidget> m_mainForm;
};

// The application object of this process, or null before one exists.
extern TApplication *Application;

// Hands the error in flight to the application object (or, should there be none, to the log),
// so that it never unwinds through Qt's frames.
void handleEscapedException() noexcept;

// Wraps a handler for a signal connection so that an error leaving it is caught right there and
// shown by the application object:
//   connect(Calcola1, &QAction::triggered, this, guarded(this, &TForm1::Calcola1Click));
// The handler's own parameters are passed on; extra signal arguments are dropped by Qt.
template <class Receiver, class... Args>
auto guarded(Receiver *receiver, void (Receiver::*handler)(Args...))
{
    return [receiver, handler](Args... args) {
        try {
            (receiver->*handler)(std::forward<Args>(args)...);
        } catch (...) {
            handleEscapedException();
        }
    };
}

// The same for a handler that is a function object taking no arguments, such as a row of a table
// of buttons:
//   connect(row.button, &QPushButton::clicked, this, guarded([row] { row.clear(); }));
template <class Handler> auto guarded(Handler handler)
{
    return [handler = std::move(handler)] {
        try {
            handler();
        } catch (...) {
            handleEscapedException();
        }
    };
}
