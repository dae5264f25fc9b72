#include "widgets/announce.h"

#include <QAccessibleWidget>
#include <QString>
#include <QWidget>

namespace {

const QString kName = QStringLiteral("announcement");

class Announcement : public QWidget
{
public:
    explicit Announcement(QWidget *window) : QWidget(window)
    {
        setObjectName(kName);
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setGeometry(0, 0, 0, 0);
    }
};

class AccessibleAnnouncement : public QAccessibleWidget
{
public:
    explicit AccessibleAnnouncement(QWidget *widget)
        : QAccessibleWidget(widget, QAccessible::Notification)
    {
    }
};

QAccessibleInterface *accessibleAnnouncement(const QString &, QObject *object)
{
    if (auto *widget = dynamic_cast<Announcement *>(object))
        return new AccessibleAnnouncement(widget);
    return nullptr;
}

} // namespace

void announceToScreenReader(QWidget *window, const QString &sentence)
{
    static const bool installed = (QAccessible::installFactory(accessibleAnnouncement), true);
    Q_UNUSED(installed);
    if (!window || sentence.isEmpty())
        return;
    // Announcement has no meta-object of its own, so it is looked for by name and by type.
    auto *announcement = dynamic_cast<Announcement *>(
        window->findChild<QWidget *>(kName, Qt::FindDirectChildrenOnly));
    if (!announcement)
        announcement = new Announcement(window);
    // Each sentence appears anew, also when it repeats the last one.
    announcement->hide();
    announcement->setAccessibleName(sentence);
    announcement->show();
}
