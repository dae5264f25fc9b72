#include "widgets/edit.h"

#include "widgets/accessibleedit.h"
#include "widgets/accessibleinterfaces.h"
#include "widgets/styles.h"

#include <QFocusEvent>
#include <QMouseEvent>

#include <utility>

QAccessibleInterface *accessibleEdit(QObject *object)
{
    if (auto *edit = qobject_cast<TEdit *>(object))
        return new AccessibleEdit(edit);
    return nullptr;
}

TEdit::TEdit(QWidget *parent) : QLineEdit(parent)
{
    setStyle(editBoxStyle());
}

void TEdit::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    switch (event->reason()) {
    case Qt::MouseFocusReason:
        // The application hands the focus over before it delivers the press, so whether this
        // was a left press inside the box is only known in mousePressEvent().
        m_focusByMousePress = true;
        break;
    case Qt::ActiveWindowFocusReason:
    case Qt::PopupFocusReason:
    case Qt::MenuBarFocusReason:
        // The focus only comes back after the window, a context menu or the menu bar had it:
        // the control never changed, so the cursor and selection stay as they were.
        break;
    default:
        selectAll();
        break;
    }
}

void TEdit::focusOutEvent(QFocusEvent *event)
{
    m_focusByMousePress = false;
    QLineEdit::focusOutEvent(event);
}

void TEdit::mousePressEvent(QMouseEvent *event)
{
    if (!takeMousePressFocus() || event->button() == Qt::LeftButton) {
        QLineEdit::mousePressEvent(event);
        return;
    }
    // A right or middle press that brought the focus selects like any other way in. The right
    // press still goes on to the base class, which leaves the selection alone and lets the
    // context menu open; any other press would move the cursor and drop the selection.
    selectAll();
    if (event->button() == Qt::RightButton)
        QLineEdit::mousePressEvent(event);
    else
        event->accept();
}

bool TEdit::takeMousePressFocus()
{
    return std::exchange(m_focusByMousePress, false);
}
