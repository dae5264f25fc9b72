#pragma once

// Handles the modal windows that a test's action opens. The action runs a nested event loop
// while a modal window is up, so the test cannot act after it: the watcher polls
// QApplication::activeModalWidget() instead and hands every new modal window, once, to the
// test's handler, which looks at it and closes it with real input. A window still open when its
// deadline passes is closed by force and counted as timed out, so a test that fails to close it
// fails instead of hanging.

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <functional>
#include <utility>

class ModalWatcher : public QObject
{
public:
    using Handler = std::function<void(QWidget *modal)>;

    explicit ModalWatcher(Handler handler,
                          std::chrono::milliseconds deadline = std::chrono::seconds(10))
        : m_handler(std::move(handler)), m_deadline(deadline)
    {
        m_timer.setInterval(10);
        connect(&m_timer, &QTimer::timeout, this, &ModalWatcher::poll);
        m_timer.start();
    }

    // How many modal windows have been handed to the handler.
    int seen() const { return m_seen; }
    // True when a modal window had to be closed by force.
    bool timedOut() const { return m_timedOut; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Closed: the next showing of the same window counts as a new one, even if no poll
        // ran in between.
        if (event->type() == QEvent::Hide && watched == m_current)
            m_current = nullptr;
        return QObject::eventFilter(watched, event);
    }

private:
    void poll()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal) {
            m_current = nullptr;
            return;
        }
        if (modal == m_current) {
            if (m_open.hasExpired()) {
                m_timedOut = true;
                if (auto *dialog = qobject_cast<QDialog *>(modal))
                    dialog->reject();
                else
                    modal->close();
            }
            return;
        }
        // A new one (or the same window shown again after it closed).
        if (m_current)
            m_current->removeEventFilter(this);
        m_current = modal;
        modal->installEventFilter(this);
        m_open.setRemainingTime(m_deadline);
        ++m_seen;
        if (m_handler)
            m_handler(modal);
    }

    Handler m_handler;
    std::chrono::milliseconds m_deadline;
    QTimer m_timer;
    QPointer<QWidget> m_current;
    QDeadlineTimer m_open;
    int m_seen = 0;
    bool m_timedOut = false;
};
