/*
 * Describes each menu or menu-bar action to the accessibility bus as a menu item with an action
 * interface. accessibleMenuItem only makes one for an action that a QMenu or QMenuBar lists;
 * ownerOf finds that widget. Both are held by QPointer, so the item reports itself invalid once
 * either is destroyed. Geometry, state and actions are read from the owner on each call, and a
 * submenu appears as the item's single child. Key bindings join the access key, the path of access
 * keys walked up through menuAction() to the bar, and the shortcut.
 */
#include "widgets/accessibleinterfaces.h"

#include <QAccessible>
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QRegularExpression>
#include <QStyle>
#include <QWidget>
#include <QWindow>

namespace {

// The access key of a caption: the letter after its single "&".
QString accessKey(const QString &caption)
{
    // The mnemonic is Alt plus the letter; key() drops the modifier, so "&File" gives "F".
    const QKeySequence mnemonic = QKeySequence::mnemonic(caption);
    if (mnemonic.isEmpty())
        return {};
    return QKeySequence(mnemonic[0].key()).toString();
}

// The menu or menu bar that shows action; an item belongs to exactly one.
QWidget *ownerOf(QAction *action)
{
    // Associated objects may be other widgets too; only a menu or bar that still lists the action
    // counts, and the first such one found is returned.
    for (QObject *object : action->associatedObjects()) {
        auto *widget = qobject_cast<QWidget *>(object);
        if ((qobject_cast<QMenu *>(widget) || qobject_cast<QMenuBar *>(widget)) &&
            widget->actions().contains(action))
            return widget;
    }
    return nullptr;
}

class AccessibleMenuItem : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    AccessibleMenuItem(QAction *action, QWidget *owner) : m_action(action), m_owner(owner) {}

    bool isValid() const override { return m_action && m_owner; }
    QObject *object() const override { return m_action; }
    QWindow *window() const override
    {
        return m_owner ? m_owner->window()->windowHandle() : nullptr;
    }

    QAccessibleInterface *parent() const override
    {
        return QAccessible::queryAccessibleInterface(m_owner);
    }
    // An item with a submenu has that menu as its one child.
    int childCount() const override { return m_action && m_action->menu() ? 1 : 0; }
    QAccessibleInterface *child(int index) const override
    {
        if (index == 0 && childCount() == 1)
            return QAccessible::queryAccessibleInterface(m_action->menu());
        return nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return child && childCount() == 1 && child->object() == m_action->menu() ? 0 : -1;
    }
    // x and y are screen coordinates, the same space as the submenu's rect().
    QAccessibleInterface *childAt(int x, int y) const override
    {
        QAccessibleInterface *menu = child(0);
        return menu && menu->rect().contains(x, y) ? menu : nullptr;
    }

    QString text(QAccessible::Text kind) const override
    {
        if (!m_action)
            return {};
        switch (kind) {
        case QAccessible::Name: {
            QString name = m_action->text();
            // Drops each & not followed by another; in a && pair that removes the second, so "Save
            // && &Quit" reads "Save & Quit".
            name.remove(QRegularExpression(QStringLiteral("&(?!&)")));
            return name.replace(QStringLiteral("&&"), QStringLiteral("&"));
        }
        case QAccessible::Accelerator:
            return m_action->shortcut().toString(QKeySequence::NativeText);
        default:
            return {};
        }
    }
    void setText(QAccessible::Text, const QString &) override {}

    QRect rect() const override
    {
        if (!isValid())
            return {};
        QRect area;
        if (auto *bar = qobject_cast<QMenuBar *>(m_owner))
            area = bar->actionGeometry(m_action);
        else if (auto *menu = qobject_cast<QMenu *>(m_owner))
            area = menu->actionGeometry(m_action);
        // actionGeometry is in the owner's coordinates; shifting by the owner's global origin
        // gives the screen rect the bus expects.
        return area.translated(m_owner->mapToGlobal(QPoint(0, 0)));
    }

