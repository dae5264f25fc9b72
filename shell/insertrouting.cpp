#include "shell/insertrouting.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QWidget>

namespace {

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

void routeInsertAfterScreenReader(QApplication &application)
{
    application.installEventFilter(new InsertAfterScreenReader(&application));
}
