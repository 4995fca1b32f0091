#include "announcer.h"

#include <QAccessible>
#include <QAccessibleWidget>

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
    hide();
}

void Announcer::announce(const QString &news)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    setAccessibleName(news);
    QAccessibleAnnouncementEvent announcement(window(), news);
    QAccessible::updateAccessibility(&announcement);
#else
    hide();
    setAccessibleName(news);
    show();
#endif
}
