#pragma once

#include <QDBusObjectPath>
#include <QMetaType>
#include <QString>

class QAccessibleInterface;
class QDBusArgument;

// The answers the guard on the accessibility bus gives itself, in AT-SPI's types.
namespace BusReplies {

// An accessible object as AT-SPI names one: the bus name of its program and its path.
struct ObjectReference {
    QString service;
    QDBusObjectPath path;
};

// Where Qt's bridge names an object, with the null object for none.
ObjectReference referenceTo(QAccessibleInterface *accessible);
// The path of an object as Qt's bridge puts it on the bus.
QString pathOf(QAccessibleInterface *accessible);
void registerTypes();

QDBusArgument &operator<<(QDBusArgument &argument, const ObjectReference &reference);
const QDBusArgument &operator>>(const QDBusArgument &argument, ObjectReference &reference);

// Where Qt's bridge puts the window's accessible objects, each at its own path below, and the
// name it gives its connection to the accessibility bus.
inline constexpr QLatin1StringView accessiblePath("/org/a11y/atspi/accessible");
inline constexpr QLatin1StringView rootPath("/org/a11y/atspi/accessible/root");
inline constexpr QLatin1StringView bridgeConnection("a11y");

} // namespace BusReplies

Q_DECLARE_METATYPE(BusReplies::ObjectReference)
