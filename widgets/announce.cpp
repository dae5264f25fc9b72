#include "widgets/announce.h"

#include "widgets/accessibleinterfaces.h"

#include <QAccessibleWidget>
#include <QString>
#include <QWidget>

namespace {

const QString kName = QStringLiteral("announcement");

class Announcement : public QWidget
{
    Q_OBJECT // for its class name, which the accessibility factory knows it by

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

} // namespace

QAccessibleInterface *accessibleAnnouncement(QObject *object)
{
    if (auto *widget = dynamic_cast<Announcement *>(object))
        return new AccessibleAnnouncement(widget);
    return nullptr;
}

void announceToScreenReader(QWidget *window, const QString &sentence)
{
    if (!window || sentence.isEmpty())
        return;
    // Looked for by name and by type, among the window's own children only.
    auto *announcement = dynamic_cast<Announcement *>(
        window->findChild<QWidget *>(kName, Qt::FindDirectChildrenOnly));
    if (!announcement)
        announcement = new Announcement(window);
    // Each sentence appears anew, also when it repeats the last one.
    announcement->hide();
    announcement->setAccessibleName(sentence);
    announcement->show();
}

#include "announce.moc"