    QAccessible::Role role() const override
    {
        return m_action && m_action->isSeparator() ? QAccessible::Separator : QAccessible::MenuItem;
    }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        state.invisible = !m_owner->isVisible() || !m_action->isVisible();
        // Separators are reported disabled, so they are never offered as something to activate.
        state.disabled = m_action->isSeparator() || !m_action->isEnabled();
        state.checkable = m_action->isCheckable();
        state.checked = m_action->isChecked();
        state.hasPopup = m_action->menu() != nullptr;
        state.expanded = m_action->menu() && m_action->menu()->isVisible();
        state.expandable = state.hasPopup;
        state.hotTracked =
            m_owner->style()->styleHint(QStyle::SH_Menu_MouseTracking, nullptr, m_owner);
        QAction *active = nullptr;
        if (auto *bar = qobject_cast<QMenuBar *>(m_owner))
            active = bar->activeAction();
        else if (auto *menu = qobject_cast<QMenu *>(m_owner))
            active = menu->activeAction();
        // Focused and selected both mean that the owner's active action is this one.
        state.focused = active == m_action;
        state.selected = state.focused;
        return state;
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ActionInterface)
            return static_cast<QAccessibleActionInterface *>(this);
        return nullptr;
    }

    QStringList actionNames() const override
    {
        if (!m_action || m_action->isSeparator())
            return {};
        // One action name: show-menu for an item with a submenu, press otherwise; a separator has
        // none.
        return {m_action->menu() ? showMenuAction() : pressAction()};
    }
    void doAction(const QString &name) override
    {
        if (!isValid() || !m_action->isEnabled())
            return;
        if (name == pressAction()) {
            m_action->trigger();
            return;
        }
        if (name != showMenuAction())
            return;
        // Show-menu toggles: a visible submenu is hidden, otherwise the owner makes this item its
        // active action.
        if (m_action->menu() && m_action->menu()->isVisible())
            m_action->menu()->hide();
        else if (auto *bar = qobject_cast<QMenuBar *>(m_owner))
            bar->setActiveAction(m_action);
        else if (auto *menu = qobject_cast<QMenu *>(m_owner))
            menu->setActiveAction(m_action);
    }
    QStringList keyBindingsForAction(const QString &name) const override
    {
        // A name this item does not offer gets no bindings.
        if (!actionNames().contains(name))
            return {};
        // The bus joins the three with ";".
        return {accessKey(m_action->text()), path(), text(QAccessible::Accelerator)};
    }

private:
    // The keys that reach the item from the window: Alt with the access key of the menu in the
    // bar, then the access keys of the menus and of the item, separated by spaces.
    QString path() const
    {
        QStringList keys;
        // Walks up from the item: for "Calcola" in the File menu, C is taken, the step becomes
        // File's menuAction, whose owner is the bar, giving "Alt+F C". A step without an access
        // key, or with neither a menu nor a bar as owner, gives an empty path.
        for (QAction *step = m_action; step;) {
            const QString key = accessKey(step->text());
            if (key.isEmpty())
                return {};
            QWidget *owner = ownerOf(step);
            if (qobject_cast<QMenuBar *>(owner)) {
                keys.prepend(QStringLiteral("Alt+") + key);
                return keys.join(u' ');
            }
            keys.prepend(key);
            auto *menu = qobject_cast<QMenu *>(owner);
            step = menu ? menu->menuAction() : nullptr;
        }
        return {};
    }

    QPointer<QAction> m_action;
    QPointer<QWidget> m_owner;
};

} // namespace

QAccessibleInterface *accessibleMenuItem(QObject *object)
{
    // Anything that is not an action shown in a menu or bar gets null, so the factory goes on to
    // its other entries.
    auto *action = qobject_cast<QAction *>(object);
    QWidget *owner = action ? ownerOf(action) : nullptr;
    return owner ? new AccessibleMenuItem(action, owner) : nullptr;
}
