#pragma once

// The error box: the one place where the user is shown an error that left an event handler.

#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <string>

class ErrorBoxStyle;
class QMessageBox;

// Makes and shows every error box of the application, with the style they share.
class ErrorBoxes
{
public:
    ErrorBoxes();
    ~ErrorBoxes();
    ErrorBoxes(const ErrorBoxes &) = delete;
    ErrorBoxes &operator=(const ErrorBoxes &) = delete;

    // Shows message (UTF-8, taken byte for byte) as rules/errormessage.h words it, under caption,
    // with the stop icon and a single OK button, modal over owner (none: a window of its own), and
    // returns when it closes, having activated active again. A run of more than 40 characters
    // without a space gets invisible break opportunities so that it wraps; the box is an alert
    // named by its caption, whose message a screen reader reads without them.
    void show(const std::string &message, const QString &caption, QWidget *owner,
              const QPointer<QWidget> &active);

private:
    std::unique_ptr<QMessageBox> make(const std::string &message, const QString &caption,
                                      QWidget *owner);

    std::unique_ptr<ErrorBoxStyle> m_style; // made with the first box
};
