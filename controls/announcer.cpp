#include "announcer.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace {

// The notification, and the text inside it that holds the news.
QAccessibleInterface *notificationInterface(const QString &className, QObject *object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    auto *widget = static_cast<QWidget *>(object);
    if (className == QLatin1String("Announcer"))
        return new QAccessibleWidget(widget, QAccessible::Notification);
    if (className == QLatin1String("QWidget") && qobject_cast<Announcer *>(object->parent()))
        return new QAccessibleWidget(widget, QAccessible::StaticText);
    return nullptr;
}

} // namespace

Announcer::Announcer(QWidget *parent) : QWidget(parent)
{
    QAccessible::installFactory(&notificationInterface);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(0, 0, 0, 0);
    text = new QWidget(this);
    text->setGeometry(0, 0, 0, 0);
    hide();
}

QString Announcer::news() const
{
    return text->accessibleName();
}

void Announcer::announce(const QString &news)
{
    text->setAccessibleName(news);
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
