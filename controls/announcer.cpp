#include "announcer.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>

namespace {

QAccessibleInterface *notificationInterface(const QString &className, QObject *object)
{
    if (className != QLatin1String("Announcer") || !object || !object->isWidgetType())
        return nullptr;
    return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Notification);
}

} // namespace

Announcer::Announcer(QWidget *parent) : QWidget(parent)
{
    QAccessible::installFactory(&notificationInterface);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(0, 0, 0, 0);
    label = new QLabel(this);
    label->setGeometry(0, 0, 0, 0);
    hide();
}

QString Announcer::news() const
{
    return label->text();
}

void Announcer::announce(const QString &news)
{
    label->setText(news);
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    setAccessibleName(news);
    QAccessibleAnnouncementEvent announcement(window(), news);
    QAccessible::updateAccessibility(&announcement);
#else
    // Orca 43 leaves out of the braille line a label whose text the notification's own name
    // holds: the notification goes unnamed.
    hide();
    show();
#endif
}
