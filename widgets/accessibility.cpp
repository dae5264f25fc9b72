#include "widgets/accessibility.h"

#include "widgets/accessibleinterfaces.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QString>
#include <QWidget>

#include <iterator>

namespace {

// A message box (the error box) is an alert named by its caption. A screen reader reads the
// alert's message from the label that shows it, so the alert carries no description of its own
// (it would be read a second time).
class AccessibleMessageBox : public QAccessibleWidget
{
public:
    explicit AccessibleMessageBox(QWidget *box) : QAccessibleWidget(box, QAccessible::AlertMessage)
    {
    }

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name)
            return widget()->windowTitle();
        return QAccessibleWidget::text(kind);
    }
};

QAccessibleInterface *accessibleMessageBox(QObject *object)
{
    if (object->isWidgetType())
        return new AccessibleMessageBox(static_cast<QWidget *>(object));
    return nullptr;
}

// Interfaces by class name, as Qt's own factory keys them. Qt asks for an object under each class
// of its meta-object chain in turn, the most derived first, and asks every factory under one name
// before it goes on to the next: so a TSpinEdit is asked for as TSpinEdit before TEdit and gets
// the spin box's interface, only a plain TEdit gets the edit box's, and none of our classes is
// ever asked for under a name that Qt's own factory answers (such as QWidget), whichever of the
// two was installed first.
struct AccessibleClass
{
    const char *className;
    QAccessibleInterface *(*make)(QObject *);
};

constexpr AccessibleClass kAccessibleClasses[] = {
    {"TSpinEdit", accessibleSpinEdit},
    {"TEdit", accessibleEdit},
    {"TImage", accessibleImage},
    {"TXiButton", accessibleXiButton},
    {"QAction", accessibleMenuItem},
    {"QMessageBox", accessibleMessageBox},
    {"SpinArrowButton", accessibleSpinArrow},
    {"Announcement", accessibleAnnouncement},
};

QAccessibleInterface *accessibleFactory(const QString &className, QObject *object)
{
    for (const AccessibleClass &entry : kAccessibleClasses)
        if (className == QLatin1String(entry.className))
            if (QAccessibleInterface *made = entry.make(object))
                return made;
    return nullptr;
}

} // namespace

void installAccessibleFactory()
{
    QAccessible::installFactory(accessibleFactory);
}
