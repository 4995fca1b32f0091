#include "busreplies.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMetaType>

using namespace Qt::StringLiterals;

namespace BusReplies {

QDBusArgument &operator<<(QDBusArgument &argument, const ObjectReference &reference)
{
    argument.beginStructure();
    argument << reference.service << reference.path;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, ObjectReference &reference)
{
    argument.beginStructure();
    argument >> reference.service >> reference.path;
    argument.endStructure();
    return argument;
}

QString pathOf(QAccessibleInterface *accessible)
{
    return accessiblePath + u'/' + QString::number(QAccessible::uniqueId(accessible));
}

ObjectReference referenceTo(QAccessibleInterface *accessible)
{
    const QString path
        = accessible && accessible->isValid() ? pathOf(accessible) : u"/org/a11y/atspi/null"_s;
    return { QDBusConnection(bridgeConnection).baseService(), QDBusObjectPath(path) };
}

void registerTypes()
{
    qDBusRegisterMetaType<ObjectReference>();
}

} // namespace BusReplies
